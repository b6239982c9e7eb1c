/*
 * Runs managed enumerators as coroutines: each step calls MoveNext, looks at the yielded value and
 * arranges what resumes the coroutine. m_RefCount holds one reference for the starter, each step
 * in progress and each pending continuation or wait. When CleanupCoroutine drops the last one, the
 * coroutine is done, and its record is deleted unless a managed object still refers to it. The
 * component starts records, lists them in m_ActiveCoroutines and stops them. Releases from other
 * threads are queued until the next step or start.
 */
#include "Runtime/Mono/Coroutine.h"

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingState.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/WebStream/WWW.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace Mirel
{

namespace
{

// Continuations after a plain yield: the next frame, after Update.
constexpr int kNextFrameMode = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;

void ProcessPendingReleases()
{
    ScriptingState& state = *gScriptingState;
    // Keeps the usual case, an empty queue, free of the mutex.
    if (!state.hasPendingReleases.load(std::memory_order_acquire))
        return;
    std::vector<Coroutine*> pending;
    {
        MutexLock lock(state.pendingReleasesMutex);
        if (state.pendingReleases.empty())
            return;
        // The flag is cleared under the same lock as the swap; otherwise a release queued in
        // between would lose its flag and wait for the next one. The records are then released
        // outside the lock.
        pending.swap(state.pendingReleases);
        state.hasPendingReleases.store(false, std::memory_order_release);
    }
    for (Coroutine* coroutine : pending)
        Coroutine::ReleaseFromManaged(coroutine);
}

bool IsOfClass(MonoClass* valueClass, MonoClass* klass)
{
    return klass && mono_class_is_subclass_of(valueClass, klass, false);
}

// The native record of a yielded native-handle object of the class (or a
// class derived from it); null for other values and for an empty handle.
template <class T>
T* NativeHandleOf(MonoObject* value, MonoClass* valueClass, MonoClass* klass)
{
    return IsOfClass(valueClass, klass) ? ReadFirstField<T*>(value, klass) : nullptr;
}

int OwnerInstanceID(const Coroutine* coroutine)
{
    return coroutine->m_Behaviour ? coroutine->m_Behaviour->GetInstanceID() : 0;
}

void ScheduleContinuation(Coroutine* coroutine, float delay, int mode)
{
    // This reference belongs to the delayed call; CleanupCoroutine, passed along with it, drops
    // it.
    ++coroutine->m_RefCount;
    CallDelayed(Coroutine::ContinueCoroutine, PPtr<Object>(coroutine->m_Behaviour), delay, coroutine, 0.0f,
                Coroutine::CleanupCoroutine, mode);
}

// The operation's completion resumes the coroutine; one that is done
// already, or that another coroutine waits for, resumes it next frame.
void WaitForAsyncOperation(Coroutine* coroutine, AsyncOperation* operation)
{
    if (operation->IsDone())
    {
        ScheduleContinuation(coroutine, 0.0f, kNextFrameMode);
        return;
    }
    if (operation->HasCoroutineCallback())
    {
        ErrorString("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                    "operation can only be yielded once.");
        ScheduleContinuation(coroutine, 0.0f, kNextFrameMode);
        return;
    }
    // Held by the operation's callback. StopAllCoroutines drops it itself when the callback is
    // still set.
    ++coroutine->m_RefCount;
    operation->SetCoroutineCallback(Coroutine::ContinueCoroutine, coroutine->m_Behaviour, coroutine,
                                    Coroutine::CleanupCoroutine);
    // An operation waited for earlier has completed (that is how this step
    // came to run): the record holds one operation at a time.
    operation->Retain();
    if (coroutine->m_AsyncOperation)
        coroutine->m_AsyncOperation->Release();
    coroutine->m_AsyncOperation = operation;
}

} // namespace

Coroutine::Coroutine()
    : m_CoroutineEnumerator(nullptr)
    , m_CoroutineEnumeratorGCHandle(0)
    , m_MoveNext(nullptr)
    , m_Current(nullptr)
    , m_MoveNextCode(nullptr)
    , m_CurrentCode(nullptr)
    , m_Behaviour(nullptr)
    , m_RefCount(0)
    , m_IsReferencedByMono(0)
    , m_DoneRunning(false)
    , m_ContinueWhenFinished(nullptr)
    , m_WaitingFor(nullptr)
    , m_AsyncOperation(nullptr)
    , m_CoroutineListNode(this)
{
}

Coroutine::~Coroutine()
{
    if (m_CoroutineEnumeratorGCHandle)
        mono_gchandle_free(m_CoroutineEnumeratorGCHandle);
}

bool Coroutine::InvokeMoveNext(MonoMethod* moveNext, void* code, MonoObject* enumerator, MonoObject** exception)
{
    if (code)
    {
        typedef MonoBoolean (*MoveNextCode)(MonoObject*, MonoObject**);
        return reinterpret_cast<MoveNextCode>(code)(enumerator, exception) != 0;
    }
    MonoObject* result = mono_runtime_invoke(moveNext, enumerator, nullptr, exception);
    // An exception leaves no usable result to unbox. The direct call above returns its value even
    // then, so Run looks at the exception before it looks at the result.
    return result && !*exception && *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;
}

void Coroutine::Run(Coroutine* coroutine)
{
    ProcessPendingReleases();
    // Keeps the record alive while managed code runs, since the step may stop its own coroutine
    // and so drop the other references.
    ++coroutine->m_RefCount;
    MonoObject* exception = nullptr;
    StackOverflowWatch watch;
    const bool moreSteps =
        InvokeMoveNext(coroutine->m_MoveNext, coroutine->m_MoveNextCode, coroutine->m_CoroutineEnumerator, &exception);
    const bool overflowed = watch.Overflowed();
    // Read before the clean-up, which deletes the record if this was the last reference and no
    // managed object holds it. A first step normally sees 2, the starter's and this one; 1 means
    // the coroutine was stopped during the step, and it must not be touched again.
    const int noted = coroutine->m_RefCount;
    CleanupCoroutine(coroutine);
    if (noted == 1)
        return;

    if (overflowed)
    {
        // The step ends here, as after an exception.
        if (coroutine->m_Behaviour)
            coroutine->m_Behaviour->DisableAfterStackOverflow(coroutine->m_MoveNext);
        return;
    }
    if (exception)
    {
        LogManagedException(exception, OwnerInstanceID(coroutine));
        return;
    }

    if (!moreSteps)
    {
        // The waiter resumes at once, inside this call. Both links are cleared first, so that the
        // clean-up of this coroutine does not drop the waiter's reference a second time; that
        // reference is dropped here after the waiter's step.
        if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
        {
            waiter->m_WaitingFor = nullptr;
            coroutine->m_ContinueWhenFinished = nullptr;
            if (waiter->m_Behaviour)
                Run(waiter);
            CleanupCoroutine(waiter);
        }
        return;
    }

    // StopAllCoroutines clears m_Behaviour, so a coroutine stopped during its own step schedules
    // nothing more.
    if (!coroutine->m_Behaviour)
        return;

    MonoObject* current =
        InvokeMethodFast(coroutine->m_Current, coroutine->m_CurrentCode, coroutine->m_CoroutineEnumerator, &exception);
    if (exception)
    {
        LogManagedException(exception, OwnerInstanceID(coroutine));
        return;
    }

    MonoManager* manager = GetMonoManagerIfExists();
    if (!current || !manager)
    {
        ScheduleContinuation(coroutine, 0.0f, kNextFrameMode);
        return;
    }
    const EngineManagedClassTable& common = manager->GetCommonClasses();
    MonoClass* valueClass = mono_object_get_class(current);

    // The subclass test lets classes derived from these wait in the same way. A wait of zero
    // seconds equals a plain yield, as the mode is the same. An empty native handle matches no
    // branch and falls through to the next frame.
    if (IsOfClass(valueClass, common.waitForSeconds))
    {
        ScheduleContinuation(coroutine, ReadFirstField<float>(current, common.waitForSeconds), kNextFrameMode);
    }
    else if (IsOfClass(valueClass, common.waitForFixedUpdate))
    {
        ScheduleContinuation(coroutine, 0.0f, DelayedCallManager::kRunFixedFrameRate);
    }
    else if (IsOfClass(valueClass, common.waitForEndOfFrame))
    {
        ScheduleContinuation(coroutine, 0.0f, DelayedCallManager::kEndOfFrame);
    }
    else if (Coroutine* awaited = NativeHandleOf<Coroutine>(current, valueClass, common.coroutine))
    {
        // There is nothing to wait for, so the next step runs right away, nested in this one.
        if (awaited->m_DoneRunning)
        {
            ContinueCoroutine(coroutine->m_Behaviour, coroutine);
        }
        else if (awaited->m_ContinueWhenFinished)
        {
            // No reference is taken and nothing is scheduled, so this coroutine does not resume:
            // it ends once the references still held are dropped.
            ReportLogMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine "
                             "can wait for another coroutine!",
                             0, MIREL_SOURCE_FILE, __LINE__, kLogModeInfo, OwnerInstanceID(coroutine), 0);
        }
        else
        {
            // The two links are set and cleared together, and the reference stands for the wait.
            // It is dropped when the awaited coroutine ends or when this one is stopped.
            awaited->m_ContinueWhenFinished = coroutine;
            coroutine->m_WaitingFor = awaited;
            ++coroutine->m_RefCount;
        }
    }
    else if (AsyncOperation* operation = NativeHandleOf<AsyncOperation>(current, valueClass, common.asyncOperation))
    {
        WaitForAsyncOperation(coroutine, operation);
    }
    else if (WWW* download = NativeHandleOf<WWW>(current, valueClass, common.www))
    {
        // Checked every frame; the coroutine resumes the frame it is done.
        ++coroutine->m_RefCount;
        WWW::CallWhenDone(download, Coroutine::ContinueCoroutine, coroutine->m_Behaviour, coroutine,
                          Coroutine::CleanupCoroutine);
    }
    else
    {
        // Anything else: the next frame.
        ScheduleContinuation(coroutine, 0.0f, kNextFrameMode);
    }
}

void Coroutine::ContinueCoroutine(Object* owner, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // A stopped coroutine has no behaviour and fails this test. The reference is not dropped here,
    // as that is left to the clean-up registered with the continuation.
    if (coroutine->m_Behaviour != owner || !owner)
    {
        ErrorString("Coroutine continue failure");
        return;
    }
    Run(coroutine);
}

void Coroutine::CleanupCoroutine(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->m_RefCount > 0)
        return;
    // Set before anything is freed, as a record that a managed object keeps can still be yielded,
    // and Run then reads this flag.
    coroutine->m_DoneRunning = true;
    // A waiter still linked here was not resumed, for example because this coroutine threw. It
    // only loses the reference for its wait and, with no other left, ends without another step.
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        coroutine->m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        CleanupCoroutine(waiter);
    }
    if (coroutine->m_WaitingFor)
    {
        coroutine->m_WaitingFor->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->m_CoroutineListNode.RemoveFromList();
    // The callback is taken off before the release, because the operation may outlive this record
    // and would otherwise call back into it.
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        coroutine->m_AsyncOperation = nullptr;
        operation->ClearCoroutineCallback();
        operation->Release();
    }
    if (coroutine->m_CoroutineEnumeratorGCHandle)
    {
        mono_gchandle_free(coroutine->m_CoroutineEnumeratorGCHandle);
        coroutine->m_CoroutineEnumeratorGCHandle = 0;
        coroutine->m_CoroutineEnumerator = nullptr;
    }
    // If a managed object still refers to the record, ReleaseFromManaged deletes it later.
    if (!coroutine->m_IsReferencedByMono)
        delete coroutine;
}

