#pragma once

#include <pthread.h>

namespace Mirel
{

typedef pthread_t ThreadID;

// The calling thread's identity.
inline ThreadID GetCurrentThreadID()
{
    return pthread_self();
}

inline bool IsCurrentThread(ThreadID id)
{
    return pthread_equal(pthread_self(), id) != 0;
}

// The main thread's identity: the thread that ran static initialisation,
// recorded again by the player start-up before the engine initialises.
void SetMainThreadID(ThreadID id);
ThreadID GetMainThreadID();
bool CurrentThreadIsMainThread();

} // namespace Mirel
