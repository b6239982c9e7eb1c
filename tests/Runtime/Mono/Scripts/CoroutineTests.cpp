// Coroutines: where each kind of yield resumes in the frame, waiting for
// other coroutines, stopping, and failures.

#include "ScriptTestSupport.h"

#include "Runtime/ExportGenerated/MirelEngineAsyncOperation.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoUtility.h"

namespace MirelTest
{
namespace
{

// Checks at which point of a frame coroutines resume by comparing the events that scripts record
// with exact lists. The fixture puts a Waiter script on a game object, and Start runs one of its
// coroutines by name up to the first yield. Drain hands over and empties the recorded events,
// while Frames runs whole frames and returns theirs, with a "frame N" marker for each and a prefix
// such as "afterupdate:" for the point reached. Events left undrained would show up in the next
// comparison, so tests drain after starting. A second fixture adds an asynchronous operation that
// the test completes by hand, outside any frame.
class CoroutineTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_GameObject = NewGameObject("W");
        m_Waiter = AddScript(*m_GameObject, Script("Waiter"));
        // Discards what the script recorded while it was being added, so each test starts from an
        // empty list.
        Drain();
    }

    // The first step runs inside this call. The result is null when the start is refused and also
    // when the coroutine ends in that first step.
    Coroutine* Start(const char* name, MonoObject* argument = nullptr)
    {
        return m_Waiter->StartCoroutineByName(name, argument);
    }

    GameObject* m_GameObject = nullptr;
    MonoBehaviour* m_Waiter = nullptr;
};

// An operation the test completes by hand, as the preload manager does when
// a load ends: mark it done, then run the waiting coroutine's callback.
class ManualOperation : public AsyncOperation
{
public:
    bool IsDone() override { return m_Done; }
    float GetProgress() override { return m_Done ? 1.0f : 0.0f; }
    void Complete()
    {
        // Set before the callback, because the waiting coroutine resumes inside InvokeCoroutine
        // and must find the operation already done.
        m_Done = true;
        InvokeCoroutine();
    }
    // Open to the tests, which set it to get a finished operation without running the callback, or
    // clear it to use the operation again.
    bool m_Done = false;
};

// A managed AsyncOperation over a manual operation, in the script's static
// field that the operation coroutines yield.
class OperationCoroutineTest : public CoroutineTest
{
protected:
    void SetUp() override
    {
        CoroutineTest::SetUp();
        m_Operation = new ManualOperation();
        // The managed object takes its own reference, so the count is now 2: one for the test and
        // one for the managed side.
        m_Managed = CreateManagedAsyncOperation(m_Operation);
        ASSERT_NE(nullptr, m_Managed);
        // Besides giving the script something to yield, the static field keeps the managed object
        // reachable; the collector does not trace the pointer held in this native fixture.
        SetStaticOperation(m_Managed);
    }
    void TearDown() override
    {
        // The static outlives the test, so it is cleared before the operation behind the object is
        // let go.
        SetStaticOperation(nullptr);
        // Drops the managed object's reference; the Release after it drops the test's own. A test
        // may already have made this call, and repeating it changes nothing.
        AsyncOperation_CUSTOM_InternalDestroy(m_Managed);
        m_Operation->Release();
        CoroutineTest::TearDown();
    }
    void SetStaticOperation(MonoObject* value)
    {
        MonoClass* waiter = ScriptClass("Behaviours", "Waiter");
        MonoClassField* field = mono_class_get_field_from_name(waiter, "s_Operation");
        // For a reference field Mono takes the object pointer itself, not the address of a
        // variable holding it as for the float s_Seconds.
        mono_field_static_set_value(mono_class_vtable(GetManagedDomain(), waiter), field, value);
    }

    ManualOperation* m_Operation = nullptr;
    MonoObject* m_Managed = nullptr;
};

std::string Join(const Events& events)
{
    std::string text;
    for (const std::string& event : events)
        text += event + "\n";
    return text;
}

TEST_F(CoroutineTest, YieldNullResumesOncePerFrameAfterUpdate)
{
    EXPECT_NE(nullptr, Start("YieldNull")) << "a coroutine that yields is returned";
    EXPECT_EQ(Events({"null:0"}), Drain()) << "the first step runs at once";
    // The coroutine ends in its second resumption, so frame 3 has only its marker.
    const Events frames = Frames(3);
    EXPECT_EQ(Events({"frame 1", "afterupdate:null:1", "frame 2", "afterupdate:null:2", "frame 3"}), frames)
        << Join(frames);
    EXPECT_TRUE(m_Waiter->GetCoroutines().empty()) << "a finished coroutine leaves its component's list";
}

