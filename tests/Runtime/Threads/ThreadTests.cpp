/*
 * Checks the threading building blocks: sleep and priority arithmetic as pure functions, then
 * Thread, Mutex, ThreadSpecificValue and Semaphore with real threads. Most threaded tests hand a
 * small struct to an entry function, let the entry record what it saw, and read the struct after
 * WaitForExit. Entries that must be caught while running raise an atomic flag and then loop until
 * they are told to quit. LogCapture shows whether an operation reported a failure, so an empty log
 * is part of many expectations.
 */
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

#include "tests/support/FakeSleep.h"
#include "tests/support/LogCapture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sched.h>

using namespace Mirel;

namespace
{

struct SleepCase
{
    // A double that is split into the two timespec fields expected next to it.
    double seconds;
    time_t wholeSeconds;
    long nanoseconds;
};

TEST(ThreadSleep, SplitsSecondsAndNanoseconds)
{
    // The negative case shows the rounding rule: -0.5 becomes -1 s plus 500000000 ns, since whole
    // seconds round down and the nanoseconds must never be negative. Rounding towards zero would
    // leave -500000000 there.
    const SleepCase cases[] = {
        {0.2, 0, 200000000}, {1.5, 1, 500000000}, {3.25, 3, 250000000},  {2.0, 2, 0},
        {0.0, 0, 0},         {0.001, 0, 1000000}, {-0.5, -1, 500000000},
    };
    for (const SleepCase& c : cases)
    {
        const timespec duration = Thread::SleepDuration(c.seconds);
        EXPECT_EQ(duration.tv_sec, c.wholeSeconds) << "whole seconds of " << c.seconds;
        EXPECT_EQ(duration.tv_nsec, c.nanoseconds) << "nanoseconds of " << c.seconds;
    }
}

TEST(ThreadSleep, ExtremeValuesStayWithinRange)
{
    // No check is made on tv_sec, because 1e300 seconds fit into no time_t; only the nanosecond
    // field has a range that must hold for every input.
    for (double seconds : {1e300, -1e300, 1e12})
    {
        const timespec duration = Thread::SleepDuration(seconds);
        EXPECT_GE(duration.tv_nsec, 0) << "a nanosleep argument must be valid for " << seconds;
        EXPECT_LT(duration.tv_nsec, 1000000000) << "a nanosleep argument must be valid for " << seconds;
    }
}

TEST(ThreadSleep, GoesThroughTheInstalledSleep)
{
    // While this object lives, pauses are recorded instead of slept, so the test takes no 1.7
    // seconds.
    FakeSleep sleep;
    Thread::Sleep(0.2);
    Thread::Sleep(1.5);
    const std::vector<timespec> pauses = sleep.Pauses();
    ASSERT_EQ(pauses.size(), 2u) << "every Sleep reaches the installed function";
    EXPECT_EQ(pauses[0].tv_sec, 0);
    EXPECT_EQ(pauses[0].tv_nsec, 200000000);
    EXPECT_EQ(pauses[1].tv_sec, 1);
    EXPECT_EQ(pauses[1].tv_nsec, 500000000);
}

struct PriorityCase
{
    int priority;
    int startPriority;
    int expected;
};

TEST(ThreadPriority, MapsOntoThePolicyRange)
{
    // Policy range 1 to 99, started at 10.
    const PriorityCase cases[] = {
        {kLowPriority, 10, 1},
        {kBelowNormalPriority, 10, 5},
        {kNormalPriority, 10, 10},
        {kHighestPriority, 10, 99},
        {3, 10, 1},
        {-1, 10, 1},
        {7, 10, 1},
        {kBelowNormalPriority, 0, 1},
        {kBelowNormalPriority, 1, 1},
    };
    for (const PriorityCase& c : cases)
    {
        EXPECT_EQ(Thread::SchedulingPriorityFor(c.priority, c.startPriority, 1, 99), c.expected)
            << "priority " << c.priority << " from start priority " << c.startPriority;
    }
}

void* ReturnUserData(void* userData)
{
    return userData;
}

void* CountAndReturn(void* userData)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
    return nullptr;
}

// thread has to be set before Run, because the entry asks that object whether to quit as soon as
// it starts.
struct QuitPoller
{
    Thread* thread;
    std::atomic<bool> started{false};
};

void* RunUntilQuit(void* userData)
{
    QuitPoller* poller = static_cast<QuitPoller*>(userData);
    poller->started = true;
    // Nothing but the quit signal ends this loop, so whoever runs this entry has to signal it
    // before joining.
    while (!poller->thread->IsQuitSignaled())
        sched_yield();
    return nullptr;
}

