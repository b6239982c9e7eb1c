/*
 * Runs jobs through a JobScheduler and checks what comes back through three channels: an atomic
 * counter, a result pointer per job and the captured log. Each test opens a group with BeginGroup,
 * submits jobs that carry a pointer to caller-owned data, and calls WaitForGroup before it reads
 * plain fields the workers wrote. Schedulers with no workers, with too few groups and with a
 * blocked worker cover the paths where a job runs on its submitter or the queue has to grow. The
 * last test uses the process-wide scheduler, so it has to destroy what it creates.
 */
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/RingBufferQueue.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/PlatformServices.h"

#include "tests/support/FakeSleep.h"
#include "tests/support/LogCapture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sched.h>
#include <vector>

using namespace Mirel;

namespace
{

// The scheduler gets only a pointer to this, so it must stay at the same address until its job has
// run.
struct Work
{
    int input = 0;
    std::atomic<int>* counter = nullptr;
    ThreadID ranOn;
};

void* Square(void* userData)
{
    // The cast trusts the submitter to have paired Square with a Work; nothing checks it.
    Work* work = static_cast<Work*>(userData);
    work->ranOn = Thread::GetCurrentThreadID();
    if (work->counter)
        work->counter->fetch_add(1);
    // The input is widened to intptr_t before the multiplication, and the product travels inside
    // the pointer value itself: input 7 comes back as the "pointer" 49, with nothing to free.
    return reinterpret_cast<void*>(intptr_t(work->input) * work->input);
}

TEST(JobScheduler, TwoWorkersFinishEveryJobOfAGroup)
{
    LogCapture log;
    FakeSleep sleep;
    JobScheduler scheduler(2, 4);
    std::atomic<int> counter{0};
    // Both vectors get their full size here because jobs keep pointers to their elements; growing
    // one later would move them under a running job.
    std::vector<Work> work(40);
    std::vector<void*> results(40, nullptr);
    const int group = scheduler.BeginGroup();
    ASSERT_EQ(group, 0) << "the lowest free group is taken";
    for (int i = 0; i < 40; ++i)
    {
        // Inputs start at 1, so no expected result is 0 and a result slot still holding its
        // initial null shows up as a failure.
        work[i].input = i + 1;
        work[i].counter = &counter;
        ASSERT_TRUE(scheduler.SubmitJob(group, Square, &work[i], &results[i]));
    }
    scheduler.WaitForGroup(group);
    EXPECT_EQ(counter.load(), 40) << "WaitForGroup returns only once every job of the group ran";
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(reinterpret_cast<intptr_t>(results[i]), intptr_t(i + 1) * (i + 1)) << "result of job " << i;
    EXPECT_EQ(scheduler.BeginGroup(), 0) << "a waited-for group is free again";
    // The check above took group 0 again, so it is given back before the shutdown.
    scheduler.WaitForGroup(0);
    scheduler.Shutdown();
    EXPECT_TRUE(log.Empty());
}

TEST(JobScheduler, WithoutWorkersJobsRunAtOnceOnTheCaller)
{
    JobScheduler scheduler(0, 4);
    EXPECT_EQ(scheduler.GetQueue(), nullptr) << "no workers, no queue";
    std::atomic<int> counter{0};
    Work work;
    work.input = 7;
    work.counter = &counter;
    void* result = nullptr;
    const int group = scheduler.BeginGroup();
    ASSERT_TRUE(scheduler.SubmitJob(group, Square, &work, &result));
    EXPECT_EQ(counter.load(), 1) << "the job ran before SubmitJob returned";
    EXPECT_TRUE(Thread::IsCurrentThread(work.ranOn)) << "on the submitting thread";
    EXPECT_EQ(reinterpret_cast<intptr_t>(result), 49);
    scheduler.WaitForGroup(group);
    EXPECT_EQ(scheduler.BeginGroup(), group) << "WaitForGroup only frees the group";
}

TEST(JobScheduler, AFifthGroupIsRefused)
{
    LogCapture log;
    JobScheduler scheduler(0, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scheduler.BeginGroup(), i);
    EXPECT_EQ(scheduler.BeginGroup(), -1) << "all four groups are taken";
    EXPECT_EQ(log.Count("JobScheduler: too many job groups"), 1);
    // A group from the middle is freed, which shows that the free place itself is found again and
    // not just the last one handed out.
    scheduler.WaitForGroup(2);
    EXPECT_EQ(scheduler.BeginGroup(), 2) << "the freed group is given out again";
}

TEST(JobScheduler, JobsWithoutAGroupStillRun)
{
    LogCapture log;
    FakeSleep sleep;
    JobScheduler scheduler(2, 1);
    ASSERT_EQ(scheduler.BeginGroup(), 0);
    const int noGroup = scheduler.BeginGroup();
    ASSERT_EQ(noGroup, -1);
    std::atomic<int> counter{0};
    Work work;
    work.input = 3;
    work.counter = &counter;
    void* result = nullptr;
    EXPECT_TRUE(scheduler.SubmitJob(noGroup, Square, &work, &result));
    EXPECT_EQ(counter.load(), 1) << "a job that cannot be queued runs at once rather than being lost";
    EXPECT_EQ(reinterpret_cast<intptr_t>(result), 9);
    scheduler.WaitForGroup(noGroup);
    // SubmitJob and WaitForGroup account for the two reports; the count is read before the next
    // call passes another invalid group.
    EXPECT_EQ(log.Count("Invalid job group ID"), 2) << "the invalid group is reported by both calls";
    EXPECT_FALSE(scheduler.SubmitJobToQueue(5, Square, &work, nullptr)) << "an invalid group is not queued";
    scheduler.WaitForGroup(0);
}

// Both flags are atomic because one thread spins on each while another sets it.
struct Gate
{
    std::atomic<bool> open{false};
    std::atomic<bool> entered{false};
};

void* WaitAtGate(void* userData)
{
    Gate* gate = static_cast<Gate*>(userData);
    gate->entered = true;
    while (!gate->open)
        sched_yield();
    return nullptr;
}

TEST(JobScheduler, PendingJobsGrowTheQueueInsteadOfBlocking)
{
    FakeSleep sleep;
    JobScheduler scheduler(1, 4);
    ASSERT_NE(scheduler.GetQueue(), nullptr);
    EXPECT_EQ(scheduler.GetQueue()->GetCapacity(), 33);

    Gate gate;
    std::atomic<int> counter{0};
    std::vector<Work> work(40);
    const int group = scheduler.BeginGroup();
    ASSERT_TRUE(scheduler.SubmitJob(group, WaitAtGate, &gate, nullptr));
    // The one worker is held at the gate, so the next jobs pile up.
    while (!gate.entered)
        sched_yield();
    for (int i = 0; i < 40; ++i)
    {
        // The input stays 0 since this test looks at the counter alone.
        work[i].counter = &counter;
        ASSERT_TRUE(scheduler.SubmitJob(group, Square, &work[i], nullptr)) << "the push grows, never blocks";
    }
    // The gate job has already left the queue, so 40 jobs are pending. 33 slots hold 32 elements
    // because one stays empty, so one doubling to 66 slots, room for 65, is enough.
    EXPECT_EQ(scheduler.GetQueue()->GetCapacity(), 66) << "40 pending jobs doubled the 33 slots";
    // The gate must open before the wait: the gate job belongs to the same group and would
    // otherwise never finish.
    gate.open = true;
    scheduler.WaitForGroup(group);
    EXPECT_EQ(counter.load(), 40) << "every piled-up job ran";
}

TEST(JobScheduler, ShutdownStopsEveryWorker)
{
    LogCapture log;
    FakeSleep sleep;
    JobScheduler scheduler(3, 4);
    std::atomic<int> counter{0};
    std::vector<Work> work(10);
    const int group = scheduler.BeginGroup();
    for (Work& w : work)
    {
        w.counter = &counter;
        scheduler.SubmitJob(group, Square, &w, nullptr);
    }
    scheduler.WaitForGroup(group);
    scheduler.Shutdown();
    EXPECT_EQ(scheduler.GetQueue(), nullptr);
    EXPECT_EQ(scheduler.GetWorkerCount(), 0);
    EXPECT_TRUE(log.Empty()) << "every worker took its quit job and was joined";
}

int ThreeProcessors()
{
    return 3;
}

TEST(JobScheduler, GlobalSchedulerHasOneWorkerFewerThanProcessors)
{
    FakeSleep sleep;
    PlatformServices services;
    services.getProcessorCount = ThreeProcessors;
    SetPlatformServices(services);
    // This holds only if no earlier test in the process left a global scheduler behind.
    ASSERT_EQ(GetJobScheduler(), nullptr);
    CreateJobScheduler();
    ASSERT_NE(GetJobScheduler(), nullptr);
    EXPECT_EQ(GetJobScheduler()->GetWorkerCount(), 2);
    EXPECT_EQ(GetJobScheduler()->GetGroupCount(), 4);
    DestroyJobScheduler();
    EXPECT_EQ(GetJobScheduler(), nullptr);

    // Default services replace the three-processor answer, both for the second half of this test
    // and for tests that run later.
    SetPlatformServices(PlatformServices());
    CreateJobScheduler();
    EXPECT_EQ(GetJobScheduler()->GetWorkerCount(), 0) << "one processor: every job runs on its submitter";
    DestroyJobScheduler();
}

} // namespace
