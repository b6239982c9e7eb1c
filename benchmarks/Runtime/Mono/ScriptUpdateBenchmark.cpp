// The cost of calling Update on 1,000 script components for one frame:
// through the runtime's plain invoke, through the direct-call thunk, and as
// the engine's Update pass does it (the thunk plus the list walk and the
// per-call checks). Each iteration also makes 1,000 native virtual calls, the
// baseline, and is timed beside them: "ns_per_call" is the subject's time a
// call, "baseline_ns" the virtual call's, "ratio" the one over the other.
// A call that raises a managed exception stops the benchmark with an error.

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
#include "benchmarks/support/ScriptBenchmarkEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

constexpr int kComponentCount = 1000;

// The baseline: what a frame's Update calls would cost as native virtual
// calls on objects of the same number.
struct NativeUpdatable
{
    virtual ~NativeUpdatable() = default;
    virtual void Update() = 0;
};

struct NativeSpinner : NativeUpdatable
{
    int frames = 0;
    void Update() override { ++frames; }
};

// Out of line, so the compiler cannot see the dynamic type at the call.
__attribute__((noinline)) NativeUpdatable* MakeNativeSpinner()
{
    return new NativeSpinner();
}

std::vector<std::unique_ptr<NativeUpdatable>> gNativeObjects;
std::vector<MonoBehaviour*> gComponents;
MonoMethod* gUpdate = nullptr;
void* gUpdateCode = nullptr;

bool SetUpScene(const std::string& managedFolder)
{
    MonoManager* manager = MirelBench::StartScriptBenchmarkEngine(managedFolder, true);
    if (!manager)
        return false;

    MonoScript* script = MirelBench::MakeSpinnerScript(*manager);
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
    for (int i = 0; i < kComponentCount; ++i)
        gNativeObjects.emplace_back(MakeNativeSpinner());
    // The first pass runs Start; the measured frames are steady ones.
    GetBehaviourManager().Update();
    return true;
}

using Clock = std::chrono::steady_clock;

__attribute__((noinline)) void NativeUpdatePass()
{
    for (const std::unique_ptr<NativeUpdatable>& object : gNativeObjects)
        object->Update();
    benchmark::ClobberMemory();
}

// Runs the subject pass once an iteration beside the baseline pass; the
// benchmark's own time is the subject's alone.
template <typename SubjectPass>
void TimeBesideBaseline(benchmark::State& state, SubjectPass subjectPass)
{
    double subjectSeconds = 0.0;
    double baselineSeconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        NativeUpdatePass();
        const Clock::time_point middle = Clock::now();
        if (!subjectPass())
        {
            state.SkipWithError("a script's Update raised an exception");
            break;
        }
        const Clock::time_point end = Clock::now();
        const double subject = std::chrono::duration<double>(end - middle).count();
        baselineSeconds += std::chrono::duration<double>(middle - start).count();
        subjectSeconds += subject;
        state.SetIterationTime(subject);
    }
    const double calls = double(state.iterations()) * kComponentCount;
    if (calls > 0 && baselineSeconds > 0)
    {
        state.counters["ns_per_call"] = subjectSeconds * 1e9 / calls;
        state.counters["baseline_ns"] = baselineSeconds * 1e9 / calls;
        state.counters["ratio"] = subjectSeconds / baselineSeconds;
    }
    state.SetItemsProcessed(state.iterations() * kComponentCount);
}

// Calls Update on every component; false when one raised an exception.
bool InvokeUpdateOnAll(void* code)
{
    for (MonoBehaviour* component : gComponents)
    {
        MonoObject* exception = nullptr;
        InvokeMethodFast(gUpdate, code, component->GetInstance(), &exception);
        if (exception)
            return false;
    }
    return true;
}

void BM_NativeVirtualCall(benchmark::State& state)
{
    TimeBesideBaseline(state,
                       []
                       {
                           NativeUpdatePass();
                           return true;
                       });
}
BENCHMARK(BM_NativeVirtualCall)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_UpdateThroughRuntimeInvoke(benchmark::State& state)
{
    TimeBesideBaseline(state, [] { return InvokeUpdateOnAll(nullptr); });
}
BENCHMARK(BM_UpdateThroughRuntimeInvoke)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_UpdateThroughDirectCall(benchmark::State& state)
{
    TimeBesideBaseline(state, [] { return InvokeUpdateOnAll(gUpdateCode); });
}
BENCHMARK(BM_UpdateThroughDirectCall)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The frames a Spinner has counted.
int SpinnerFrames(MonoBehaviour* component)
{
    MonoObject* instance = component->GetInstance();
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), "frames");
    int frames = 0;
    mono_field_get_value(instance, field, &frames);
    return frames;
}

void BM_BehaviourManagerUpdatePass(benchmark::State& state)
{
    // The pass logs an exception rather than returning it: every iteration
    // must have counted one frame in every script instead.
    const int before = SpinnerFrames(gComponents.back());
    TimeBesideBaseline(state,
                       []
                       {
                           GetBehaviourManager().Update();
                           return true;
                       });
    if (SpinnerFrames(gComponents.back()) - before != int(state.iterations()))
        state.SkipWithError("a script's Update did not run in every pass");
}
BENCHMARK(BM_BehaviourManagerUpdatePass)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return MirelBench::RunScriptBenchmarks(argc, argv, MIREL_BENCH_MANAGED_DIR, SetUpScene);
}
