#pragma once

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

#include <atomic>

namespace Mirel
{

// A thread-safe queue of fixed-size elements in a ring of slots; one slot
// always stays empty. Writers and readers hold separate locks, so one writer
// and one reader work at the same time. Without a fixed capacity the queue
// starts with 33 slots and doubles instead of blocking when full.
class RingBufferQueue
{
public:
    RingBufferQueue(int elementSize, int fixedCapacity = 0);
    ~RingBufferQueue();
    RingBufferQueue(const RingBufferQueue&) = delete;
    RingBufferQueue& operator=(const RingBufferQueue&) = delete;

    // Copies elementSize bytes in. A full fixed queue returns false, or with
    // waitWhenFull blocks until a reader makes room. False too when a
    // growable queue cannot grow.
    bool PushBack(const void* element, bool waitWhenFull);
    // Copies the oldest element out. An empty queue returns false, or with
    // waitWhenEmpty blocks until a writer adds one.
    bool PopFront(void* element, bool waitWhenEmpty);
    int GetSize();
    // Number of slots (one more than the elements that fit).
    int GetCapacity();

private:
    bool IsEmpty() const;
    // Doubles the slots; called with the write lock held.
    bool Grow();

    Mutex m_WriteLock;
    Mutex m_ReadLock;
    Semaphore m_ItemsSemaphore;
    Semaphore m_SpaceSemaphore;
    int m_WaitingReaders;
    int m_WaitingWriters;
    std::atomic<int> m_ReadIndex;
    std::atomic<int> m_WriteIndex;
    int m_Capacity;
    int m_ElementSize;
    bool m_Growable;
    char* m_Data;
};

} // namespace Mirel
