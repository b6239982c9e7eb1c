#pragma once

// The frame-pacing thread: asks the main thread to run one frame, waits for
// it, then sleeps the rest of 1/60 s. A frame that overran by more than 1 ms
// is followed by a 1 ms pause; one that just missed gets none. Without a
// display to keep pace with and with game time decoupled from real time
// (a fixed frame rate off-screen), pacing is turned off and frames follow
// each other without sleeping.

#include <atomic>
#include <functional>
#include <thread>

namespace Mirel
{

class MonotonicClock;

class FramePacer
{
public:
    // runFrameOnMainThread runs one frame on the main thread and returns when
    // it is done; false when the main thread no longer takes frames.
    FramePacer(MonotonicClock& clock, std::function<bool()> runFrameOnMainThread);
    ~FramePacer();

    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // How long to sleep after a frame that took frameSeconds.
    static double SleepAfterFrame(double frameSeconds);

    // On by default; off, a pass runs its frame and never sleeps.
    void SetPaced(bool paced) { m_Paced = paced; }
    bool IsPaced() const { return m_Paced; }

    // One pass of the pacing loop; false when the frame could not run.
    bool PaceOneFrame();

    void Start();
    // Ends the thread after its current pass; the caller must make sure a
    // pending frame request returns (stop the dispatcher first).
    void Stop();
    bool IsRunning() const { return m_Thread.joinable(); }

private:
    MonotonicClock& m_Clock;
    std::function<bool()> m_RunFrame;
    std::atomic<bool> m_StopRequested{false};
    std::atomic<bool> m_Paced{true};
    std::thread m_Thread;
};

} // namespace Mirel
