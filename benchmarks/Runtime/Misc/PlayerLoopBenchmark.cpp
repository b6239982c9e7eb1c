// The cost of one player frame, headless on the null device with game time
// moving 1/60 s a frame: an empty frame, and one with 1,000 active game
// objects, each with a transform and a behaviour that joins the Update,
// FixedUpdate and LateUpdate passes.
//
// RelWithDebInfo build on the development machine: an empty frame about
// 0.25 us (about 100 plain virtual calls); 1,000 game objects with
// behaviours about 12.8 us (2,833 behaviour calls a frame: Update,
// LateUpdate and 5 fixed steps in 6 frames; about 1.9 times the same calls
// made directly).
//
// Game time must only move forward across benchmark runs: a clock that
// started again would send the time manager backwards and the frame-rate
// wait would spin. Each figure stands beside a baseline of the same run:
// the behaviour calls of a frame made as plain virtual calls (one call for
// the empty frame), and the ratio counter says how many times that the
// frame costs.

#include "benchmarks/support/BaselineRatio.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "tests/support/UpdateListNodes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using namespace Mirel;

// One clock for the whole process, moved on by each frame; never reset.
class FrameClock : public MonotonicClock
{
public:
    double GetSecondsSinceStartup() override { return now; }
    void Sleep(double) override {}
    double now = 1.0;
};

FrameClock& GetFrameClock()
{
    static FrameClock clock;
    return clock;
}

class CountingBehaviour : public Behaviour
{
    MIREL_DECLARE_OBJECT(CountingBehaviour, Behaviour, 190)
    CountingBehaviour(BaseAllocator* allocator, ObjectCreationMode mode)
        : Behaviour(allocator, mode)
        , m_Lists(this)
    {
    }
    void Update() override { ++calls; }
    void FixedUpdate() override { ++calls; }
    void LateUpdate() override { ++calls; }
    void AddToManager() override { m_Lists.Add(); }
    void RemoveFromManager() override { m_Lists.Remove(); }
    static inline long calls = 0;

private:
    UpdateListNodes m_Lists;
};

// The engine's classes and managers, once for the process.
void SetUpEngine()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Object::SetMaxClassID(200);
    RegisterClassStartup<GameObject>();
    RegisterClassStartup<Component>();
    RegisterClassStartup<Transform>();
    RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
    RegisterClassStartup<CountingBehaviour>();
    RegisterClassStartup<TimeManager>();
    RegisterClassStartup<DelayedCallManager>();
    RegisterClassStartup<InputManager>();
    Object::InitializeAllClasses();
    GameObject::InitializeMessageIdentifiers();
    GetManagerContext().InitializeClassIDs();
    Object::CallPostInitializeForAllClasses();
    GameObject::InitializeMessageHandlers();
    SetManagerPtrInContext(kTimeManagerSlot, static_cast<GameManager*>(Object::Produce(TimeManager::kClassID)));
    SetManagerPtrInContext(kDelayedCallManagerSlot,
                           static_cast<GameManager*>(Object::Produce(DelayedCallManager::kClassID)));
    SetManagerPtrInContext(kInputManagerSlot, static_cast<GameManager*>(Object::Produce(InputManager::kClassID)));
    SetGfxDevice(CreateGfxDeviceNull());
}

void RunFrames(benchmark::State& state, int gameObjects)
{
    SetUpEngine();
    FrameClock& clock = GetFrameClock();
    MonotonicClock* previous = SetMonotonicClock(&clock);
    std::vector<GameObject*> objects;
    for (int i = 0; i < gameObjects; ++i)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        AddComponent(*gameObject, Transform::kClassID, nullptr, nullptr);
        AddComponent(*gameObject, CountingBehaviour::kClassID, nullptr, nullptr);
        gameObject->Activate();
        objects.push_back(gameObject);
    }
    CountingBehaviour::calls = 0;
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        clock.now += 1.0 / 60.0;
        PlayerLoop();
    }
    const double callsPerFrame = double(CountingBehaviour::calls) / double(state.iterations());
    state.counters["behaviour calls/frame"] = benchmark::Counter(callsPerFrame);

    // The baseline: as many plain virtual calls on the same behaviours.
    std::vector<Behaviour*> behaviours;
    for (GameObject* gameObject : objects)
        behaviours.push_back(gameObject->QueryComponent<CountingBehaviour>());
    CountingBehaviour* lone =
        behaviours.empty() ? static_cast<CountingBehaviour*>(Object::Produce(CountingBehaviour::kClassID)) : nullptr;
    if (lone)
        behaviours.push_back(lone);
    const long callsEachFrame = callsPerFrame >= 1.0 ? long(callsPerFrame + 0.5) : 1;
    ratio.Report(state,
                 [&]
                 {
                     for (long call = 0; call < callsEachFrame; ++call)
                     {
                         Behaviour* behaviour = behaviours[size_t(call) % behaviours.size()];
                         benchmark::DoNotOptimize(behaviour);
                         behaviour->Update();
                     }
                 });
    if (lone)
        DestroySingleObject(lone);
    for (GameObject* gameObject : objects)
    {
        gameObject->Deactivate();
        for (int i = gameObject->GetComponentCount() - 1; i >= 0; --i)
            DestroySingleObject(gameObject->GetComponentPtrAtIndex(i));
        DestroySingleObject(gameObject);
    }
    SetMonotonicClock(previous);
}

void BM_PlayerLoop_EmptyFrame(benchmark::State& state)
{
    RunFrames(state, 0);
}
BENCHMARK(BM_PlayerLoop_EmptyFrame);

void BM_PlayerLoop_1000GameObjectsWithBehaviours(benchmark::State& state)
{
    RunFrames(state, 1000);
}
BENCHMARK(BM_PlayerLoop_1000GameObjectsWithBehaviours);

} // namespace
