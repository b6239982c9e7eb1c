// 100,000 interleaved vertices (position, normal, colour, uv0) transformed
// into a packed buffer by the fixed-layout strided routine, beside the plain
// per-channel loop and a memcpy of the same bytes.

#include "Runtime/Filters/VertexRoutines.h"
#include "benchmarks/support/BaselineRatio.h"

#include <cstring>
#include <vector>

namespace
{

const size_t kRoutineVertices = 100000;
// In bytes. The offsets 12, 24 and 28 passed to the routines below follow from this layout and
// must change with it.
const size_t kRoutineStride = 36; // position 12, normal 12, colour 4, uv0 8

struct RoutineScene
{
    // The size is counted in floats: 100,000 * 36 / 4 = 900,000. Every element is 0.5f, so the
    // colour bytes are simply the bits of that float.
    std::vector<float> source = std::vector<float>(kRoutineVertices * kRoutineStride / 4, 0.5f);
    std::vector<unsigned char> destination = std::vector<unsigned char>(kRoutineVertices * kRoutineStride);
    Mirel::Matrix4x4f matrix = Mirel::Matrix4x4f::identity;
    const unsigned char* base() const { return reinterpret_cast<const unsigned char*>(source.data()); }
};

void BM_TransformVerticesStrided(benchmark::State& state)
{
    RoutineScene scene;
    // A different scale on each axis means the transform really changes the positions in this
    // benchmark.
    scene.matrix.Scale(Mirel::Vector3f(2, 3, 4));
    const unsigned char* b = scene.base();
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        // The source pointers are the starts of position, normal, colour and uv0 within the first
        // vertex, and the two null arguments are channels this layout does not have.
        Mirel::TransformVerticesStrided(b, b + 12, b + 24, b + 28, nullptr, nullptr, scene.destination.data(),
                                        scene.matrix, kRoutineVertices, kRoutineStride);
        benchmark::ClobberMemory();
    }
    ratio.Report(state,
                 [&]
                 {
                     // Takes the same arguments and writes the same destination as the timed call,
                     // so only the routine differs.
                     Mirel::TransformVerticesStridedGeneric(b, b + 12, b + 24, b + 28, nullptr, nullptr,
                                                            scene.destination.data(), scene.matrix, kRoutineVertices,
                                                            kRoutineStride);
                     benchmark::ClobberMemory();
                 });
}
BENCHMARK(BM_TransformVerticesStrided)->Unit(benchmark::kMicrosecond);

// The matrix stays the identity here, but the routine is still handed it and does its usual work,
// whereas the baseline only moves bytes.
void BM_TransformVerticesStridedBesideMemcpy(benchmark::State& state)
{
    RoutineScene scene;
    const unsigned char* b = scene.base();
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        Mirel::TransformVerticesStrided(b, b + 12, b + 24, b + 28, nullptr, nullptr, scene.destination.data(),
                                        scene.matrix, kRoutineVertices, kRoutineStride);
        benchmark::ClobberMemory();
    }
    ratio.Report(state,
                 [&]
                 {
                     // Copies 3,600,000 bytes, the full size of both buffers.
                     std::memcpy(scene.destination.data(), b, kRoutineVertices * kRoutineStride);
                     benchmark::ClobberMemory();
                 });
}
BENCHMARK(BM_TransformVerticesStridedBesideMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
