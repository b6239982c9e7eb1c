/*
 * Counts references under a mutex and keeps the callback, object ID, user data and cleanup of one
 * waiting coroutine as a set. The set leaves the operation through InvokeCoroutine, which calls
 * back and then cleans up, through CleanupCoroutine, which only cleans up, or through
 * ClearCoroutineCallback, which does neither. The mutex guards the count alone, not the callback
 * fields.
 */
#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"

namespace Mirel
{

void AsyncOperation::Retain()
{
    MutexLock lock(m_CountMutex);
    ++m_ReferenceCount;
}

void AsyncOperation::Release()
{
    bool last;
    {
        MutexLock lock(m_CountMutex);
        // The result goes into a local so that the delete comes after the lock is gone: the mutex
        // is a member and would otherwise be destroyed while held.
        last = --m_ReferenceCount == 0;
    }
    if (last)
        delete this;
}

int AsyncOperation::GetReferenceCount()
{
    MutexLock lock(m_CountMutex);
    return m_ReferenceCount;
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback* callback, Object* object, void* userData,
                                          CoroutineCleanup* cleanup)
{
    m_Callback = callback;
    m_ObjectID = object ? object->GetInstanceID() : 0;
    m_UserData = userData;
    m_Cleanup = cleanup;
}

void AsyncOperation::InvokeCoroutine()
{
    if (!m_Callback)
        return;
    // Taken out first: the callback may yield this operation again and store
    // a new waiter, whose cleanup must not run here.
    CoroutineCallback* callback = m_Callback;
    CoroutineCleanup* cleanup = m_Cleanup;
    void* userData = m_UserData;
    const int objectID = m_ObjectID;
    ClearCoroutineCallback();
    if (Object* object = Object::LookupInstanceID(objectID))
        callback(object, userData);
    if (cleanup)
        cleanup(userData);
}

void AsyncOperation::ClearCoroutineCallback()
{
    m_Callback = nullptr;
    m_Cleanup = nullptr;
    m_UserData = nullptr;
    m_ObjectID = 0;
}

void AsyncOperation::CleanupCoroutine()
{
    if (!m_Callback)
        return;
    CoroutineCleanup* cleanup = m_Cleanup;
    void* userData = m_UserData;
    ClearCoroutineCallback();
    if (cleanup)
        cleanup(userData);
}

} // namespace Mirel