void Coroutine::ReleaseFromManaged(Coroutine* coroutine)
{
    if (!coroutine)
        return;
    if (!CurrentThreadIsMainThread())
    {
        // A finalizer that runs once the layer is gone finds no main thread
        // left to free the record: it stays, as it would in the queue.
        ScriptingState* state = gScriptingState.TryGet();
        if (state == nullptr)
            return;
        MutexLock lock(state->pendingReleasesMutex);
        state->pendingReleases.push_back(coroutine);
        state->hasPendingReleases.store(true, std::memory_order_release);
        return;
    }
    if (!coroutine->m_IsReferencedByMono)
        return;
    // Still running: only the managed claim is given up, and CleanupCoroutine deletes the record
    // when the count reaches zero. With a count of zero the coroutine is over, and this was the
    // last claim.
    if (coroutine->m_RefCount != 0)
    {
        coroutine->m_IsReferencedByMono = 0;
        return;
    }
    if (coroutine->m_CoroutineListNode.IsInList())
        ErrorString("coroutine->m_Node.is_attached()");
    coroutine->m_CoroutineListNode.RemoveFromList();
    delete coroutine;
}

// --- starting and stopping, on the component ---

Coroutine* MonoBehaviour::StartCoroutineRecord(MonoObject* enumerator, const std::string& missingMessage, int logMode)
{
    ProcessPendingReleases();
    MonoClass* klass = enumerator ? mono_object_get_class(enumerator) : nullptr;
    MonoMethod* moveNext = klass ? FindMethodInHierarchy(klass, "MoveNext", false) : nullptr;
    MonoMethod* current = klass ? FindMethodByNameSuffix(klass, "get_Current") : nullptr;
    if (!moveNext || !current)
    {
        ReportLogMessageString(missingMessage, 0, MIREL_SOURCE_FILE, __LINE__, logMode, GetInstanceID(), 0);
        return nullptr;
    }
    Coroutine* coroutine = new Coroutine();
    // The caller owns this reference and must release it. It keeps the returned record valid even
    // if the first step was also the last: the count is then back at 1, while a coroutine that
    // waits for something has 2.
    coroutine->m_RefCount = 1;
    coroutine->m_CoroutineEnumerator = enumerator;
    // Pinned, because the record keeps a raw pointer to the enumerator, which the collector would
    // neither see nor update.
    coroutine->m_CoroutineEnumeratorGCHandle = mono_gchandle_new(enumerator, true);
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_MoveNextCode = GetAOTMethodPointer(moveNext);
    coroutine->m_CurrentCode = GetAOTMethodPointer(current);
    coroutine->m_Behaviour = this;
    m_ActiveCoroutines.PushBack(coroutine->m_CoroutineListNode);
    // The first step runs before the start call returns.
    Coroutine::Run(m_ActiveCoroutines.back().GetData());
    return coroutine;
}