TEST_F(CoroutineTest, YieldedValuesPickTheirFramePoints)
{
    // Started in the order Fixed, EndOfFrame, Unknown but expected back as fixed, unknown, eof:
    // the frame point decides the order, not the start. A yielded value the engine has no rule for
    // resumes after Update, as null does.
    Start("Fixed");
    Start("EndOfFrame");
    Start("Unknown");
    Drain();
    const Events frames = Frames(2);
    EXPECT_EQ(Events({"frame 1", "afterfixed:fixed:end", "afterupdate:unknown:end", "endofframe:eof:end", "frame 2"}),
              frames)
        << "after the fixed step's physics, after Update, after rendering\n"
        << Join(frames);
}

TEST_F(CoroutineTest, WaitForEndOfFrameResumesAfterRendering)
{
    Frames(1);
    // Only part of a frame is run by hand here, so the resumption carries no "endofframe:" prefix
    // as it does under Frames.
    m_Time->Update();
    Start("EndOfFrame");
    EXPECT_EQ(Events({"eof:begin"}), Drain());
    CallDelayedEndOfFrame();
    EXPECT_EQ(Events({"eof:end"}), Drain()) << "resumed by the end-of-frame pass of this frame";
}

TEST_F(CoroutineTest, WaitForSecondsUsesGameTime)
{
    Frames(2); // the first frame does not move time, the second takes the default step
    Start("Seconds");
    Drain();
    const double started = m_Time->GetCurTime();
    // Four steps of 0.25 add up to exactly 1.0, so the wait ends in frame 6, the first whose time
    // has reached the start plus one second; reaching it exactly is enough.
    Events frames = Frames(4, 0.25);
    EXPECT_DOUBLE_EQ(started + 1.0, m_Time->GetCurTime());
    EXPECT_EQ(Events({"frame 3", "frame 4", "frame 5", "frame 6", "afterupdate:seconds:end"}), frames)
        << "one second of game time after the start\n"
        << Join(frames);
}

TEST_F(CoroutineTest, ZeroOrNegativeSecondsResumeNextFrame)
{
    MonoClass* waiter = ScriptClass("Behaviours", "Waiter");
    MonoClassField* field = mono_class_get_field_from_name(waiter, "s_Seconds");
    MonoVTable* vtable = mono_class_vtable(GetManagedDomain(), waiter);
    float original = 0.0f;
    mono_field_static_get_value(vtable, field, &original);
    for (float seconds : {0.0f, -5.0f})
    {
        SCOPED_TRACE(seconds);
        mono_field_static_set_value(vtable, field, &seconds);
        Start("Seconds");
        Drain();
        // Worked out before Frames moves the counter on: the first pass expects frame 1 and the
        // second frame 2.
        const std::string frame = "frame " + std::to_string(m_FrameNumber + 1);
        EXPECT_EQ(Events({frame, "afterupdate:seconds:end"}), Frames(1)) << "like yielding null";
    }
    // The static outlives the test: the other tests wait the script's own
    // second.
    mono_field_static_set_value(vtable, field, &original);
}

TEST_F(CoroutineTest, FinishingInTheFirstStepGivesNoCoroutine)
{
    // The event shows that the body did run; null here means there was nothing left to schedule,
    // not that the start was refused.
    EXPECT_EQ(nullptr, Start("FinishAtOnce"));
    EXPECT_EQ(Events({"once"}), Drain());
    EXPECT_TRUE(m_Waiter->GetCoroutines().empty());
}

TEST_F(CoroutineTest, ANullEnumeratorRaisesWithAnEmptyMessage)
{
    EXPECT_TRUE(m_Waiter->CallMethodByName("StartsNullEnumerator"));
    EXPECT_EQ(Events({"null-reference:''"}), Drain());
}

