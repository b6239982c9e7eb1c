// The game's frame in bare OpenGL ES 1.1 calls (BareGameFrame.h) at 640x960
// on the headless Mesa context: each frame clears, draws and waits for the
// GPU. The figure is the cost of the frame's pixels alone. A baseline of the
// tower alone stands beside it in the same run, so the ratio is what the
// HUD's pixels add. bench_WindowPresent shows the same frame in a window.

#include "benchmarks/support/BareGameFrame.h"
#include "benchmarks/support/BaselineRatio.h"
#include "tests/support/HeadlessGLTarget.h"

#include <GLES/gl.h>

using namespace Mirel;
using namespace MirelBench;

namespace
{

void BM_BareGameFrame(benchmark::State& state)
{
    HeadlessGLTarget target;
    if (!target.Create(kBareFrameWidth, kBareFrameHeight))
    {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    {
        BareGameFrame frame;
        frame.DrawTower();
        frame.DrawHud();
        glFinish();
        MirelBench::BaselineRatio ratio;
        for (auto _ : state)
        {
            frame.DrawTower();
            frame.DrawHud();
            glFinish();
        }
        ratio.Report(state,
                     [&]
                     {
                         frame.DrawTower();
                         glFinish();
                     });
    }
}
BENCHMARK(BM_BareGameFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
