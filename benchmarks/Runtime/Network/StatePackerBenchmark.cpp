// The 54 transforms of the tower packed for one update with delta states
// (one per block, as each block's view keeps its own), beside the same
// transforms written whole. A tower at rest with three blocks moving, as
// while one block is pulled: the counters give the bytes per update of both.

#include "Platform/net/BitStream.h"
#include "Runtime/Network/StatePacker.h"
#include "benchmarks/support/BaselineRatio.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Mirel;

namespace
{

constexpr int kPackedBlocks = 54;

struct Tower
{
    Tower()
    {
        for (int i = 0; i < kPackedBlocks; ++i)
        {
            positions.push_back(Vector3f(float(i % 3) - 1.0f, 0.3f * float(i / 3), 0.0f));
            rotations.push_back(Quaternionf(0.0f, (i / 3) % 2 ? 0.7071f : 0.0f, 0.0f, (i / 3) % 2 ? 0.7071f : 1.0f));
        }
        states.resize(kPackedBlocks);
    }
    // Three blocks move a little each update.
    void Step(int frame)
    {
        for (int i = 20; i < 23; ++i)
        {
            positions[i].x += 0.2f;
            rotations[i].y = 0.001f * float(frame % 100);
        }
    }

    std::vector<Vector3f> positions;
    std::vector<Quaternionf> rotations;
    std::vector<std::vector<uint8_t>> states;
};

void BM_TowerPackedWithDeltaStatesBesideWrittenWhole(benchmark::State& state)
{
    Tower tower;
    BitStream stream;
    std::vector<uint8_t> next;
    int frame = 0;
    size_t deltaBytes = 0;
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        tower.Step(++frame);
        stream.Reset();
        for (int i = 0; i < kPackedBlocks; ++i)
        {
            next.clear();
            std::vector<uint8_t>& old = tower.states[i];
            StatePacker packer(stream, &next, old.data(), old.size(), false);
            packer.Serialize(tower.positions[i], 0.1f);
            packer.Serialize(tower.rotations[i], 0.001f);
            old.swap(next);
        }
        deltaBytes = stream.GetNumberOfBytesUsed();
        benchmark::DoNotOptimize(stream.GetData());
    }
    BitStream whole;
    size_t wholeBytes = 0;
    ratio.Report(state,
                 [&]
                 {
                     whole.Reset();
                     for (int i = 0; i < kPackedBlocks; ++i)
                     {
                         StatePacker packer(whole, false);
                         packer.Serialize(tower.positions[i], 0.1f);
                         packer.Serialize(tower.rotations[i], 0.001f);
                     }
                     wholeBytes = whole.GetNumberOfBytesUsed();
                     benchmark::DoNotOptimize(whole.GetData());
                 });
    state.counters["delta bytes"] = benchmark::Counter(double(deltaBytes));
    state.counters["whole bytes"] = benchmark::Counter(double(wholeBytes));
}
BENCHMARK(BM_TowerPackedWithDeltaStatesBesideWrittenWhole);

} // namespace
