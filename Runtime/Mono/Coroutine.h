#pragma once

// One running coroutine of a script component: the enumerator a script
// method returned, stepped by the engine and resumed at the frame point that
// the value it yielded asks for.

#include "Runtime/Utilities/ListNode.h"

#include <cstdint>

struct _MonoMethod;
struct _MonoObject;

namespace Mirel
{

class AsyncOperation;
class MonoBehaviour;
class Object;

struct Coroutine
{
    Coroutine();
    ~Coroutine();

    _MonoObject* m_CoroutineEnumerator;
    uint32_t m_CoroutineEnumeratorGCHandle;
    _MonoMethod* m_MoveNext;
    _MonoMethod* m_Current;
    void* m_MoveNextCode;
    void* m_CurrentCode;
    // Null once the coroutine is stopped.
    MonoBehaviour* m_Behaviour;
    // The starter's reference, one per scheduled continuation and one for a
    // step in progress.
    int m_RefCount;
    // A managed Coroutine object points here and frees the record.
    int m_IsReferencedByMono;
    bool m_DoneRunning;
    // The coroutine waiting for this one to end, and the one this waits for.
    Coroutine* m_ContinueWhenFinished;
    Coroutine* m_WaitingFor;
    // The load operation this coroutine waits for; one reference is held.
    AsyncOperation* m_AsyncOperation;
    ListNode<Coroutine> m_CoroutineListNode;

    // One step: MoveNext, then schedule by what it yielded.
    static void Run(Coroutine* coroutine);
    // The continuation's callback: runs the step when the record still
    // belongs to that component.
    static void ContinueCoroutine(Object* owner, void* userData);
    // The continuation's clean-up: drops one reference; the last frees the
    // record unless a managed object points to it.
    static void CleanupCoroutine(void* userData);
    static void Release(Coroutine* coroutine) { CleanupCoroutine(coroutine); }
    // The managed Coroutine object's finalizer.
    static void ReleaseFromManaged(Coroutine* coroutine);

    static bool InvokeMoveNext(_MonoMethod* moveNext, void* code, _MonoObject* enumerator, _MonoObject** exception);
};

} // namespace Mirel
