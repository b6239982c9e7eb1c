/*
 * Drives the delayed call manager through simulated player frames and checks when calls run, in
 * which order, and when their cleanups follow. A fake clock feeds the time manager; the fixture
 * then runs the manager's passes with the mask of each frame point. Callbacks and cleanups append
 * to global logs, which the tests compare with the expected sequence. Time has to be advanced and
 * updated before the passes, because due times are measured against game time. SetUp clears the
 * logs, so tests do not see one another's entries.
 */
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManagerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// An engine object for calls to belong to.
class CallTarget : public Object
{
    MIREL_DECLARE_OBJECT(CallTarget, Object, 150)
    CallTarget(BaseAllocator* allocator, ObjectCreationMode mode)
        : Object(allocator, mode)
    {
    }
};

// What ran, where: "name@point".
std::vector<std::string> gLog;
// Names of the user data whose cleanup ran, in that order. Kept apart from gLog so that a dropped
// or cancelled call shows up here alone.
std::vector<std::string> gCleaned;
// Label of the pass in progress. Pass sets it before updating the manager, and RecordCall adds it
// to the log entry.
std::string gPoint;

// User data for a scheduled call; its name identifies the call in both logs.
struct Tag
{
    std::string name;
};

void RecordCall(Object*, void* userData)
{
    gLog.push_back(static_cast<Tag*>(userData)->name + "@" + gPoint);
}
// Logs just as RecordCall does but is a different function, so cancelling by callback can tell the
// two apart.
void OtherRecord(Object* object, void* userData)
{
    RecordCall(object, userData);
}
// Records the cleanup without freeing the tag, which belongs to the fixture or is static.
void Cleanup(void* userData)
{
    gCleaned.push_back(static_cast<Tag*>(userData)->name);
}

// Sets up the two managers and two target objects, and offers helpers to schedule calls and to
// play frames. A test that deletes a target or the call manager itself must set the member to
// null, or TearDown would delete it a second time.
class DelayedCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The classes have to be registered before the managers and targets below can be produced.
        RegisterClassesForTest<TimeManager, DelayedCallManager, CallTarget>();
        m_Time = CreateManagerInSlot<TimeManager>(kTimeManagerSlot);
        m_Calls = CreateManagerInSlot<DelayedCallManager>(kDelayedCallManagerSlot);
        m_Target = static_cast<CallTarget*>(Object::Produce(CallTarget::kClassID));
        m_Other = static_cast<CallTarget*>(Object::Produce(CallTarget::kClassID));
        gLog.clear();
        gCleaned.clear();
        gPoint = "setup";
        // Past the first frame and the default step: time follows the clock.
        m_Time->Update();
        m_Time->Update();
    }
    void TearDown() override
    {
        // Deleting the call manager runs the cleanups of calls still waiting. They read tags,
        // which are still alive because m_Tags is destroyed only after TearDown.
        if (m_Calls)
            Object::DeleteWithAllocator(m_Calls);
        Object::DeleteWithAllocator(m_Time);
        if (m_Target)
            Object::DeleteWithAllocator(m_Target);
        if (m_Other)
            Object::DeleteWithAllocator(m_Other);
    }

    // Tags are allocated one by one, so the raw pointers given to the manager stay valid when the
    // vector grows.
    Tag* NewTag(const std::string& name)
    {
        m_Tags.push_back(std::unique_ptr<Tag>(new Tag{name}));
        return m_Tags.back().get();
    }
    // Schedules a RecordCall with Cleanup, on m_Target unless another object is given. The mode is
    // a set of bits matched against the mask of a pass; rate 0 means a one-shot call.
    void Schedule(const std::string& name, int mode, float delay = 0.0f, float rate = 0.0f, Object* target = nullptr)
    {
        CallDelayed(RecordCall, PPtr<Object>(target ? target : m_Target), delay, NewTag(name), rate, Cleanup, mode);
    }
    // Runs one manager pass under a label. The label is for the log alone; the mask decides which
    // calls are eligible.
    void Pass(const char* point, int mask)
    {
        gPoint = point;
        m_Calls->Update(mask);
    }
    // The frame points of the player loop, with the given real frame length.
    void Frame(double seconds, const std::function<void()>& duringUpdate = nullptr)
    {
        // The clock moves first, so that the update below picks up the new time before any pass
        // checks due times.
        m_Clock.Advance(seconds);
        m_Time->Update();
        Pass("start", 4);
        // The number of fixed passes depends on the time accumulated so far, so a frame may have
        // none, one or several.
        while (m_Time->StepFixedTime())
            Pass("fixed", 1);
        if (duringUpdate)
            duringUpdate();
        // The passes after Update and after LateUpdate use the same mask, so the two differ in the
        // log by their label alone.
        Pass("update", 2);
        Pass("late", 2);
        Pass("end", 32);
        ++m_Frame;
    }

    FakeClock m_Clock{10.0};
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    CallTarget* m_Target = nullptr;
    CallTarget* m_Other = nullptr;
    // Owns the tags for the whole test, including those whose cleanup has already run.
    std::vector<std::unique_ptr<Tag>> m_Tags;
    int m_Frame = 0;
};

