#pragma once

// The engine of the script benchmarks: the classes a script component needs,
// the managed runtime started on the build's "Managed" folder, and a script
// manager with the benchmark scripts' assembly loaded.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInstallation.h"

#include <string>

namespace MirelBench
{

// The script manager, or null when the runtime or the assemblies could not
// be loaded. With installScripting the scripting layer is installed and the
// manager takes its slot, as in the player.
inline Mirel::MonoManager* StartScriptBenchmarkEngine(const std::string& managedFolder, bool installScripting)
{
    using namespace Mirel;
    RegisterClassStartup<GameObject>();
    RegisterClassStartup<Component>();
    RegisterClassStartup<Transform>();
    RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
    RegisterClassStartup<MonoBehaviour>(MonoBehaviour::InitializeClass, MonoBehaviour::CleanupClass);
    RegisterClassStartup<MonoScript>();
    RegisterClassStartup<MonoManager>();
    Object::InitializeAllClasses();
    GetManagerContext().InitializeClassIDs();
    GameObject::InitializeMessageIdentifiers();
    Object::CallPostInitializeForAllClasses();
    GameObject::InitializeMessageHandlers();

    SetPlayerBaseFolder(managedFolder.substr(0, managedFolder.rfind('/')));
    if (InitializeManagedRuntime({managedFolder}, managedFolder) != 1)
        return nullptr;
    if (installScripting)
        InstallScripting();
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID));
    manager->SetAssemblyNames({"MirelEngine.dll", "MirelEditor.dll", "MirelBenchScripts.dll"});
    if (installScripting)
        SetManagerInContext(kMonoManagerSlot, manager);
    if (manager->ReloadAssemblies(manager->GetAvailableAssemblyMask()) != MonoManager::kReloadOK)
        return nullptr;
    return manager;
}

} // namespace MirelBench