TEST_F(CoroutineTest, EnumeratorsTheEngineCannotStepAreRefused)
{
    ScriptLogCapture log;
    EXPECT_TRUE(m_Waiter->CallMethodByName("StartsExplicitEnumerator"));
    EXPECT_EQ(Events({"explicit-is-null:True"}), Drain()) << "MoveNext is looked up by its plain name";
    EXPECT_EQ(1, log.Count("Coroutine couldn't be started!"));

    EXPECT_TRUE(m_Waiter->CallMethodByName("StartsThrowingCurrent"));
    // MoveNext has already run when reading Current throws, so its event is recorded although the
    // script gets null back.
    EXPECT_EQ(Events({"throwing:movenext", "throwing-is-null:True"}), Drain());
    EXPECT_TRUE(log.Contains("current failed on purpose")) << "a throwing Current is logged";
    EXPECT_EQ(Events({"frame 1"}), Frames(1)) << "and ends the coroutine";
    EXPECT_TRUE(m_Waiter->GetCoroutines().empty());

    m_GameObject->Deactivate();
    EXPECT_TRUE(m_Waiter->CallMethodByName("StartsFromEnumerator"));
    EXPECT_EQ(Events({"auto-is-null:True"}), Drain());
    // Starting from an enumerator gives a message without a coroutine name; starting by name on an
    // inactive object puts the name in it.
    EXPECT_EQ(1, log.Count("Coroutine couldn't be started because the the game object 'W' is inactive!"));
}

TEST_F(CoroutineTest, AManagedHandleKeepsTheRecordUntilItIsFinalized)
{
    Coroutine* running = Start("YieldNull");
    ASSERT_NE(nullptr, running);
    // Setting the flag by hand plays the part of a managed handle to the record. While it is set,
    // the record must survive even if its coroutine ends.
    running->m_IsReferencedByMono = 1;
    // First order of events: the handle goes while the coroutine still runs. Only the flag is
    // cleared, and the coroutine stays scheduled.
    Coroutine::ReleaseFromManaged(running);
    EXPECT_EQ(0, running->m_IsReferencedByMono) << "a running coroutine is left to its last release";
    Drain();
    EXPECT_EQ(Events({"frame 1", "afterupdate:null:1", "frame 2", "afterupdate:null:2"}), Frames(2))
        << "finalizing the handle does not stop the coroutine";

    Coroutine* finished = Start("YieldNull");
    ASSERT_NE(nullptr, finished);
    finished->m_IsReferencedByMono = 1;
    // Second order of events: the coroutine ends in the second of these frames while the handle
    // still exists, so the record can be read afterwards.
    Frames(3);
    EXPECT_TRUE(finished->m_DoneRunning) << "the record outlives its coroutine while the handle exists";
    EXPECT_TRUE(m_Waiter->GetCoroutines().empty());
    ScriptLogCapture log;
    // With the coroutine finished and the handle released nothing holds the record any more, so
    // the pointer is not used after this call.
    Coroutine::ReleaseFromManaged(finished);
    EXPECT_TRUE(log.Entries().empty()) << "a finished record is no longer in a list";
}

TEST_F(CoroutineTest, ArgumentsReachTheCoroutine)
{
    int value = 7;
    // The argument has to be a managed object, so the int is boxed first.
    Start("WithArgument", Box("BoxInt", &value));
    EXPECT_EQ(Events({"arg:7"}), Drain());
    EXPECT_EQ(Events({"frame 1", "afterupdate:arg:end"}), Frames(1));
}

TEST_F(CoroutineTest, AnExceptionEndsTheCoroutineAndIsLogged)
{
    Start("Throws");
    Drain();
    // Capturing begins after the first step, so the single entry expected below comes from the
    // resumption in frame 1. A coroutine scheduled again would show up in frame 2.
    ScriptLogCapture log;
    EXPECT_EQ(Events({"frame 1", "frame 2"}), Frames(2)) << "the coroutine is not scheduled again";
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_NE(std::string::npos, log.Entries()[0].message.find("coroutine failed on purpose"));
    EXPECT_NE(std::string::npos, log.Entries()[0].stackTrace.find("Waiter")) << log.Entries()[0].stackTrace;
}

TEST_F(CoroutineTest, YieldingAnotherCoroutineResumesRightAfterItEnds)
{
    // Outer starts the inner coroutine and yields it. Both ends fall in frame 2, so waiting on a
    // coroutine costs no extra frame.
    Start("Outer");
    EXPECT_EQ(Events({"outer:begin", "inner:begin"}), Drain());
    const Events frames = Frames(3);
    EXPECT_EQ(Events({"frame 1", "afterupdate:inner:1", "frame 2", "afterupdate:inner:end", "afterupdate:outer:end",
                      "frame 3"}),
              frames)
        << "the waiting coroutine runs inside the awaited one's last step\n"
        << Join(frames);
}