std::vector<std::string> Strings(std::initializer_list<const char*> items)
{
    return std::vector<std::string>(items.begin(), items.end());
}

} // namespace

TEST_F(DelayedCallTest, EachModeRunsAtItsFramePoints)
{
    EXPECT_EQ(GetDelayedCallManager(), m_Calls) << "the manager answers from slot 9";
    Schedule("fixed", 1);
    Schedule("update", 2);
    Schedule("start", 4);
    // Frame never passes mask 16, so this call is still waiting after a whole frame.
    Schedule("load", 16);
    Schedule("end", 32);
    // Mode 6 is 4 + 2, which matches the start pass and the update passes. As a one-shot call it
    // is used up by the first of them.
    Schedule("startOrUpdate", 6);
    // Long enough for one fixed step, which the mode 1 call needs.
    Frame(0.025);
    EXPECT_EQ(gLog, Strings({"start@start", "startOrUpdate@start", "fixed@fixed", "update@update", "end@end"}))
        << "one-shot calls run once, at the first pass their mode names";
    EXPECT_EQ(gCleaned, Strings({"start", "startOrUpdate", "fixed", "update", "end"}))
        << "a one-shot call's cleanup runs after its callback";

    gLog.clear();
    Pass("loaded", 16);
    EXPECT_EQ(gLog, Strings({"load@loaded"})) << "mode 16 waits for the level-load pass";
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, UpdateModeRunsAfterUpdateAndAgainAfterLateUpdate)
{
    Frame(0.02, [this] { Schedule("duringUpdate", 2); });
    EXPECT_EQ(gLog, Strings({"duringUpdate@update"})) << "scheduled during Update, run by the pass after it";

    gLog.clear();
    struct Chain
    {
        // A static member function, since the manager takes a plain callback. It logs itself and
        // then schedules a follow-up from inside the running pass.
        static void Run(Object* object, void* userData)
        {
            RecordCall(object, userData);
            // Scheduled during a matching pass: waits for the next matching pass.
            static Tag next{"scheduledInPass"};
            // The tag is static and no cleanup is given, so the user data outlives the callback
            // that schedules it.
            CallDelayed(RecordCall, PPtr<Object>(object), 0.0f, &next, 0.0f, nullptr, 2);
        }
    };
    static Tag first{"first"};
    CallDelayed(Chain::Run, PPtr<Object>(m_Target), 0.0f, &first, 0.0f, nullptr, 2);
    Frame(0.02);
    EXPECT_EQ(gLog, Strings({"first@update", "scheduledInPass@late"}))
        << "a call with delay 0 scheduled in a pass runs at the next pass with a matching mask";
}

