/*
 * Wraps an unnamed POSIX semaphore shared by the threads of one process. The created flag pairs
 * sem_init with sem_destroy, so repeated Create or Destroy calls change nothing.
 */
#include "Runtime/Threads/Semaphore.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cerrno>

namespace Mirel
{

namespace
{
void ReportSemaphoreFailure(const char* verb, int error)
{
    ReportLogMessageString(Format("Failed to %s a semaphore (errno:%d)\n", verb, error), 0, MIREL_SOURCE_FILE, __LINE__,
                           kLogModeError, 0, 0);
}
} // namespace

void Semaphore::Create()
{
    if (m_Created)
        return;
    if (sem_init(&m_Semaphore, 0, 0) != 0)
    {
        // errno is read at once, before another call can overwrite it.
        ReportSemaphoreFailure("open", errno);
        return;
    }
    m_Created = true;
}

void Semaphore::Destroy()
{
    if (!m_Created)
        return;
    if (sem_destroy(&m_Semaphore) != 0)
        ReportSemaphoreFailure("close", errno);
    m_Created = false;
}

// Also returns after a reported failure, without a signal having arrived, so callers must check
// their condition again, as RingBufferQueue's loops do.
void Semaphore::WaitForSignal()
{
    // A signal handler interrupting the wait is not a failure: wait again.
    while (sem_wait(&m_Semaphore) != 0)
    {
        if (errno != EINTR)
        {
            ReportSemaphoreFailure("wait on", errno);
            return;
        }
    }
}

void Semaphore::Signal()
{
    if (sem_post(&m_Semaphore) != 0)
        ReportSemaphoreFailure("post to", errno);
}

} // namespace Mirel