Coroutine* MonoBehaviour::CreateCoroutine(MonoObject* returned, MonoMethod* method)
{
    if (!MethodReturnsEnumerator(method))
        return nullptr;
    Coroutine* coroutine = StartCoroutineRecord(
        returned, Format("Coroutine '%s' couldn't be started!", mono_method_get_name(method)), kLogModeInfo);
    if (!coroutine)
        return nullptr;
    // Read before the release, which may free the record. A coroutine that ended in its first step
    // gives null, so no pointer to a deleted record gets out.
    const int noted = coroutine->m_RefCount;
    Coroutine::Release(coroutine);
    return noted > 1 ? coroutine : nullptr;
}

Coroutine* MonoBehaviour::StartCoroutineByName(const char* name, MonoObject* argument)
{
    if (!IsActive())
    {
        MIREL_LOG_REPORT(
            Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName()),
            kLogModeError, GetInstanceID());
        return nullptr;
    }
    MonoMethod* method = FindMethodByName(name);
    if (!method)
    {
        MIREL_LOG_REPORT(Format("Coroutine '%s' couldn't be started!", name), kLogModeError, GetInstanceID());
        return nullptr;
    }
    return InvokeMethodOrCoroutineChecked(method, nullptr, argument);
}

MonoObject* MonoBehaviour::WrapCoroutine(Coroutine* coroutine)
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* klass = manager ? manager->GetCommonClasses().coroutine : nullptr;
    MonoObject* object = klass ? CreateManagedObject(klass) : nullptr;
    if (!object)
        return nullptr;
    // Run reads the pointer back from this field when a script yields the object.
    WriteFirstField(object, klass, coroutine);
    return object;
}

