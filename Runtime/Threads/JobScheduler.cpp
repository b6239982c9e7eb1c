/*
 * Runs jobs on worker threads that share one queue, and counts them per group so that a batch can
 * be waited for. SubmitJob counts a job into its group and pushes it; a worker, or the thread
 * inside WaitForGroup, pops it in ProcessOneJob, and RunJob calls it and raises the group's done
 * count. The wait ends when done equals submitted. A job that cannot be queued runs on the
 * submitting thread and belongs to no group.
 */
#include "Runtime/Threads/JobScheduler.h"

#include "Runtime/BaseClasses/CoreState.h"

#include "Runtime/Threads/RingBufferQueue.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformServices.h"

#include <sched.h>

namespace Mirel
{

namespace
{
constexpr int kGlobalGroupCount = 4;
} // namespace

JobScheduler::JobScheduler(int workerCount, int groupCount, int firstProcessor)
    : m_Queue(nullptr)
    , m_Groups(new JobGroup[groupCount > 0 ? groupCount : 0])
    , m_GroupCount(groupCount > 0 ? groupCount : 0)
    , m_WorkerCount(workerCount > 0 ? workerCount : 0)
{
    // With no workers the queue stays null, and the other methods take that as the sign that jobs
    // run inside SubmitJob.
    if (m_WorkerCount == 0)
        return;
    m_Workers.reset(new Thread[m_WorkerCount]);
    // The queue must exist before the first worker starts: a worker that found it null would leave
    // its loop at once. Capacity 0 makes it growable, so a submit does not block on a full queue.
    m_Queue = new RingBufferQueue(int(sizeof(Job)), 0);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].Run(WorkerLoop, this, 0, firstProcessor < 0 ? -1 : firstProcessor + i);
}

JobScheduler::~JobScheduler()
{
    Shutdown();
}

bool JobScheduler::IsValidGroup(int group) const
{
    // The unsigned comparison rejects negative numbers as well: -1 turns into a huge value. After
    // Shutdown the count is 0 and no group is valid.
    return unsigned(group) < unsigned(m_GroupCount);
}

void* JobScheduler::WorkerLoop(void* scheduler)
{
    JobScheduler* self = static_cast<JobScheduler*>(scheduler);
    // The blocking call returns false when it pops a quit job, which is how the thread ends.
    while (self->ProcessOneJob(true))
    {
    }
    return nullptr;
}

void JobScheduler::RunJob(const Job& job)
{
    void* result = job.function(job.userData);
    if (job.resultAddress)
    {
        std::atomic_thread_fence(std::memory_order_release);
        *job.resultAddress = result;
    }
    // The done count goes up last, after the result is stored, so a waiter that sees the count
    // also finds the result. Jobs run directly by SubmitJob have no group and are not counted.
    if (job.group)
    {
        MutexLock lock(job.group->lock);
        job.group->done.fetch_add(1, std::memory_order_acq_rel);
    }
}

bool JobScheduler::ProcessOneJob(bool blocking)
{
    if (!m_Queue)
        return false;
    Job job;
    if (!m_Queue->PopFront(&job, blocking))
        return false;
    if (!job.function)
        return false;
    RunJob(job);
    return true;
}

bool JobScheduler::SubmitJob(int group, JobFunction function, void* userData, void** resultAddress)
{
    // Queued, a null function would be taken for a worker's quit job.
    if (!function)
        return false;
    if (m_WorkerCount > 0 && SubmitJobToQueue(group, function, userData, resultAddress))
        return true;
    // The null group matters: a failed queue attempt has left the submitted count as it was, so
    // raising done here would unbalance the group.
    RunJob(Job{function, userData, resultAddress, nullptr});
    return true;
}

