#pragma once

// The start-up of the test executables of the game's scripts: the managed
// runtime starts once, as in the player, with the engine's and the game's
// script assemblies. Game objects with script components can be made; no
// frame runs, so the scripts' per-frame steps are called by the fixtures.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInstallation.h"
#include "tests/support/ManagedTestMain.h"

#include <cstdio>
#include <functional>

namespace Mirel
{

// registerMoreClasses registers the executable's own classes beside the
// object model's and the scripts' (null: none).
inline int RunGameScriptsTestMain(int argc, char** argv, const std::function<void()>& registerMoreClasses = nullptr)
{
    return RunManagedTestMain(
        argc, argv,
        [&registerMoreClasses]
        {
            RegisterClassStartup<GameObject>();
            RegisterClassStartup<Component>();
            RegisterClassStartup<Transform>();
            RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
            RegisterClassStartup<MonoBehaviour>(MonoBehaviour::InitializeClass, MonoBehaviour::CleanupClass);
            RegisterClassStartup<MonoScript>();
            RegisterClassStartup<MonoManager>();
            if (registerMoreClasses)
                registerMoreClasses();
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

} // namespace Mirel