TEST(Thread, RunsTheEntryAndJoins)
{
    LogCapture log;
    std::atomic<int> calls{0};
    Thread thread;
    EXPECT_EQ(thread.GetPriority(), kNormalPriority) << "a new thread has normal priority";
    thread.Run(CountAndReturn, &calls);
    // CountAndReturn ends by itself and never looks for a quit signal, so a plain join is enough.
    thread.WaitForExit(false);
    EXPECT_EQ(calls.load(), 1) << "the entry ran once";
    EXPECT_FALSE(thread.IsRunning()) << "a joined thread is not running";
    EXPECT_TRUE(log.Empty()) << "a clean run reports nothing";
}

TEST(Thread, WaitForExitAsksTheEntryToStop)
{
    LogCapture log;
    Thread thread;
    QuitPoller poller;
    poller.thread = &thread;
    // The last two arguments are the stack size in bytes and the processor.
    thread.Run(RunUntilQuit, &poller, 256 * 1024, 1);
    EXPECT_EQ(thread.GetProcessor(), 1) << "the processor is recorded";
    while (!poller.started)
        sched_yield();
    // The entry has started and cannot leave its loop yet, so this result does not depend on
    // timing.
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(log.Empty()) << "a thread that stopped when asked reports nothing";
}

TEST(Thread, CanRunAgainAfterJoining)
{
    std::atomic<int> calls{0};
    Thread thread;
    thread.Run(CountAndReturn, &calls);
    thread.WaitForExit();
    // The same object is used again, which is allowed here because the first run was joined.
    thread.Run(CountAndReturn, &calls);
    thread.WaitForExit();
    EXPECT_EQ(calls.load(), 2);
}

TEST(Thread, PrioritySetBeforeRunIsKept)
{
    LogCapture log;
    Thread thread;
    // No thread exists yet, so the value has to be remembered and survive Run; the later call
    // changes the priority of a live thread.
    thread.SetPriority(kBelowNormalPriority);
    QuitPoller poller;
    poller.thread = &thread;
    thread.Run(RunUntilQuit, &poller);
    EXPECT_EQ(thread.GetPriority(), kBelowNormalPriority);
    thread.SetPriority(kLowPriority);
    EXPECT_EQ(thread.GetPriority(), kLowPriority);
    // The call without an argument must also signal the quit, or this entry would never return.
    thread.WaitForExit();
    EXPECT_TRUE(log.Empty()) << "applying priorities within the policy's range succeeds";
}

TEST(Thread, DestroyedWhileRunningReportsAndStopsTheThread)
{
    LogCapture log;
    // Allocated on the heap so that the test picks the moment of destruction. The entry keeps
    // calling into this object through the poller, so it has to have stopped before the memory is
    // released.
    Thread* thread = new Thread;
    QuitPoller poller;
    poller.thread = thread;
    thread->Run(RunUntilQuit, &poller);
    while (!poller.started)
        sched_yield();
    delete thread;
    EXPECT_EQ(log.Count("***Thread was not cleaned up!***"), 1) << "a running thread's owner forgot to join it";
}

TEST(Thread, DestroyedFinishedButNotJoinedReports)
{
    LogCapture log;
    {
        // The inner scope runs the destructor before the log is read. IsRunning turning false
        // means only that the entry has ended; the join is still owed.
        Thread thread;
        thread.Run(ReturnUserData, nullptr);
        while (thread.IsRunning())
            sched_yield();
    }
    EXPECT_EQ(log.Count("***Thread was not cleaned up!***"), 1) << "a handle was never joined";
}

TEST(Thread, FailedCreationIsReportedAndNotRunning)
{
    LogCapture log;
    Thread thread;
    // No machine gives a thread a stack of this size.
    thread.Run(ReturnUserData, nullptr, size_t(1) << 62);
    EXPECT_FALSE(thread.IsRunning()) << "a thread that was never created must not look running";
    EXPECT_EQ(log.CountStartingWith("Failed to create a thread"), 1) << "the failure is reported once";
    // Joining after a failed Run must do nothing, which the total of one log line below confirms.
    thread.WaitForExit();
    EXPECT_EQ(log.All().size(), 1u) << "there is nothing to join and nothing more to report";
}

TEST(Thread, KnowsTheCurrentThread)
{
    EXPECT_TRUE(Thread::IsCurrentThread(Thread::GetCurrentThreadID()));
    // It starts as this thread's own ID, so the last check fails if the entry never wrote to it.
    ThreadID other = Thread::GetCurrentThreadID();
    Thread thread;
    // C++ allows no function definition inside a function, so a static member of a local struct
    // supplies the entry.
    struct Capture
    {
        static void* Run(void* id)
        {
            *static_cast<ThreadID*>(id) = Thread::GetCurrentThreadID();
            return nullptr;
        }
    };
    thread.Run(Capture::Run, &other);
    thread.WaitForExit();
    EXPECT_FALSE(Thread::IsCurrentThread(other)) << "another thread has another ID";
}

