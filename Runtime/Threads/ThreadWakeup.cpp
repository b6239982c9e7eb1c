/*
 * Implements the pause as a flag under a mutex with a condition variable, so a signal sent before
 * the wait begins still ends it.
 */
#include "Runtime/Threads/ThreadWakeup.h"

#include "Runtime/Threads/Thread.h"

#include <chrono>

namespace Mirel
{

void ThreadWakeup::Signal()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Signalled = true;
    }
    m_Condition.notify_all();
}

void ThreadWakeup::Wait(double seconds)
{
    if (Thread::IsSleepReplaced())
    {
        Thread::Sleep(seconds);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Signalled = false;
        return;
    }
    const timespec duration = Thread::SleepDuration(seconds);
    // A negative duration returns at once and leaves a pending signal set for the next pause.
    if (duration.tv_sec < 0)
        return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Condition.wait_for(lock, std::chrono::seconds(duration.tv_sec) + std::chrono::nanoseconds(duration.tv_nsec),
                         [this] { return m_Signalled; });
    m_Signalled = false;
}

} // namespace Mirel