MonoObject* MonoBehaviour::StartCoroutineManaged(const char* name, MonoObject* argument)
{
    Coroutine* coroutine = StartCoroutineByName(name, argument);
    if (!coroutine)
        return nullptr;
    // From here the record outlives its last step, until ReleaseFromManaged gives up the claim.
    coroutine->m_IsReferencedByMono = 1;
    return WrapCoroutine(coroutine);
}

MonoObject* MonoBehaviour::StartCoroutineFromEnumerator(MonoObject* enumerator)
{
    if (!IsActive())
    {
        MIREL_LOG_REPORT(
            Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()),
            kLogModeError, GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = StartCoroutineRecord(enumerator, "Coroutine couldn't be started!", kLogModeInfo);
    if (!coroutine)
        return nullptr;
    // Finished in its first step: the record is released without the managed flag, so that it can
    // be deleted, and the script gets null.
    if (coroutine->m_RefCount <= 1)
    {
        Coroutine::Release(coroutine);
        return nullptr;
    }
    Coroutine::Release(coroutine);
    coroutine->m_IsReferencedByMono = 1;
    return WrapCoroutine(coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.empty())
        return;
    // Cancelling runs each continuation's clean-up, which drops its reference.
    if (DelayedCallManager* manager = GetDelayedCallManager())
    {
        // Cancelled before the loop, so the coroutines left in the list are those that wait for
        // another coroutine or an operation, or are inside a step.
        manager->CancelCallDelayed(PPtr<Object>(this), Coroutine::ContinueCoroutine, nullptr, nullptr);
        manager->CancelCallDelayed(PPtr<Object>(this), WWW::CallWhenDonePoll, nullptr, nullptr);
    }
    while (!m_ActiveCoroutines.empty())
    {
        // Taken from the front each time, since releasing one coroutine can take others off the
        // list as well. It is unlinked first, so the loop also ends for a record that stays alive.
        Coroutine* coroutine = m_ActiveCoroutines.front().GetData();
        coroutine->m_CoroutineListNode.RemoveFromList();
        coroutine->m_Behaviour = nullptr;
        if (Coroutine* awaited = coroutine->m_WaitingFor)
        {
            // Unlinked before the release, so that the awaited coroutine does not resume or clean
            // up this one when it ends.
            awaited->m_ContinueWhenFinished = nullptr;
            coroutine->m_WaitingFor = nullptr;
            Coroutine::Release(coroutine);
        }
        else if (coroutine->m_AsyncOperation && coroutine->m_AsyncOperation->HasCoroutineCallback())
        {
            // The operation's callback held this reference.
            Coroutine::Release(coroutine);
        }
    }
}

} // namespace Mirel