TEST_F(DelayedCallTest, WaitForNextFrameDefersToTheFollowingFrame)
{
    // Mode 10 is 2 + 8. Bit 2 selects the update passes, and bit 8 holds the call back until the
    // frame after the one it was scheduled in. Without it, the late pass of the same frame could
    // already run the call.
    Frame(0.02, [this] { Schedule("coroutine", 10, 0.000001f); });
    EXPECT_TRUE(gLog.empty()) << "mode 10 scheduled in frame n does not run in frame n, however small its delay";
    Frame(0.02);
    EXPECT_EQ(gLog, Strings({"coroutine@update"})) << "it runs in frame n + 1 at the first pass with bit 1";

    gLog.clear();
    // Mode 3 is 1 + 2, so fixed and update passes both match. Scheduled between frames, it meets
    // the fixed pass first.
    Schedule("destroy", 3);
    Frame(0.02);
    EXPECT_EQ(gLog, Strings({"destroy@fixed"}))
        << "mode 3 (delayed destruction): the first fixed step of the next frame";
}

TEST_F(DelayedCallTest, RepeatingEveryFrameRunsOncePerFrameUntilCancelled)
{
    // A rate of -1 repeats the call without a time interval. Bit 8 of the mode then limits it to
    // one run per frame, as it would otherwise match the late pass too.
    Schedule("poll", 10, 0.0f, -1.0f);
    for (int i = 0; i < 4; ++i)
        Frame(0.016);
    EXPECT_EQ(gLog, Strings({"poll@update", "poll@update", "poll@update", "poll@update"}))
        << "rate -1 with mode 10: exactly once per frame, never again after LateUpdate";
    EXPECT_TRUE(gCleaned.empty()) << "a repeating call keeps its user data while it repeats";

    // A null predicate selects all calls of this object with this callback.
    m_Calls->CancelCallDelayed(PPtr<Object>(m_Target), RecordCall, nullptr, nullptr);
    EXPECT_EQ(gCleaned, Strings({"poll"})) << "cancelling ends it with its cleanup";
    Frame(0.016);
    EXPECT_EQ(gLog.size(), 4u);
}

TEST_F(DelayedCallTest, RepeatingAtARateFollowsGameTime)
{
    // First due after 0.1 s and then every 0.1 s. Ten frames of 0.05 s reach the due times 0.1,
    // 0.2, 0.3, 0.4 and 0.5, which makes five runs.
    Schedule("tick", 4, 0.1f, 0.1f);
    for (int i = 0; i < 10; ++i)
        Frame(0.05);
    EXPECT_EQ(gLog.size(), 5u) << "0.5 s of frames runs a 0.1 s repeating call five times";
}

TEST_F(DelayedCallTest, DueTimeOrderThenFirstInFirstOut)
{
    // Scheduled out of time order on purpose, with three equal times in between, to separate
    // sorting by due time from plain insertion order.
    Schedule("late", 4, 0.3f);
    Schedule("early", 4, 0.1f);
    Schedule("sameA", 4, 0.2f);
    Schedule("sameB", 4, 0.2f);
    Schedule("sameC", 4, 0.2f);
    Schedule("notYet", 4, 5.0f);
    Frame(0.05);
    EXPECT_TRUE(gLog.empty()) << "nothing is due yet";
    // Brings the total to 0.45 s: past 0.3, the latest of the first five, and far short of 5.
    Frame(0.4);
    EXPECT_EQ(gLog, Strings({"early@start", "sameA@start", "sameB@start", "sameC@start", "late@start"}))
        << "calls run in due-time order; equal times in the order they were scheduled";
    EXPECT_EQ(m_Calls->GetCallCount(), 1u) << "a call that is not due stays";
}

TEST_F(DelayedCallTest, ACallWhoseObjectIsGoneIsDroppedWithItsCleanup)
{
    Schedule("orphan", 2);
    Schedule("kept", 2, 0.0f, 0.0f, m_Other);
    // Deleting the object leaves its call in the queue. The next matching pass finds that the
    // reference no longer resolves, skips the callback and runs the cleanup.
    Object::DeleteWithAllocator(m_Target);
    m_Target = nullptr;
    Frame(0.02);
    EXPECT_EQ(gLog, Strings({"kept@update"})) << "no callback for a destroyed object";
    EXPECT_EQ(gCleaned, Strings({"orphan", "kept"})) << "but its cleanup runs";

    CallDelayed(RecordCall, PPtr<Object>(), 0.0f, NewTag("null"), 0.0f, Cleanup, 2);
    Frame(0.02);
    EXPECT_EQ(gCleaned.back(), "null") << "a call on no object at all is dropped the same way";
}

