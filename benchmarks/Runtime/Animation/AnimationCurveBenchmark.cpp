// Sampling a curve of 256 keys the way animation does: a forward sweep of
// 1,000 samples, several to a segment, through the curve's segment cache and
// its search from the last segment, beside the same samples taken by a plain
// search by halving and the Hermite formula at every sample.

#include "benchmarks/support/BaselineRatio.h"

#include "Runtime/Animation/AnimationCurve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Mirel
{
namespace
{

constexpr int kKeys = 256;
constexpr int kSamples = 1000;

std::vector<Keyframe> Keys()
{
    std::vector<Keyframe> keys;
    for (int i = 0; i < kKeys; ++i)
        keys.push_back(Keyframe(float(i) * 0.25f, std::sin(float(i) * 0.3f), 0.5f, -0.5f));
    return keys;
}

float PlainHermite(const std::vector<Keyframe>& keys, float t)
{
    auto right =
        std::upper_bound(keys.begin(), keys.end(), t, [](float time, const Keyframe& key) { return time < key.time; });
    if (right == keys.begin())
        return keys.front().value;
    if (right == keys.end())
        return keys.back().value;
    const Keyframe& a = *(right - 1);
    const Keyframe& b = *right;
    const float dx = b.time - a.time;
    const float s = (t - a.time) / dx;
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (s3 - 2 * s2 + s) * dx * a.outSlope + (2 * s3 - 3 * s2 + 1) * a.value + (s3 - s2) * dx * b.inSlope +
           (3 * s2 - 2 * s3) * b.value;
}

void BM_CurveSweepThroughTheCache(benchmark::State& state)
{
    const std::vector<Keyframe> keys = Keys();
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    const float step = keys.back().time / kSamples;
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kSamples; ++i)
            sum += curve.EvaluateClamp(float(i) * step);
        benchmark::DoNotOptimize(sum);
    }
    ratio.Report(state,
                 [&]
                 {
                     float sum = 0.0f;
                     for (int i = 0; i < kSamples; ++i)
                         sum += PlainHermite(keys, float(i) * step);
                     benchmark::DoNotOptimize(sum);
                 });
    state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}
BENCHMARK(BM_CurveSweepThroughTheCache);

} // namespace
} // namespace Mirel