bool JobScheduler::SubmitJobToQueue(int group, JobFunction function, void* userData, void** resultAddress)
{
    if (!IsValidGroup(group))
    {
        ErrorString("Invalid job group ID");
        return false;
    }
    if (!m_Queue)
        return false;
    JobGroup* jobGroup = &m_Groups[group];
    // Counted before the push, because a worker may finish the job at once and done must not run
    // ahead of submitted.
    if (function)
    {
        MutexLock lock(jobGroup->lock);
        jobGroup->submitted.fetch_add(1, std::memory_order_acq_rel);
    }
    Job job = {function, userData, resultAddress, jobGroup};
    if (m_Queue->PushBack(&job, false))
        return true;
    // Not queued: it must not be waited for.
    if (function)
    {
        MutexLock lock(jobGroup->lock);
        jobGroup->submitted.fetch_sub(1, std::memory_order_acq_rel);
    }
    return false;
}

int JobScheduler::BeginGroup()
{
    for (int i = 0; i < m_GroupCount; ++i)
    {
        JobGroup& group = m_Groups[i];
        bool expected = true;
        // The exchange lets just one of several competing threads take the group. The counts are
        // reset here since WaitForGroup leaves them as they were, for example 5 and 5 after a
        // batch of five.
        if (group.isFree.compare_exchange_strong(expected, false, std::memory_order_acq_rel))
        {
            MutexLock lock(group.lock);
            group.submitted.store(0, std::memory_order_release);
            group.done.store(0, std::memory_order_release);
            return i;
        }
    }
    ErrorString("JobScheduler: too many job groups");
    return -1;
}

// The helping loop runs whatever is queued, jobs of other groups included. An empty queue does not
// mean the group is done, as workers may still be running its last jobs. The submitted count is
// read once, so every submit into the group must come before this call, and the group number must
// not be used after it.
void JobScheduler::WaitForGroup(int group)
{
    if (!IsValidGroup(group))
    {
        ErrorString("Invalid job group ID");
        return;
    }
    JobGroup& jobGroup = m_Groups[group];
    if (m_Queue)
    {
        // The waiting thread works too: with one worker two processors share
        // the jobs.
        while (ProcessOneJob(false))
        {
        }
        const int submitted = jobGroup.submitted.load(std::memory_order_acquire);
        // The last jobs run on the workers; give them the processor while
        // waiting rather than spinning against them.
        while (jobGroup.done.load(std::memory_order_acquire) != submitted)
            sched_yield();
    }
    jobGroup.isFree.store(true, std::memory_order_release);
}

// Quit jobs go in behind the jobs already queued, so those are run first; each worker takes one
// quit job and stops. The queue and groups are released after the joins because workers use both
// until they end. Afterwards SubmitJob runs jobs directly, and a second call finds nothing left to
// stop.
void JobScheduler::Shutdown()
{
    if (m_Queue)
    {
        // One quit job per worker; it belongs to no group, so nothing waits
        // for it.
        const Job quit = {nullptr, nullptr, nullptr, nullptr};
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Queue->PushBack(&quit, true);
        while (m_Queue->GetSize() > 0)
            Thread::Sleep(0.001);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].WaitForExit(true);
        m_Workers.reset();
        delete m_Queue;
        m_Queue = nullptr;
    }
    m_WorkerCount = 0;
    m_Groups.reset();
    m_GroupCount = 0;
}

void CreateJobScheduler()
{
    std::unique_ptr<JobScheduler>& scheduler = gCoreState->jobScheduler;
    // On four processors this gives three workers, with the waiting thread as the fourth; on one
    // processor there are none and jobs run directly. An existing scheduler is kept.
    if (!scheduler)
        scheduler.reset(new JobScheduler(PlatformGetProcessorCount() - 1, kGlobalGroupCount, -1));
}

JobScheduler* GetJobScheduler()
{
    return gCoreState->jobScheduler.get();
}

void DestroyJobScheduler()
{
    // The destructor stops the workers.
    gCoreState->jobScheduler.reset();
}

} // namespace Mirel
