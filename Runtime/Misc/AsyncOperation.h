#pragma once

// An operation scripts can poll or wait on: reference counted (the caller
// and the queue each hold one), with an optional completion callback for the
// coroutine that waits on it.

#include "Runtime/Threads/Mutex.h"

namespace Mirel
{

class Object;

class AsyncOperation
{
public:
    typedef void CoroutineCallback(Object* object, void* userData);
    typedef void CoroutineCleanup(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int) {}

    void Retain();
    // The release that brings the count to 0 deletes the operation.
    void Release();
    int GetReferenceCount();

    // The object is held by instance ID, so a destroyed owner is noticed.
    void SetCoroutineCallback(CoroutineCallback* callback, Object* object, void* userData, CoroutineCleanup* cleanup);
    // A coroutine already yields this operation.
    bool HasCoroutineCallback() const { return m_Callback != nullptr; }
    // Forgets the callback without running its cleanup: for the waiter that
    // is itself going away.
    void ClearCoroutineCallback();
    // Calls the callback when its object still exists, then the cleanup.
    void InvokeCoroutine();
    // The cleanup without the callback.
    void CleanupCoroutine();

protected:
    virtual ~AsyncOperation() = default;

private:
    int m_ReferenceCount = 1;
    Mutex m_CountMutex;
    CoroutineCallback* m_Callback = nullptr;
    CoroutineCleanup* m_Cleanup = nullptr;
    void* m_UserData = nullptr;
    int m_ObjectID = 0;
};

} // namespace Mirel
