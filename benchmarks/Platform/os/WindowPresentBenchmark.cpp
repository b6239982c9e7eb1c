// The bare game frame (BareGameFrame.h: the tower's blocks, the plinth and
// the HUD in bare OpenGL ES 1.1 calls) shown in a 640x960 window the way the
// player shows its frames: the player's window context, its present (on
// Mesa's software device and an X server with shared memory, the frame read
// back and handed to the present thread). It is the baseline that
// tools/window-baseline-times.sh sets the player's windowed frame beside.
//
// Like the player's window, the frames keep the display's pace (a frame
// every 1/60 s); each frame's drawing and present is timed (manual time), as
// the player's frame statistics time its frame's work, the wait for the next
// frame not. Beside it in the same run, the same frame drawn headless and
// finished at the same pace (a paced frame starts with caches that other
// work on the core has had in between, a frame run back to back does not):
// the counters give both and their ratio (the bare program's window /
// headless).
// Needs a display (run it under xvfb-run).

#include "Platform/os/OSGLContext.h"
#include "benchmarks/support/BareGameFrame.h"
#include "tests/support/HeadlessGLTarget.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace Mirel;
using namespace MirelBench;

namespace
{

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The display's pace: a frame starts 1/60 s after the one before, or at
// once after one that overran, as the player's pacer starts them.
class DisplayPace
{
public:
    // Waits for the next frame's start; returns when the frame begins.
    Clock::time_point WaitForFrame()
    {
        m_Tick += m_Period;
        std::this_thread::sleep_until(m_Tick);
        return Clock::now();
    }
    void FrameEnded()
    {
        if (Clock::now() > m_Tick + m_Period)
            m_Tick = Clock::now();
    }

private:
    const Clock::duration m_Period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    Clock::time_point m_Tick = Clock::now();
};

void BM_BareWindowFrame(benchmark::State& state)
{
    if (!HasDisplay())
    {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    double window = 0.0;
    {
        HeadlessGLTarget target;
        if (!target.CreateInWindow(kBareFrameWidth, kBareFrameHeight))
        {
            state.SkipWithError("no window OpenGL ES context");
            return;
        }
        BareGameFrame frame;
        // The first frames carry the first uploads and the window's mapping.
        for (int i = 0; i < 3; ++i)
        {
            frame.DrawTower();
            frame.DrawHud();
            target.Present();
        }
        DisplayPace pace;
        for (auto _ : state)
        {
            const Clock::time_point begin = pace.WaitForFrame();
            frame.DrawTower();
            frame.DrawHud();
            target.Present();
            const double seconds = Seconds(Clock::now() - begin);
            state.SetIterationTime(seconds);
            window += seconds;
            pace.FrameEnded();
        }
    }

    // The baseline: the same frames headless, at the same pace.
    HeadlessGLTarget target;
    if (!target.Create(kBareFrameWidth, kBareFrameHeight))
    {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    BareGameFrame frame;
    for (int i = 0; i < 3; ++i)
    {
        frame.DrawTower();
        frame.DrawHud();
        glFinish();
    }
    const int64_t runs = state.iterations() > 0 ? int64_t(state.iterations()) : 1;
    double headless = 0.0;
    DisplayPace pace;
    for (int64_t i = 0; i < runs; ++i)
    {
        const Clock::time_point begin = pace.WaitForFrame();
        frame.DrawTower();
        frame.DrawHud();
        glFinish();
        headless += Seconds(Clock::now() - begin);
        pace.FrameEnded();
    }
    state.counters["subject ns"] = benchmark::Counter(window * 1e9 / double(runs));
    state.counters["baseline ns"] = benchmark::Counter(headless * 1e9 / double(runs));
    state.counters["ratio"] = benchmark::Counter(headless > 0.0 ? window / headless : 0.0);
}
BENCHMARK(BM_BareWindowFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);

} // namespace