TEST_F(CoroutineTest, OnlyOneCoroutineMayWaitForAnother)
{
    Start("FirstWaiter");
    ScriptLogCapture log;
    // Yields the coroutine that FirstWaiter is already waiting for. The error is logged during
    // this start, and the first waiter keeps its place.
    Start("SecondWaiter");
    EXPECT_EQ(1, log.Count("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine "
                           "can wait for another coroutine!"));
    const Events frames = Frames(3);
    EXPECT_EQ(Events({"frame 1", "frame 2", "afterupdate:shared:end", "afterupdate:first:resumed", "frame 3"}), frames)
        << "the second waiter is never resumed\n"
        << Join(frames);
}

TEST_F(CoroutineTest, YieldingAFinishedCoroutineResumesAtOnce)
{
    Start("WaitsForFinished");
    EXPECT_EQ(Events({"finished-is-null:True"}), Drain()) << "StartCoroutine of a coroutine that ends at once is null";
    const Events frames = Frames(3);
    // Both events lie in frame 2: yielding a coroutine that has already ended goes straight on,
    // without waiting a frame as null would.
    EXPECT_EQ(Events({"frame 1", "frame 2", "afterupdate:before-yield-finished", "afterupdate:after-yield-finished",
                      "frame 3"}),
              frames)
        << Join(frames);
}

TEST_F(CoroutineTest, StoppingAllFromInsideAStepEndsIt)
{
    Start("YieldNull");
    Start("StopsAll");
    EXPECT_EQ(Events({"null:0", "stops:begin"}), Drain());
    // A surviving YieldNull would have recorded null:1 in frame 1. Its absence shows that the stop
    // took effect in the first step of StopsAll, before any frame ran.
    EXPECT_EQ(Events({"frame 1", "frame 2"}), Frames(2)) << "every coroutine of the component stopped";
    EXPECT_TRUE(m_Waiter->GetCoroutines().empty());
}

TEST_F(CoroutineTest, DeactivationStopsCoroutinesExceptWithModeOne)
{
    Start("YieldNull");
    // The behaviour is deactivated and woken again without its game object changing state, so what
    // is left of the coroutine depends on the mode alone.
    m_Waiter->Deactivate(1);
    m_Waiter->AwakeObject(kActivateAwakeFromLoad);
    Drain();
    EXPECT_EQ(Events({"frame 1", "afterupdate:null:1"}), Frames(1)) << "mode 1 leaves the coroutines running";
    // Goes through the game object this time. The coroutine had one step left, so null:2 would
    // appear in frame 2 if it had survived.
    m_GameObject->Deactivate();
    m_GameObject->Activate();
    Drain();
    EXPECT_EQ(Events({"frame 2"}), Frames(1)) << "a normal deactivation stops them";
}

TEST_F(CoroutineTest, ADestroyedBehavioursCoroutineNeverResumes)
{
    Start("YieldNull");
    Start("Seconds");
    Drain();
    DestroyGameObject(m_GameObject);
    EXPECT_EQ(Events({"frame 1", "frame 2"}), Frames(2, 1.0));
    // Covers both kinds of wait, per frame and timed, whether or not the timed one had come due.
    EXPECT_EQ(0u, m_Calls->GetCallCount()) << "their continuations were cancelled";
}

TEST_F(CoroutineTest, StartingOnAnInactiveGameObjectIsRefused)
{
    m_GameObject->Deactivate();
    ScriptLogCapture log;
    EXPECT_EQ(nullptr, Start("YieldNull"));
    EXPECT_EQ(1, log.Count("Coroutine 'YieldNull' couldn't be started because the the game object 'W' is inactive!"));
    EXPECT_EQ(nullptr, Start("Missing"));
    // Active again, so that the missing method is the only reason left to refuse the next start,
    // which logs a different message.
    m_GameObject->Activate();
    EXPECT_EQ(nullptr, Start("NoSuchMethod"));
    EXPECT_EQ(1, log.Count("Coroutine 'NoSuchMethod' couldn't be started!"));
    EXPECT_TRUE(Drain().empty());
}

