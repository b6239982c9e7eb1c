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
    CoroutineCallback* callback = m_Callback;
    m_Callback = nullptr;
    if (Object* object = Object::LookupInstanceID(m_ObjectID))
        callback(object, m_UserData);
    if (m_Cleanup)
        m_Cleanup(m_UserData);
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
    m_Callback = nullptr;
    if (m_Cleanup)
        m_Cleanup(m_UserData);
}

} // namespace Mirel