TEST_F(DelayedCallTest, Cancelling)
{
    Schedule("a", 2);
    Schedule("b", 2);
    CallDelayed(OtherRecord, PPtr<Object>(m_Target), 0.0f, NewTag("other"), 0.0f, Cleanup, 2);
    Schedule("elsewhere", 2, 0.0f, 0.0f, m_Other);

    // The predicate returns true for a call to cancel. This one always refuses, so object and
    // callback match but nothing is removed.
    m_Calls->CancelCallDelayed(
        PPtr<Object>(m_Target), RecordCall, [](void*, void*) { return false; }, nullptr);
    EXPECT_EQ(m_Calls->GetCallCount(), 4u) << "a predicate that rejects every call leaves them all";
    EXPECT_TRUE(gCleaned.empty());

    std::string wanted = "b";
    // The last argument is handed to the predicate as its second parameter, which lets a lambda
    // without captures compare against a local string.
    m_Calls->CancelCallDelayed(
        PPtr<Object>(m_Target), RecordCall,
        [](void* userData, void* wanted)
        { return static_cast<Tag*>(userData)->name == *static_cast<std::string*>(wanted); },
        &wanted);
    EXPECT_EQ(gCleaned, Strings({"b"})) << "the predicate picks the calls by their user data";

    // The cleanups run in the order the calls were scheduled, "a" before "other", although
    // OtherRecord is named first here.
    m_Calls->CancelCallDelayed2(PPtr<Object>(m_Target), OtherRecord, RecordCall);
    EXPECT_EQ(gCleaned, Strings({"b", "a", "other"})) << "either callback of the object";
    EXPECT_EQ(m_Calls->GetCallCount(), 1u) << "another object's call stays";

    m_Calls->CancelAllCallDelayed(PPtr<Object>(m_Other));
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
    Frame(0.02);
    EXPECT_TRUE(gLog.empty());
}

namespace
{
// The object whose calls CancelVictim removes. It is global because the callback is a plain
// function and its user data already carries the tag.
Object* gVictim = nullptr;

void CancelVictim(Object* object, void* userData)
{
    RecordCall(object, userData);
    GetDelayedCallManager()->CancelAllCallDelayed(PPtr<Object>(gVictim));
}

// Cancels the calls of the very object it was invoked for, including the call that is running.
void CancelSelf(Object* object, void* userData)
{
    RecordCall(object, userData);
    GetDelayedCallManager()->CancelAllCallDelayed(PPtr<Object>(object));
}
} // namespace

TEST_F(DelayedCallTest, CallbacksMayCancelCallsDuringAPass)
{
    // The canceller is scheduled ahead of the victim, so the entry that disappears is the one the
    // pass would visit next.
    gVictim = m_Other;
    CallDelayed(CancelVictim, PPtr<Object>(m_Target), 0.0f, NewTag("canceller"), 0.0f, Cleanup, 2);
    Schedule("victim", 2, 0.0f, 0.0f, m_Other);
    Schedule("after", 2, 0.5f, 0.0f, m_Other);
    Schedule("survivor", 2, 0.0f);
    Frame(0.02);
    EXPECT_EQ(gLog, Strings({"canceller@update", "survivor@update"}))
        << "the pass's next entry was cancelled by a callback: the pass moves on past it";
    // The victim's calls are cleaned up inside the canceller's callback, before the canceller's
    // own cleanup. "after" goes with them although it is not due for 0.5 s, since cancelling
    // ignores due times.
    EXPECT_EQ(gCleaned, Strings({"victim", "after", "canceller", "survivor"}));

    gLog.clear();
    // Would repeat each frame if left alone. Because the call is cancelled while it runs, the
    // manager must not queue it again once the callback returns.
    CallDelayed(CancelSelf, PPtr<Object>(m_Target), 0.0f, NewTag("self"), -1.0f, Cleanup, 10);
    Frame(0.02);
    Frame(0.02);
    Frame(0.02);
    EXPECT_EQ(gLog, Strings({"self@update"})) << "a repeating call that cancels itself runs once";
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, DestroyingTheManagerRunsTheRemainingCleanupsInTimeOrder)
{
    Schedule("second", 2, 2.0f);
    Schedule("first", 2, 1.0f);
    // Has a cleanup function but null user data, so destroying the manager must pass over it;
    // Cleanup would otherwise dereference null.
    CallDelayed(RecordCall, PPtr<Object>(m_Target), 3.0f, nullptr, 0.0f, Cleanup, 2);
    Object::DeleteWithAllocator(m_Calls);
    m_Calls = nullptr;
    EXPECT_EQ(gCleaned, Strings({"first", "second"})) << "cleanups without user data are not called";
    EXPECT_EQ(GetDelayedCallManager(), nullptr) << "the slot is cleared";
}

