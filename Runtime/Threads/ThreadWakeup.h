#pragma once

// A pause that another thread can end early: a thread that polls for work
// (a loading thread waiting for its queue, the main thread waiting for the
// loading thread) pauses here instead of in Thread::Sleep, and whoever makes
// work for it signals the wakeup, so the work is seen at once instead of at
// the end of the pause. The pause is never longer than Thread::Sleep's, and
// the caller still checks its condition after every pause.

#include <condition_variable>
#include <mutex>

namespace Mirel
{

class ThreadWakeup
{
public:
    // Ends the current pause, or the next one when nobody waits now.
    void Signal();
    // Pauses for at most `seconds` (as Thread::Sleep splits them), less when
    // signalled since the last pause ended. While Thread::SetSleepFunction
    // replaces the real sleep, the pause goes through it whole, as every
    // Thread::Sleep does, so tests see the same pauses.
    void Wait(double seconds);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_Signalled = false;
};

} // namespace Mirel
