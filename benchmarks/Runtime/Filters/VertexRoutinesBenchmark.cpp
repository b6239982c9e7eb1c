// 100,000 interleaved vertices (position, normal, colour, uv0) transformed
// into a packed buffer by the fixed-layout strided routine, beside the plain
// per-channel loop and a memcpy of the same bytes.

#include "Runtime/Filters/VertexRoutines.h"
#include "benchmarks/support/BaselineRatio.h"

#include <cstring>
#include <vector>

namespace
{

const size_t kVertices = 100000;
const size_t kStride = 36; // position 12, normal 12, colour 4, uv0 8

struct Scene
{
    std::vector<float> source = std::vector<float>(kVertices * kStride / 4, 0.5f);
    std::vector<unsigned char> destination = std::vector<unsigned char>(kVertices * kStride);
    Mirel::Matrix4x4f matrix = Mirel::Matrix4x4f::identity;
    const unsigned char* base() const { return reinterpret_cast<const unsigned char*>(source.data()); }
};

void BM_TransformVerticesStrided(benchmark::State& state)
{
    Scene scene;
    scene.matrix.Scale(Mirel::Vector3f(2, 3, 4));
    const unsigned char* b = scene.base();
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        Mirel::TransformVerticesStrided(b, b + 12, b + 24, b + 28, nullptr, nullptr, scene.destination.data(),
                                        scene.matrix, kVertices, kStride);
        benchmark::ClobberMemory();
    }
    ratio.Report(state,
                 [&]
                 {
                     Mirel::TransformVerticesStridedGeneric(b, b + 12, b + 24, b + 28, nullptr, nullptr,
                                                            scene.destination.data(), scene.matrix, kVertices, kStride);
                     benchmark::ClobberMemory();
                 });
}
BENCHMARK(BM_TransformVerticesStrided)->Unit(benchmark::kMicrosecond);

void BM_TransformVerticesStridedBesideMemcpy(benchmark::State& state)
{
    Scene scene;
    const unsigned char* b = scene.base();
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        Mirel::TransformVerticesStrided(b, b + 12, b + 24, b + 28, nullptr, nullptr, scene.destination.data(),
                                        scene.matrix, kVertices, kStride);
        benchmark::ClobberMemory();
    }
    ratio.Report(state,
                 [&]
                 {
                     std::memcpy(scene.destination.data(), b, kVertices * kStride);
                     benchmark::ClobberMemory();
                 });
}
BENCHMARK(BM_TransformVerticesStridedBesideMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
