// One state round of the tower's 54 blocks, each its own view observing its
// Transform (reliable delta-compressed), packed into its 127 message as the
// views do at the send rate, beside copying the same 54 raw states (position,
// rotation, scale) into one buffer. Three blocks move each round, as while
// one block is pulled. The counters give the time ratio and the bytes a
// client receives per second at 15 rounds a second.

#include "Platform/net/BitStream.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Network/NetworkView.h"
#include "benchmarks/support/BaselineRatio.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Mirel;

namespace
{

constexpr int kBlocks = 54;
constexpr double kRoundsPerSecond = 15.0;

void RegisterOnce()
{
    if (Object::ClassIDToRTTI(NetworkView::kClassID))
        return;
    RegisterClassStartup<GameObject>();
    RegisterClassStartup<Component>();
    RegisterClassStartup<Transform>();
    RegisterClassStartup<Behaviour>(Behaviour::InitializeClass, Behaviour::CleanupClass);
    RegisterClassStartup<NetworkView>();
    Object::InitializeAllClasses();
}

struct RawState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

void BM_TowerStateRoundBesideRawCopy(benchmark::State& state)
{
    RegisterOnce();
    std::vector<Transform*> blocks;
    std::vector<NetworkView*> views;
    std::vector<std::vector<uint8_t>> lastSent(kBlocks);
    for (int i = 0; i < kBlocks; ++i)
    {
        Transform* transform = static_cast<Transform*>(Object::Produce(Transform::kClassID));
        transform->Reset();
        transform->GetLocalPositionStorage() = Vector3f(float(i % 3) - 1.0f, 0.58f * float(i / 3), 0.0f);
        NetworkView* view = static_cast<NetworkView*>(Object::Produce(NetworkView::kClassID));
        view->SetObserved(transform);
        view->SetViewID(NetworkViewID::Scene(uint32_t(i + 1)));
        blocks.push_back(transform);
        views.push_back(view);
    }
    BitStream stream;
    std::vector<uint8_t> next;
    size_t bytesPerRound = 0;
    int frame = 0;
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        ++frame;
        for (int i = 20; i < 23; ++i)
            blocks[size_t(i)]->GetLocalPositionStorage().x += 0.01f;
        bytesPerRound = 0;
        for (int i = 0; i < kBlocks; ++i)
        {
            next.clear();
            std::vector<uint8_t>& base = lastSent[size_t(i)];
            // The first round is every view's initial state (128).
            if (views[size_t(i)]->PackState(stream, base.data(), base.size(), &next, frame == 1 ? 128 : 127) ||
                frame == 1)
            {
                bytesPerRound += stream.GetNumberOfBytesUsed();
                base.swap(next);
            }
        }
        benchmark::DoNotOptimize(stream.GetData());
    }
    std::vector<RawState> raw(kBlocks);
    ratio.Report(state,
                 [&]
                 {
                     for (int i = 0; i < kBlocks; ++i)
                     {
                         const Transform& t = *blocks[size_t(i)];
                         RawState copy = {t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale()};
                         std::memcpy(&raw[size_t(i)], &copy, sizeof(copy));
                     }
                     benchmark::DoNotOptimize(raw.data());
                 });
    state.counters["bytes/s per client"] = benchmark::Counter(double(bytesPerRound) * kRoundsPerSecond);
    state.counters["raw bytes/s per client"] =
        benchmark::Counter(double(sizeof(RawState) * kBlocks) * kRoundsPerSecond);
    for (NetworkView* view : views)
        DestroySingleObject(view);
    for (Transform* transform : blocks)
        DestroySingleObject(transform);
}
BENCHMARK(BM_TowerStateRoundBesideRawCopy);

} // namespace
