/*
 * Hands one piece of work at a time from a calling thread to the main thread. m_Posted and m_Done
 * count requests and completions; they differ exactly while a request is waiting or running.
 */
#include "Platform/os/MainThreadDispatcher.h"

#include <chrono>

namespace Mirel
{

bool MainThreadDispatcher::PerformAndWait(std::function<void()> work)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // One caller at a time: wait for an earlier request to finish.
    m_Changed.wait(lock, [this] { return m_Stopped || m_Posted == m_Done; });
    if (m_Stopped)
        return false;
    m_Work = std::move(work);
    const uint64_t ticket = ++m_Posted;
    m_Changed.notify_all();
    // The test is >= because a later request may finish before this caller wakes: ticket 5 is done
    // even when m_Done already reads 6.
    m_Changed.wait(lock, [this, ticket] { return m_Stopped || m_Done >= ticket; });
    return m_Done >= ticket;
}

bool MainThreadDispatcher::RunPending(double timeoutSeconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_Posted == m_Done && timeoutSeconds > 0.0)
        m_Changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [this] { return m_Stopped || m_Posted != m_Done; });
    if (m_Posted == m_Done || m_Stopped)
        return false;
    std::function<void()> work = std::move(m_Work);
    m_Work = nullptr;
    // The work runs unlocked so that other threads can call Stop meanwhile; the counters still
    // differ, so no new caller can post over it.
    lock.unlock();
    work();
    lock.lock();
    m_Done = m_Posted;
    m_Changed.notify_all();
    return true;
}

void MainThreadDispatcher::Stop()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stopped = true;
    m_Changed.notify_all();
}

bool MainThreadDispatcher::IsStopped()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Stopped;
}

} // namespace Mirel