TEST_F(DelayedCallTest, ADueTimeThatDoesNotCompareNeverRuns)
{
    // A NaN compares false with any number, so a plain less-than would treat it as equal to all
    // other times and break the sorted order of the queue. Two ordinary calls are added afterwards
    // to show that they are still placed and run correctly.
    Schedule("nan", 2, std::nanf(""));
    Schedule("early", 2, 0.1f);
    Schedule("later", 2, 0.2f);
    Frame(0.5);
    EXPECT_EQ(gLog, Strings({"early@update", "later@update"})) << "a NaN time sorts last and keeps the order sound";
    m_Calls->CancelAllCallDelayed(PPtr<Object>(m_Target));
    EXPECT_EQ(gCleaned.back(), "nan") << "it can still be cancelled";
}

TEST_F(DelayedCallTest, DelayedDestructionRunsAfterFixedStepsAndUpdates)
{
    // The ID is saved first because the pointer dangles once the object is destroyed; looking up
    // the ID is how the test tells whether it still exists.
    const int target = m_Target->GetInstanceID();
    Frame(0.02, [&] { DestroyObjectDelayed(m_Target, 0.0f); });
    EXPECT_EQ(nullptr, Object::LookupInstanceID(target)) << "due at once, destroyed by the pass after Update";
    m_Target = nullptr;

    // Two fixed steps in one frame: a destruction asked for in the first takes
    // effect in the pass after that step, before the second step runs.
    const int other = m_Other->GetInstanceID();
    std::vector<bool> aliveAtStep;
    // This frame is played by hand, since Frame has no hook between fixed steps. The 0.04 s give
    // the two steps the test needs.
    m_Clock.Advance(0.04);
    m_Time->Update();
    Pass("start", 4);
    while (m_Time->StepFixedTime())
    {
        // Recorded at the top of each step, before its pass: true in the first step, false in the
        // second because the first step's pass destroyed the object.
        aliveAtStep.push_back(Object::LookupInstanceID(other) != nullptr);
        if (aliveAtStep.size() == 1)
            DestroyObjectDelayed(m_Other, 0.0f);
        Pass("fixed", 1);
    }
    EXPECT_EQ((std::vector<bool>{true, false}), aliveAtStep) << "gone before the next fixed step";
    m_Other = nullptr;

    CallTarget* late = static_cast<CallTarget*>(Object::Produce(CallTarget::kClassID));
    const int lateID = late->GetInstanceID();
    DestroyObjectDelayed(late, 0.03f);
    // Brings the elapsed time to 0.02 s, short of the 0.03 s delay. The 0.02 s added below make it
    // 0.04 s, so from then on only the pass mask decides.
    Frame(0.02);
    EXPECT_NE(nullptr, Object::LookupInstanceID(lateID)) << "not before its delay";
    m_Clock.Advance(0.02);
    m_Time->Update();
    // The call is due by now, but mask 4 shares no bit with the mode of a delayed destruction.
    Pass("start", 4);
    EXPECT_NE(nullptr, Object::LookupInstanceID(lateID)) << "the start-of-frame pass does not destroy";
    Pass("update", 2);
    EXPECT_EQ(nullptr, Object::LookupInstanceID(lateID)) << "the pass after Update does, once due";

    DestroyObjectDelayed(nullptr, 0.0f);
    Frame(0.02);
    EXPECT_TRUE(gLog.empty()) << "null schedules nothing";
}
