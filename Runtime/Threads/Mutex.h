#pragma once

#include <pthread.h>

namespace Mirel
{

// A recursive mutex: the thread that holds it may lock it again and must
// unlock it as often.
class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // True when the lock was taken.
    bool TryLock();
    // True when another thread holds the lock. The holder itself sees false,
    // because the recursive try-lock succeeds for it.
    bool IsLocked();

private:
    pthread_mutex_t m_Mutex;
};

} // namespace Mirel

namespace Mirel
{
// Scoped lock of a Mutex.
class MutexLock
{
public:
    explicit MutexLock(Mutex& mutex)
        : m_Mutex(mutex)
    {
        m_Mutex.Lock();
    }
    ~MutexLock() { m_Mutex.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_Mutex;
};
} // namespace Mirel
