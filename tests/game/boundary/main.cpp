// Starts the managed runtime once for this executable, as the player does,
// with the engine's and the game's script assemblies; no frame runs.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInstallation.h"
#include "tests/support/ManagedTestMain.h"

#include <cstdio>

using namespace Mirel;

int main(int argc, char** argv)
{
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
            Object::InitializeAllClasses();
            GetManagerContext().InitializeClassIDs();
            GameObject::InitializeMessageIdentifiers();
            Object::CallPostInitializeForAllClasses();
            GameObject::InitializeMessageHandlers();
        },
        []
        {
            InstallScripting();
            MonoManager* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID));
            manager->SetAssemblyNames({"MirelEngine.dll", "VexilScripts.dll"});
            SetManagerInContext(kMonoManagerSlot, manager);
            if (manager->ReloadAssemblies(manager->GetAvailableAssemblyMask()) != MonoManager::kReloadOK)
                fprintf(stderr, "the engine and game script assemblies did not load\n");
        });
}
