// The pixel converter on the images textures send to the device: a 512 x 512
// ARGB32 image (every loaded PNG) turned into RGBA32, an RGB24 one (every
// loaded JPEG) into RGBA32, and a 1000 x 500 RGBA32 image stretched to
// 1024 x 512 (a texture whose sides are not powers of two). The baseline
// copies the destination's bytes with memcpy.

#include "benchmarks/support/BaselineRatio.h"

#include "Platform/prcore/Blitter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

using namespace Mirel::prcore;

const PixelFormat kRGBA32(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, kPixelFormatInteger);
const PixelFormat kARGB32(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, kPixelFormatInteger);
const PixelFormat kRGB24(24, 0xFF, 0xFF00, 0xFF0000, 0, kPixelFormatInteger);

void RunBlit(benchmark::State& state, const PixelFormat& from, int sourceWidth, int sourceHeight, int width, int height,
             int mode)
{
    std::vector<uint8_t> source(size_t(sourceWidth) * size_t(sourceHeight) * size_t(from.GetBytes()));
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 2654435761u >> 24);
    std::vector<uint8_t> destination(size_t(width) * size_t(height) * 4);
    const Surface in(sourceWidth, sourceHeight, sourceWidth * from.GetBytes(), from, source.data());
    const Surface out(width, height, width * 4, kRGBA32, destination.data());
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        Blit(out, in, mode);
        benchmark::DoNotOptimize(destination.data());
    }
    std::vector<uint8_t> copy(destination.size());
    ratio.Report(state,
                 [&]
                 {
                     std::memcpy(copy.data(), destination.data(), copy.size());
                     benchmark::DoNotOptimize(copy.data());
                 });
}

void BM_ARGB32ToRGBA32(benchmark::State& state)
{
    RunBlit(state, kARGB32, 512, 512, 512, 512, kBlitCopy);
}
BENCHMARK(BM_ARGB32ToRGBA32)->Unit(benchmark::kMicrosecond);

void BM_RGB24ToRGBA32(benchmark::State& state)
{
    RunBlit(state, kRGB24, 512, 512, 512, 512, kBlitCopy);
}
BENCHMARK(BM_RGB24ToRGBA32)->Unit(benchmark::kMicrosecond);

void BM_BilinearStretch(benchmark::State& state)
{
    RunBlit(state, kRGBA32, 1000, 500, 1024, 512, kBlitBilinear);
}
BENCHMARK(BM_BilinearStretch)->Unit(benchmark::kMicrosecond);

} // namespace
