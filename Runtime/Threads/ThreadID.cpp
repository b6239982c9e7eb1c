#include "Runtime/Threads/ThreadID.h"

namespace Mirel
{

namespace
{
// Static initialisation runs on the process's first thread, which is the main
// thread; the player start-up records it again explicitly.
ThreadID gMainThreadID = pthread_self();
} // namespace

void SetMainThreadID(ThreadID id)
{
    gMainThreadID = id;
}

ThreadID GetMainThreadID()
{
    return gMainThreadID;
}

bool CurrentThreadIsMainThread()
{
    return IsCurrentThread(gMainThreadID);
}

} // namespace Mirel
