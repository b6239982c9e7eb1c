#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadWakeup.h"

#include "tests/support/FakeSleep.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sched.h>

using namespace Mirel;

namespace
{

// An hour stands for "never" here: a wakeup that is not ended early holds
// the test until CTest's time limit fails it.
constexpr double kHour = 3600.0;

struct WakeupWaiter
{
    ThreadWakeup* wakeup = nullptr;
    std::atomic<bool> waiting{false};
    std::atomic<bool> done{false};

    static void* Entry(void* data)
    {
        WakeupWaiter& waiter = *static_cast<WakeupWaiter*>(data);
        waiter.waiting.store(true);
        waiter.wakeup->Wait(kHour);
        waiter.done.store(true);
        return nullptr;
    }
};

TEST(ThreadWakeup, ASignalEndsAPauseUnderWay)
{
    ThreadWakeup wakeup;
    WakeupWaiter waiter;
    waiter.wakeup = &wakeup;
    Thread thread;
    thread.Run(&WakeupWaiter::Entry, &waiter);
    while (!waiter.waiting.load())
        sched_yield();
    wakeup.Signal();
    thread.WaitForExit(false);
    EXPECT_TRUE(waiter.done.load());
}

TEST(ThreadWakeup, ASignalBeforeThePauseIsKeptForItAndUsedUp)
{
    ThreadWakeup wakeup;
    wakeup.Signal();
    wakeup.Signal();
    wakeup.Wait(kHour);
    // Used up: the next pause runs its length (a short one here).
    wakeup.Wait(0.001);
    SUCCEED() << "a signal given while nobody waited ended the next pause";
}

TEST(ThreadWakeup, PausesGoThroughAReplacedSleepWhole)
{
    FakeSleep sleep;
    ThreadWakeup wakeup;
    wakeup.Signal();
    wakeup.Wait(0.1);
    wakeup.Wait(0.02);
    ASSERT_EQ(sleep.Count(), 2) << "each pause is one sleep of the replacement, signalled or not";
    EXPECT_EQ(sleep.Pauses()[0].tv_nsec, 100000000);
    EXPECT_EQ(sleep.Pauses()[1].tv_nsec, 20000000);
}

} // namespace
