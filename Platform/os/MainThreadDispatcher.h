#pragma once

// Lets another thread run work on the main thread and wait for it, as the
// phone's "perform on main thread and wait until done".

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Mirel
{

class MainThreadDispatcher
{
public:
    // From any thread but the main one: runs work on the main thread and
    // returns when it is done, or at once (false) once the dispatcher stopped.
    bool PerformAndWait(std::function<void()> work);

    // On the main thread: runs the waiting work, if any; waits up to
    // timeoutSeconds for some to arrive. True when work ran.
    bool RunPending(double timeoutSeconds);

    // Releases every waiting caller and refuses further work.
    void Stop();
    bool IsStopped();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::function<void()> m_Work;
    uint64_t m_Posted = 0;
    uint64_t m_Done = 0;
    bool m_Stopped = false;
};

} // namespace Mirel
