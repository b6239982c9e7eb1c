#pragma once

#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <memory>

namespace Mirel
{

class RingBufferQueue;
class Thread;

// Runs short jobs on worker threads in job groups. A batch is
// BeginGroup, any number of SubmitJob into that group, then WaitForGroup on
// the same thread; the group is free again afterwards. Without workers every
// job runs at once on the submitting thread.
class JobScheduler
{
public:
    typedef void* (*JobFunction)(void* userData);

    JobScheduler(int workerCount, int groupCount, int firstProcessor = -1);
    // Shuts down what Shutdown has not.
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // The lowest free group, now taken; -1 (reported) when all are taken.
    int BeginGroup();
    // Queues the job, or runs it at once when there are no workers. A job
    // that cannot be queued (an invalid group, reported, or a queue that
    // cannot grow) is run at once too, so that no job is lost. The result
    // goes to resultAddress when it is not null. A null function is refused
    // (false).
    bool SubmitJob(int group, JobFunction function, void* userData, void** resultAddress);
    // Helps with the queued jobs, waits until every job of the group is
    // done, then frees the group.
    void WaitForGroup(int group);

    // Counts the job into its group and pushes it on the queue. A null
    // function is the quit job of one worker. False for an invalid group or
    // a failed push.
    bool SubmitJobToQueue(int group, JobFunction function, void* userData, void** resultAddress);
    // Pops and runs one job; false when none was run (an empty queue without
    // blocking, or the quit job).
    bool ProcessOneJob(bool blocking);
    // Stops the workers and releases the queue and the groups.
    void Shutdown();

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetGroupCount() const { return m_GroupCount; }
    // The work queue; null when there are no workers.
    RingBufferQueue* GetQueue() const { return m_Queue; }

private:
    struct JobGroup
    {
        Mutex lock;
        std::atomic<int> submitted{0};
        std::atomic<int> done{0};
        std::atomic<bool> isFree{true};
    };
    struct Job
    {
        JobFunction function;
        void* userData;
        void** resultAddress;
        JobGroup* group;
    };

    static void* WorkerLoop(void* scheduler);
    bool IsValidGroup(int group) const;
    static void RunJob(const Job& job);

    RingBufferQueue* m_Queue;
    std::unique_ptr<JobGroup[]> m_Groups;
    int m_GroupCount;
    int m_WorkerCount;
    std::unique_ptr<Thread[]> m_Workers;
};

// The process-wide scheduler: (processor count - 1) workers and 4 groups.
// Created by the engine's graphics start-up, destroyed by its clean-up.
void CreateJobScheduler();
JobScheduler* GetJobScheduler();
void DestroyJobScheduler();

} // namespace Mirel
