// Stripifying a 20,000-triangle grid, beside a plain std::sort of its 60,000
// edge keys (the least any adjacency build must do).

#include "Runtime/Geometry/TriangleStrips.h"
#include "benchmarks/support/BaselineRatio.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

// Builds two triangles per quad over a grid of (quadsPerSide + 1) squared vertices, so 100 quads a
// side give 20,000 triangles.
std::vector<uint32_t> GridTriangles(uint32_t quadsPerSide)
{
    std::vector<uint32_t> list;
    for (uint32_t y = 0; y < quadsPerSide; ++y)
        for (uint32_t x = 0; x < quadsPerSide; ++x)
        {
            // A row holds one vertex more than it has quads. With 100 quads, x = 0 and y = 1 give
            // v = 101 and up = 202, and the two triangles share the edge 102 to 202.
            const uint32_t v = y * (quadsPerSide + 1) + x, up = v + quadsPerSide + 1;
            list.insert(list.end(), {v, v + 1, up, v + 1, up + 1, up});
        }
    return list;
}

void BM_Stripify20000Triangles(benchmark::State& state)
{
    const std::vector<uint32_t> list = GridTriangles(100);
    std::vector<uint32_t> strip;
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Mirel::Stripify(list.data(), static_cast<int>(list.size()), strip));
        benchmark::ClobberMemory();
    }
    // Declared outside the baseline so that clear() keeps its capacity and later passes do not
    // allocate again.
    std::vector<uint64_t> edges;
    ratio.Report(state,
                 [&]
                 {
                     edges.clear();
                     for (size_t i = 0; i < list.size(); i += 3)
                         for (int e = 0; e < 3; ++e)
                         {
                             // Picks the corner pairs 0-1, 0-2 and 1-2 for e = 0, 1 and 2.
                             const uint32_t a = list[i + (e == 2 ? 1 : 0)], b = list[i + (e == 0 ? 1 : 2)];
                             // The larger index goes in the high half, so an edge gets the same
                             // key from either direction and its copies end up adjacent after
                             // sorting.
                             edges.push_back((uint64_t(std::max(a, b)) << 32) | std::min(a, b));
                         }
                     std::sort(edges.begin(), edges.end());
                     benchmark::DoNotOptimize(edges.data());
                 });
    state.counters["strip length"] = double(strip.size());
}
BENCHMARK(BM_Stripify20000Triangles)->Unit(benchmark::kMillisecond);

} // namespace
