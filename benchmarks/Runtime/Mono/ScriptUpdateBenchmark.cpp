// The cost of calling Update on 1,000 script components for one frame:
// through the runtime's plain invoke, through the direct-call thunk, and as
// the engine's Update pass does it (the thunk plus the list walk and the
// per-call checks).

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

constexpr int kComponentCount = 1000;

std::vector<MonoBehaviour*> gComponents;
MonoMethod* gUpdate = nullptr;
void* gUpdateCode = nullptr;

bool SetUpScene(const std::string& managedFolder)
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

    SetPlayerBaseFolder(managedFolder.substr(0, managedFolder.rfind('/')));
    if (InitializeManagedRuntime({managedFolder}, managedFolder) != 1)
        return false;
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID));
    manager->SetAssemblyNames({"MirelEngine.dll", "MirelEditor.dll", "MirelBenchScripts.dll"});
    if (manager->ReloadAssemblies(manager->GetAvailableAssemblyMask()) != MonoManager::kReloadOK)
        return false;

    MonoScript* script = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID));
    script->SetClassName("Spinner");
    script->SetNameSpace("Bench");
    script->SetAssemblyName("MirelBenchScripts.dll");
    manager->RegisterScript(*script);
    script->AwakeObject(kDidLoadFromDisk);
    gUpdate = script->GetMethodCache()[kUpdate];
    gUpdateCode = script->GetCodeAddresses()[kUpdate];
    if (!gUpdate || !gUpdateCode)
        return false;

    for (int i = 0; i < kComponentCount; ++i)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        gameObject->Reset();
        gameObject->AddComponentInternal(static_cast<Component*>(Object::Produce(Transform::kClassID)));
        gameObject->Activate();
        std::string error;
        Component* component = AddComponent(*gameObject, MonoBehaviour::kClassID, script, &error);
        if (!component)
            return false;
        gComponents.push_back(static_cast<MonoBehaviour*>(component));
    }
    // The first pass runs Start; the measured frames are steady ones.
    GetBehaviourManager().Update();
    return true;
}

void BM_UpdateThroughRuntimeInvoke(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (MonoBehaviour* component : gComponents)
        {
            MonoObject* exception = nullptr;
            InvokeMethodFast(gUpdate, nullptr, component->GetInstance(), &exception);
        }
    }
    state.SetItemsProcessed(state.iterations() * kComponentCount);
}
BENCHMARK(BM_UpdateThroughRuntimeInvoke)->Unit(benchmark::kMicrosecond);

void BM_UpdateThroughDirectCall(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (MonoBehaviour* component : gComponents)
        {
            MonoObject* exception = nullptr;
            InvokeMethodFast(gUpdate, gUpdateCode, component->GetInstance(), &exception);
        }
    }
    state.SetItemsProcessed(state.iterations() * kComponentCount);
}
BENCHMARK(BM_UpdateThroughDirectCall)->Unit(benchmark::kMicrosecond);

void BM_BehaviourManagerUpdatePass(benchmark::State& state)
{
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * kComponentCount);
}
BENCHMARK(BM_BehaviourManagerUpdatePass)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const char* managed = getenv("MIREL_BENCH_MANAGED_DIR");
    const std::string managedFolder = managed && *managed ? managed : MIREL_BENCH_MANAGED_DIR;
    if (!SetUpScene(managedFolder))
    {
        fprintf(stderr, "the benchmark scene could not be set up from %s\n", managedFolder.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownManagedRuntime();
    return 0;
}