// The defaults are the opposite of what the first probe expects, so a probe that never ran cannot
// pass. The second run expects both fields to flip again.
struct LockProbe
{
    Mutex* mutex;
    bool isLocked = false;
    bool tookLock = true;
};

void* ProbeMutex(void* userData)
{
    LockProbe* probe = static_cast<LockProbe*>(userData);
    probe->isLocked = probe->mutex->IsLocked();
    probe->tookLock = probe->mutex->TryLock();
    // Unlocks only what this probe took, so the mutex is left as it was found.
    if (probe->tookLock)
        probe->mutex->Unlock();
    return nullptr;
}

TEST(Mutex, IsRecursiveAndLockedOnlyForOtherThreads)
{
    Mutex mutex;
    mutex.Lock();
    // This successful TryLock counts as a second lock, which is why two Unlock calls follow
    // further down.
    EXPECT_TRUE(mutex.TryLock()) << "the holder may lock again";
    EXPECT_FALSE(mutex.IsLocked()) << "the holder sees its own recursive mutex as not locked";

    LockProbe probe;
    probe.mutex = &mutex;
    Thread thread;
    thread.Run(ProbeMutex, &probe);
    thread.WaitForExit();
    EXPECT_TRUE(probe.isLocked) << "another thread sees the lock held";
    EXPECT_FALSE(probe.tookLock) << "another thread cannot take it";

    mutex.Unlock();
    mutex.Unlock();
    thread.Run(ProbeMutex, &probe);
    thread.WaitForExit();
    EXPECT_FALSE(probe.isLocked) << "unlocked as often as locked, the mutex is free";
    EXPECT_TRUE(probe.tookLock);
}

struct SpecificProbe
{
    ThreadSpecificValue* value;
    // A non-null start value proves that the null seen later really came from GetValue.
    void* seenAtStart = reinterpret_cast<void*>(1);
    void* seenAfterSet = nullptr;
};

void* ProbeSpecific(void* userData)
{
    SpecificProbe* probe = static_cast<SpecificProbe*>(userData);
    probe->seenAtStart = probe->value->GetValue();
    // The probe's own address differs from the one the main thread stored, so the two values
    // cannot be mistaken for each other.
    probe->value->SetValue(probe);
    probe->seenAfterSet = probe->value->GetValue();
    return nullptr;
}

TEST(ThreadSpecificValue, EachThreadSeesItsOwnValue)
{
    ThreadSpecificValue value;
    EXPECT_EQ(value.GetValue(), nullptr) << "null until set";
    int mine = 0;
    value.SetValue(&mine);
    SpecificProbe probe;
    probe.value = &value;
    Thread thread;
    thread.Run(ProbeSpecific, &probe);
    thread.WaitForExit();
    EXPECT_EQ(probe.seenAtStart, nullptr) << "another thread does not see this thread's value";
    EXPECT_EQ(probe.seenAfterSet, &probe);
    EXPECT_EQ(value.GetValue(), &mine) << "another thread's value does not replace this one";
}

struct SemaphorePair
{
    Semaphore request;
    Semaphore reply;
    // A plain int is enough: the worker changes it between taking a request and sending the reply,
    // and the test reads it only between that reply and its next request.
    int rounds = 0;
};

void* AnswerSignals(void* userData)
{
    SemaphorePair* pair = static_cast<SemaphorePair*>(userData);
    // The count must match the loop in the test; with a different number one side would wait
    // forever.
    for (int i = 0; i < 100; ++i)
    {
        pair->request.WaitForSignal();
        ++pair->rounds;
        pair->reply.Signal();
    }
    return nullptr;
}

TEST(Semaphore, CountsSignals)
{
    LogCapture log;
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    // Both signals came before any wait. If the semaphore remembered only one of them, the second
    // wait would hang.
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();
    EXPECT_TRUE(log.Empty()) << "two signals let two waits pass without blocking";
}

TEST(Semaphore, WakesAWaitingThread)
{
    SemaphorePair pair;
    Thread thread;
    thread.Run(AnswerSignals, &pair);
    for (int i = 0; i < 100; ++i)
    {
        pair.request.Signal();
        pair.reply.WaitForSignal();
        EXPECT_EQ(pair.rounds, i + 1) << "each signal released exactly one round";
    }
    thread.WaitForExit();
}

} // namespace
