/*
 * Runs frames one after another from a thread of its own through a callback, and sleeps for what
 * each frame left of its time slice. The loop ends when the callback returns false or when Stop
 * sets a flag that is read between passes.
 */
#include "Classes/FramePacer.h"
#include "Runtime/Utilities/MonotonicClock.h"

namespace Mirel
{

FramePacer::FramePacer(MonotonicClock& clock, std::function<bool()> runFrameOnMainThread)
    : m_Clock(clock)
    , m_RunFrame(std::move(runFrameOnMainThread))
{
}

FramePacer::~FramePacer()
{
    // Destroying a std::thread that is still joinable terminates the process, so the thread is
    // joined first.
    Stop();
}

double FramePacer::SleepAfterFrame(double frameSeconds)
{
    const double remaining = kFrameSeconds - frameSeconds;
    // With a slice of about 16.67 ms, a 10 ms frame sleeps 6.67 ms, a 17 ms frame is 0.33 ms over
    // and sleeps 0, and a 20 ms frame sleeps 1 ms.
    if (remaining < -0.001)
        return 0.001;
    if (remaining > 0.0)
        return remaining;
    return 0.0;
}

bool FramePacer::PaceOneFrame()
{
    const double start = m_Clock.GetSecondsSinceStartup();
    if (!m_RunFrame())
        return false;
    if (!m_Paced)
        return true;
    const double sleep = SleepAfterFrame(m_Clock.GetSecondsSinceStartup() - start);
    if (sleep > 0.0)
        m_Clock.Sleep(sleep);
    return true;
}

void FramePacer::Start()
{
    // A thread whose loop has ended by itself stays joinable, so Stop must come before another
    // Start.
    if (m_Thread.joinable())
        return;
    m_StopRequested = false;
    m_Thread = std::thread(
        [this]
        {
            while (!m_StopRequested)
            {
                if (!PaceOneFrame())
                    break;
            }
        });
}

void FramePacer::Stop()
{
    m_StopRequested = true;
    // A thread cannot join itself, so a call from the pacing thread just sets the flag.
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id())
        m_Thread.join();
}

} // namespace Mirel