TEST_F(OperationCoroutineTest, YieldingAnOperationResumesWhenItCompletes)
{
    EXPECT_EQ(2, m_Operation->GetReferenceCount()) << "the test's reference and the managed object's";
    EXPECT_NE(nullptr, Start("WaitsForOperation"));
    EXPECT_EQ(Events({"op:begin"}), Drain());
    EXPECT_TRUE(m_Operation->HasCoroutineCallback());
    EXPECT_EQ(3, m_Operation->GetReferenceCount()) << "the waiting coroutine holds the operation";
    EXPECT_EQ(Events({"frame 1", "frame 2"}), Frames(2)) << "nothing resumes while the operation runs";

    // Called between frames, so op:end comes without a frame prefix. The coroutine then yields
    // again and is picked up after Update in frame 3.
    m_Operation->Complete();
    EXPECT_EQ(Events({"op:end"}), Drain()) << "resumed inside the completion, not a frame later";
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
    EXPECT_EQ(Events({"frame 3", "afterupdate:op:next"}), Frames(1)) << "and scheduled normally after it";
    EXPECT_TRUE(m_Waiter->GetCoroutines().empty());
    EXPECT_EQ(2, m_Operation->GetReferenceCount()) << "the finished coroutine let go of the operation";
}

TEST_F(OperationCoroutineTest, ADoneOperationResumesNextFrame)
{
    // Done before it is yielded: no callback is installed, and the wait is treated like yielding
    // null.
    m_Operation->m_Done = true;
    Start("WaitsForOperation");
    EXPECT_EQ(Events({"op:begin"}), Drain());
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
    EXPECT_EQ(Events({"frame 1", "afterupdate:op:end", "frame 2", "afterupdate:op:next"}), Frames(2));
}

TEST_F(OperationCoroutineTest, OnlyOneCoroutineMayYieldAnOperation)
{
    Start("WaitsForOperation");
    ScriptLogCapture log;
    // The operation has room for one callback, which the first coroutine holds. The second logs
    // the error and goes on as if it had yielded null.
    Start("AlsoWaitsForOperation");
    EXPECT_EQ(1, log.Count("This asynchronous operation is already being yielded from another coroutine. An "
                           "asynchronous operation can only be yielded once."));
    EXPECT_EQ(Events({"op:begin", "op2:begin"}), Drain());
    EXPECT_EQ(Events({"frame 1", "afterupdate:op2:end"}), Frames(1)) << "the second resumes next frame anyway";
    m_Operation->Complete();
    EXPECT_EQ(Events({"op:end"}), Drain()) << "the first still waits for the completion";
}

TEST_F(OperationCoroutineTest, StoppedCoroutinesLetGoOfTheOperation)
{
    // Stopping comes before destroying because the second pass still needs the component that it
    // then destroys.
    for (bool destroy : {false, true})
    {
        SCOPED_TRACE(destroy ? "game object destroyed" : "coroutines stopped");
        Start("WaitsForOperation");
        Drain();
        if (destroy)
            DestroyGameObject(m_GameObject);
        else
            m_Waiter->StopAllCoroutines();
        EXPECT_FALSE(m_Operation->HasCoroutineCallback()) << "the callback is withdrawn";
        EXPECT_EQ(2, m_Operation->GetReferenceCount());
        // Completing after the stop proves the withdrawal: a callback left behind would resume the
        // coroutine here and record op:end.
        m_Operation->Complete();
        // Without this the second pass would yield a finished operation, which installs no
        // callback, and would no longer test the withdrawal.
        m_Operation->m_Done = false;
        EXPECT_TRUE(Drain().empty()) << "a stopped coroutine never resumes";
    }
}

TEST_F(OperationCoroutineTest, TheManagedObjectReleasesItsReferenceOnce)
{
    AsyncOperation_CUSTOM_InternalDestroy(m_Managed);
    EXPECT_EQ(1, m_Operation->GetReferenceCount());
    // The count goes from 2 to 1 on the first call and stays there on this one. TearDown makes the
    // same call once more and relies on that, since the remaining reference is the test's.
    AsyncOperation_CUSTOM_InternalDestroy(m_Managed);
    EXPECT_EQ(1, m_Operation->GetReferenceCount()) << "the native pointer was cleared";
    EXPECT_NE(nullptr, Start("WaitsForOperation")) << "an object without an operation is waited on like null";
    EXPECT_EQ(Events({"op:begin"}), Drain());
    EXPECT_EQ(Events({"frame 1", "afterupdate:op:end"}), Frames(1));
}

} // namespace
} // namespace MirelTest
