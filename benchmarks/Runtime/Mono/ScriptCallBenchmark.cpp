// The cost of internal calls made from scripts: loops of 1,000 rounds of one
// kind of call (a structure property read and written, an engine object
// result, a number, a bool), each timed beside the same engine calls made
// natively. "ns_per_call" is the script's time per internal call,
// "baseline_ns" the native call's, "ratio" the one over the other.

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "benchmarks/support/ScriptBenchmarkEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Mirel;

namespace
{

// The native loops, the count handed to the script and the divisor in TimeLoop all use this one
// number, so both sides do the same work and the per-call figures stay true.
constexpr int kRounds = 1000;

// These stay null until SetUpScene fills them. The native lambdas capture nothing and reach their
// objects through these globals.
Transform* gChild = nullptr;
Behaviour* gBehaviour = nullptr;
MonoClass* gLoopClass = nullptr;

// A new active game object with a transform; the transform.
Transform* NewGameObject()
{
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    gameObject->Reset();
    Transform* transform = static_cast<Transform*>(Object::Produce(Transform::kClassID));
    gameObject->AddComponentInternal(transform);
    gameObject->Activate();
    return transform;
}

bool SetUpScene(const std::string& managedFolder)
{
    MonoManager* manager = MirelBench::StartScriptBenchmarkEngine(managedFolder, true);
    if (!manager)
        return false;
    // The manager yields the image that holds the class, not the class itself, so a second lookup
    // by name follows, and is skipped when no image was found.
    MonoImage* image = manager->FindClassInAssemblies("Bench", "CallLoop");
    gLoopClass = image ? mono_class_from_name(image, "Bench", "CallLoop") : nullptr;
    if (!gLoopClass)
        return false;

    MonoScript* script = MirelBench::MakeSpinnerScript(*manager);

    // The parent gives gChild->GetParent() an object to return, which BM_ObjectResult relies on.
    // No variable keeps it after set-up; it is reached through the child.
    Transform* parent = NewGameObject();
    gChild = NewGameObject();
    gChild->SetParent(parent);
    std::string error;
    gBehaviour =
        static_cast<Behaviour*>(AddComponent(*gChild->GetGameObjectPtr(), MonoBehaviour::kClassID, script, &error));
    return gBehaviour != nullptr;
}

using Clock = std::chrono::steady_clock;

// Calls the loop once with the wrapper and the round count; false when it
// raised.
bool RunLoop(MonoMethod* method, MonoObject* target)
{
    int rounds = kRounds;
    // mono_runtime_invoke takes an object argument as the reference itself but a value type by
    // address, hence target beside &rounds. The null instance passed below means the loop method
    // is static.
    void* arguments[] = {target, &rounds};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, nullptr, arguments, &exception);
    return exception == nullptr;
}

// Each iteration runs the native rounds and then the managed loop. callsPerRound must equal the
// internal calls one managed round makes, because both times are divided by it.
template <typename NativeRounds>
void TimeLoop(benchmark::State& state, const char* loop, MonoObject* target, int callsPerRound,
              NativeRounds nativeRounds)
{
    // The 2 is the parameter count the method must have: the wrapper and the round count that
    // RunLoop passes.
    MonoMethod* method = mono_class_get_method_from_name(gLoopClass, loop, 2);
    if (!method)
    {
        state.SkipWithError("no such loop");
        return;
    }
    double subjectSeconds = 0.0;
    double baselineSeconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        nativeRounds();
        // One clock reading ends the native span and starts the script's, so nothing falls between
        // them.
        const Clock::time_point middle = Clock::now();
        if (!RunLoop(method, target))
        {
            state.SkipWithError("the loop raised an exception");
            break;
        }
        const Clock::time_point end = Clock::now();
        const double subject = std::chrono::duration<double>(end - middle).count();
        // Both sums grow only after the loop has succeeded, so an iteration that raised adds to
        // neither.
        baselineSeconds += std::chrono::duration<double>(middle - start).count();
        subjectSeconds += subject;
        state.SetIterationTime(subject);
    }
    // With 50 iterations and 2 calls a round this is 50 * 1000 * 2 = 100,000 calls, so 0.002 s of
    // script time gives 20 ns per call. Converting to double first keeps the product out of
    // integer arithmetic.
    const double calls = double(state.iterations()) * kRounds * callsPerRound;
    // Guards the divisions: a run that failed in its first iteration has no baseline time and
    // reports no counters.
    if (calls > 0 && baselineSeconds > 0)
    {
        state.counters["ns_per_call"] = subjectSeconds * 1e9 / calls;
        state.counters["baseline_ns"] = baselineSeconds * 1e9 / calls;
        state.counters["ratio"] = subjectSeconds / baselineSeconds;
    }
}

// Out of line, so that the native rounds make real calls.
__attribute__((noinline)) Transform* Opaque(Transform* transform)
{
    benchmark::DoNotOptimize(transform);
    return transform;
}

void BM_StructurePropertyReadAndWrite(benchmark::State& state)
{
    // Two calls a round, one read and one write. The native side writes back the position it has
    // just read, so the child does not move.
    TimeLoop(state, "LocalPositions", GetManagedWrapper(gChild), 2,
             []
             {
                 for (int i = 0; i < kRounds; ++i)
                 {
                     Transform* transform = Opaque(gChild);
                     transform->SetLocalPosition(transform->GetLocalPosition());
                 }
             });
}
BENCHMARK(BM_StructurePropertyReadAndWrite)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ObjectResult(benchmark::State& state)
{
    TimeLoop(state, "Parents", GetManagedWrapper(gChild), 1,
             []
             {
                 int found = 0;
                 // The native round also fetches the parent's managed wrapper, so the baseline
                 // includes that step and not just the parent lookup.
                 for (int i = 0; i < kRounds; ++i)
                     if (GetManagedWrapper(Opaque(gChild)->GetParent()))
                         ++found;
                 benchmark::DoNotOptimize(found);
             });
}
BENCHMARK(BM_ObjectResult)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_NumberResult(benchmark::State& state)
{
    TimeLoop(state, "ChildCounts", GetManagedWrapper(gChild), 1,
             []
             {
                 // SetUpScene gives gChild no children, so the sum stays 0; handing it to
                 // DoNotOptimize keeps the result in use.
                 int total = 0;
                 for (int i = 0; i < kRounds; ++i)
                     total += Opaque(gChild)->GetChildrenCount();
                 benchmark::DoNotOptimize(total);
             });
}
BENCHMARK(BM_NumberResult)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BoolResult(benchmark::State& state)
{
    TimeLoop(state, "Enabled", GetManagedWrapper(gBehaviour), 1,
             []
             {
                 int total = 0;
                 for (int i = 0; i < kRounds; ++i)
                 {
                     // Opaque takes only a Transform, so the same barrier is applied here to a
                     // local copy of the behaviour pointer.
                     Behaviour* behaviour = gBehaviour;
                     benchmark::DoNotOptimize(behaviour);
                     if (behaviour->GetEnabled())
                         ++total;
                 }
                 benchmark::DoNotOptimize(total);
             });
}
BENCHMARK(BM_BoolResult)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return MirelBench::RunScriptBenchmarks(argc, argv, MIREL_BENCH_MANAGED_DIR, SetUpScene);
}
