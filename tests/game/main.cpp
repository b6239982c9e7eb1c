// Starts the managed runtime once for this executable, as the player does,
// then runs the tests of the game's scripts. Game objects with script
// components can be made (the game's banners are); no frame runs, so the
// scripts' per-frame steps are called by the fixtures. Meshes are
// registered: the heads-up display's scripts build theirs (nothing is drawn).
// The player's native modules answer the scripts' bindings from the start
// (the runtime binds each one at its first call), with the user's data and
// caches folders in a scratch folder of the process.

#include "Classes/RegisterMonoModules.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInstallation.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManagedTestMain.h"
#include "tests/support/ScratchFolder.h"

#include <cstdio>
#include <cstdlib>

using namespace Mirel;

int main(int argc, char** argv)
{
    ScratchFolder user;
    setenv("XDG_DATA_HOME", user.File("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", user.File("cache").c_str(), 1);
    {
        // Entry points a test entered first keep their places.
        LogCapture refused;
        RegisterMonoModules();
    }
    return RunManagedTestMain(
        argc, argv,
        []
        {
            RegisterClassStartup<GameObject>();
            RegisterClassStartup<Component>();
            RegisterClassStartup<Transform>();
            RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
            RegisterClassStartup<MonoBehaviour>(MonoBehaviour::InitializeClass, MonoBehaviour::CleanupClass);
            RegisterClassStartup<MonoScript>();
            RegisterClassStartup<MonoManager>();
            RegisterClassStartup<Mesh>();
            Object::InitializeAllClasses();
            GetManagerContext().InitializeClassIDs();
            GameObject::InitializeMessageIdentifiers();
            Object::CallPostInitializeForAllClasses();
            GameObject::InitializeMessageHandlers();
        },
        []
        {
            InstallScripting();
            // The script manager maps the engine's classes to their managed
            // wrappers and the game's script classes to scripts.
            MonoManager* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID));
            manager->SetAssemblyNames({"MirelEngine.dll", "VexilScripts.dll"});
            SetManagerInContext(kMonoManagerSlot, manager);
            if (manager->ReloadAssemblies(manager->GetAvailableAssemblyMask()) != MonoManager::kReloadOK)
                fprintf(stderr, "the engine and game script assemblies did not load\n");
        });
}
