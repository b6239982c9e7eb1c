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
#include "benchmarks/support/BenchmarkLayers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace MirelBench
{

// The script manager, or null when the runtime or the assemblies could not
// be loaded. With installScripting the scripting layer is installed and the
// manager takes its slot, as in the player.
inline Mirel::MonoManager* StartScriptBenchmarkEngine(const std::string& managedFolder, bool installScripting)
{
    using namespace Mirel;
    InstallLinkedLayers();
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

// The benchmark scripts' "Bench.Spinner", registered with the manager and
// awoken, ready to be added as a component.
inline Mirel::MonoScript* MakeSpinnerScript(Mirel::MonoManager& manager)
{
    using namespace Mirel;
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID));
    script->SetClassName("Spinner");
    script->SetNameSpace("Bench");
    script->SetAssemblyName("MirelBenchScripts.dll");
    manager.RegisterScript(*script);
    script->AwakeObject(kDidLoadFromDisk);
    return script;
}

// A script benchmark's main: the scene set up from the "Managed" folder
// (MIREL_BENCH_MANAGED_DIR in the environment, else the build's), the
// benchmarks run, the runtime shut down.
inline int RunScriptBenchmarks(int argc, char** argv, const char* builtManagedFolder,
                               bool (*setUpScene)(const std::string&))
{
    const char* managed = std::getenv("MIREL_BENCH_MANAGED_DIR");
    const std::string managedFolder = managed && *managed ? managed : builtManagedFolder;
    InstallLinkedLayers();
    if (!setUpScene(managedFolder))
    {
        std::fprintf(stderr, "the benchmark scene could not be set up from %s\n", managedFolder.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Mirel::ShutdownManagedRuntime();
    return 0;
}

} // namespace MirelBench
