/*
 * Passes frames from a drawing thread to a present thread through a ring of slots. Each slot goes
 * from free to writing, queued, showing and back to free; its state, changed under one mutex, says
 * which thread may touch the frame. BeginFrame and SubmitFrame work at the write end, Run at the
 * read end, and a single condition variable wakes whoever waits.
 */
#include "Platform/os/FramePresentQueue.h"

#include <pthread.h>
#include <sched.h>

#include <utility>

namespace Mirel
{

FramePresentQueue::FramePresentQueue(std::function<void(const Frame&)> show)
    : m_Show(std::move(show))
{
    for (int i = 0; i < kBufferCount; ++i)
        m_Slots[i].frame.buffer = i;
    m_Thread = std::thread([this] { Run(); });
}

FramePresentQueue::~FramePresentQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

FramePresentQueue::Frame& FramePresentQueue::BeginFrame()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    Slot& slot = m_Slots[m_Write];
    // With slots 0, 1 and 2 submitted and none shown, m_Write is back at 0, so this waits until
    // slot 0 has been shown.
    m_Changed.wait(lock, [&] { return slot.state == SlotState::kFree; });
    slot.state = SlotState::kWriting;
    return slot.frame;
}

void FramePresentQueue::SubmitFrame()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Slot& slot = m_Slots[m_Write];
        // A submit without a matching BeginFrame changes nothing.
        if (slot.state != SlotState::kWriting)
            return;
        slot.state = SlotState::kQueued;
        m_Write = (m_Write + 1) % kBufferCount;
    }
    m_Changed.notify_all();
}

void FramePresentQueue::Drain()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [&] { return IsIdle(); });
}

int FramePresentQueue::GetShownCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Shown;
}

// Called with m_Mutex held. A frame still being written does not count, so Drain does not wait for
// it.
bool FramePresentQueue::IsIdle() const
{
    for (const Slot& slot : m_Slots)
        if (slot.state == SlotState::kQueued || slot.state == SlotState::kShowing)
            return false;
    return true;
}

void FramePresentQueue::Run()
{
    pthread_setname_np(pthread_self(), "present");
    // A batch thread is not woken onto a busy core ahead of the thread
    // running there; it runs as soon as that one waits.
    sched_param param = {};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);

    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        Slot& slot = m_Slots[m_Read];
        m_Changed.wait(lock, [&] { return slot.state == SlotState::kQueued || m_Stopping; });
        // Stopping: what was queued is still shown.
        if (slot.state != SlotState::kQueued)
            return;
        slot.state = SlotState::kShowing;
        // Unlocked while showing so that the drawing thread can fill other slots; kShowing keeps
        // it out of this one.
        lock.unlock();
        m_Show(slot.frame);
        lock.lock();
        slot.state = SlotState::kFree;
        ++m_Shown;
        m_Read = (m_Read + 1) % kBufferCount;
        m_Changed.notify_all();
    }
}

} // namespace Mirel
