/*
 * Passes fixed-size elements from writers to readers through a ring of slots. PushBack fills the
 * slot at the write index and PopFront empties the one at the read index; each publishes its new
 * index after the copy. Semaphores only wake sleepers, and whoever wakes checks the indices again,
 * since signals can outnumber the elements or free slots. Growing takes the read lock while
 * holding the write lock; PopFront does not take the write lock, so the two cannot block each
 * other for good.
 */
#include "Runtime/Threads/RingBufferQueue.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Mirel
{

namespace
{
// Room for 32 elements, as one slot stays empty.
constexpr int kGrowableStartSlots = 33;
}

RingBufferQueue::RingBufferQueue(int elementSize, int fixedCapacity)
    : m_WaitingReaders(0)
    , m_WaitingWriters(0)
    , m_ReadIndex(0)
    , m_WriteIndex(0)
    , m_Capacity(fixedCapacity > 0 ? fixedCapacity + 1 : kGrowableStartSlots)
    , m_ElementSize(elementSize > 0 ? elementSize : 1)
    , m_Growable(fixedCapacity <= 0)
    , m_Data(static_cast<char*>(malloc(size_t(m_Capacity) * size_t(m_ElementSize))))
{
    // Without storage the queue has no free slot; pushes try to grow it and
    // fail while memory stays short, rather than waiting for a reader.
    if (!m_Data)
    {
        // With one slot the next index is again 0, equal to the read index, so the queue counts as
        // full and each push goes to Grow, where realloc of a null pointer allocates afresh.
        m_Capacity = 1;
        m_Growable = true;
    }
}

RingBufferQueue::~RingBufferQueue()
{
    free(m_Data);
}

bool RingBufferQueue::IsEmpty() const
{
    // Equal indices mean empty. A full ring must therefore look different, which is why a writer
    // stops one slot short of the read index.
    return m_ReadIndex.load(std::memory_order_acquire) == m_WriteIndex.load(std::memory_order_acquire);
}

bool RingBufferQueue::PushBack(const void* element, bool waitWhenFull)
{
    MutexLock lock(m_WriteLock);
    for (;;)
    {
        const int writeIndex = m_WriteIndex.load(std::memory_order_relaxed);
        int next = writeIndex + 1;
        if (next >= m_Capacity)
            next = 0;
        // With 4 slots, write index 3 and read index 0, next wraps to 0 and the ring is full with
        // 3 elements.
        if (next != m_ReadIndex.load(std::memory_order_acquire))
        {
            memcpy(m_Data + size_t(writeIndex) * size_t(m_ElementSize), element, size_t(m_ElementSize));
            // The slot's bytes are published before the index that shows them.
            m_WriteIndex.store(next, std::memory_order_release);
            m_ItemsSemaphore.Signal();
            if (m_WaitingWriters > 0)
                m_SpaceSemaphore.Signal();
            return true;
        }
        if (m_Growable)
        {
            if (!Grow())
                return false;
            // Start over with fresh indices, as Grow may have moved the write index.
            continue;
        }
        if (!waitWhenFull)
            return false;
        // The write lock is released for the sleep so that other writers and GetSize can get in.
        ++m_WaitingWriters;
        m_WriteLock.Unlock();
        m_SpaceSemaphore.WaitForSignal();
        m_WriteLock.Lock();
        --m_WaitingWriters;
    }
}

bool RingBufferQueue::Grow()
{
    // Keeps readers out while realloc may move the block. The capacity changes under both locks,
    // so holding either one is enough to read it.
    MutexLock lock(m_ReadLock);
    const int oldCapacity = m_Capacity;
    if (oldCapacity > INT_MAX / 2)
        return false;
    const size_t newBytes = size_t(oldCapacity) * 2 * size_t(m_ElementSize);
    char* data = static_cast<char*>(realloc(m_Data, newBytes));
    if (!data)
        return false;
    m_Data = data;
    const int writeIndex = m_WriteIndex.load(std::memory_order_relaxed);
    // Example: 4 slots, read index 2, write index 1, elements in slots 2, 3 and 0. Slot 0 is
    // copied to slot 4 and the write index becomes 5, so the elements lie in order in slots 2 to 4
    // of 8.
    if (writeIndex < m_ReadIndex.load(std::memory_order_relaxed))
    {
        // The content wraps: move its start to just behind the old end.
        memcpy(m_Data + size_t(oldCapacity) * size_t(m_ElementSize), m_Data,
               size_t(writeIndex) * size_t(m_ElementSize));
        m_WriteIndex.store(writeIndex + oldCapacity, std::memory_order_release);
    }
    m_Capacity = oldCapacity * 2;
    return true;
}

bool RingBufferQueue::PopFront(void* element, bool waitWhenEmpty)
{
    // A quick look without the lock, so that polling an empty queue is cheap. The loop below
    // checks again, because another reader may take the last element first.
    if (!waitWhenEmpty && IsEmpty())
        return false;

    MutexLock lock(m_ReadLock);
    while (IsEmpty())
    {
        if (!waitWhenEmpty)
            return false;
        ++m_WaitingReaders;
        // Sleeping with the read lock held would stop Grow, and with it the writer this reader
        // waits for.
        m_ReadLock.Unlock();
        m_ItemsSemaphore.WaitForSignal();
        m_ReadLock.Lock();
        --m_WaitingReaders;
    }

    const int readIndex = m_ReadIndex.load(std::memory_order_relaxed);
    memcpy(element, m_Data + size_t(readIndex) * size_t(m_ElementSize), size_t(m_ElementSize));
    int next = readIndex + 1;
    if (next >= m_Capacity)
        next = 0;
    // The slot is copied out before writers may see it as free.
    m_ReadIndex.store(next, std::memory_order_release);
    m_SpaceSemaphore.Signal();
    // Wakes the next sleeping reader, which checks for itself whether anything is left.
    if (m_WaitingReaders > 0)
        m_ItemsSemaphore.Signal();
    return true;
}

int RingBufferQueue::GetSize()
{
    MutexLock lock(m_WriteLock);
    const int readIndex = m_ReadIndex.load(std::memory_order_acquire);
    const int writeIndex = m_WriteIndex.load(std::memory_order_acquire);
    // Across the wrap the difference is negative: with 5 slots, read index 3 and write index 1, it
    // is -2 + 5 = 3. Readers are not held off, so the size may already have shrunk when it is
    // returned.
    int size = writeIndex - readIndex;
    if (readIndex > writeIndex)
        size += m_Capacity;
    return size;
}

int RingBufferQueue::GetCapacity()
{
    MutexLock lock(m_WriteLock);
    return m_Capacity;
}

} // namespace Mirel
