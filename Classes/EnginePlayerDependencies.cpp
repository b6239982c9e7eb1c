#include "Classes/EnginePlayerDependencies.h"
#include "Classes/PlatformGLView.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

namespace Mirel
{

bool EnginePlayerDependencies::InitializeManagedRuntime(const std::vector<std::string>& assemblyFolders,
                                                        const std::string& configFolder)
{
    return Mirel::InitializeManagedRuntime(assemblyFolders, configFolder) != 0;
}

void EnginePlayerDependencies::ShutdownManagedRuntime()
{
    Mirel::ShutdownManagedRuntime();
}

void EnginePlayerDependencies::RegisterAllClasses()
{
    Object::SetMaxClassID(200);
    RegisterClassStartup<GameObject>();
    RegisterClassStartup<Component>();
    RegisterClassStartup<Transform>();
    RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
    RegisterClassStartup<MonoBehaviour>(MonoBehaviour::InitializeClass, MonoBehaviour::CleanupClass);
    RegisterClassStartup<MonoScript>();
    RegisterClassStartup<MonoManager>();
    RegisterClassStartup<InputManager>();
    RegisterClassStartup<TagManager>();
    RegisterClassStartup<TimeManager>();
    RegisterClassStartup<DelayedCallManager>();
    RegisterClassStartup<NotificationManager>();
}

int EnginePlayerDependencies::GetScreenWidth()
{
    return GetSurfaceWidth();
}

int EnginePlayerDependencies::GetScreenHeight()
{
    return GetSurfaceHeight();
}

} // namespace Mirel
