/*
 * Wraps a POSIX thread, its priority and a replaceable sleep. Run starts ThreadMain, which calls
 * the entry and clears the running flag when the entry returns. That flag and the handle are
 * separate: a finished thread still has a handle until WaitForExit or the destructor joins it.
 * Quitting is cooperative, since the request is just a flag the entry may look at.
 */
#include "Runtime/Threads/Thread.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <sched.h>

namespace Mirel
{

namespace
{

void RealSleep(const timespec& duration)
{
    timespec remaining = duration;
    // A signal cuts nanosleep short; sleep the rest.
    while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR)
    {
    }
}

// Null stands for the real sleep. Atomic because one thread may replace it while others sleep.
std::atomic<Thread::SleepFunction> gSleepFunction{nullptr};

} // namespace

Thread::Thread()
    : m_Thread()
    , m_HasHandle(false)
    , m_StartPriority(0)
    , m_Processor(-1)
    , m_UserData(nullptr)
    , m_Entry(nullptr)
    , m_Running(false)
    , m_QuitRequested(false)
    , m_Priority(kNormalPriority)
{
}

Thread::~Thread()
{
    if (IsRunning() || m_HasHandle)
    {
        ErrorString("***Thread was not cleaned up!***");
        if (m_HasHandle)
        {
            m_QuitRequested.store(true, std::memory_order_release);
            pthread_join(m_Thread, nullptr);
            m_HasHandle = false;
        }
    }
}

void Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor)
{
    // All of this is set before pthread_create, since the new thread reads the entry and user data
    // at once. Setting the running flag afterwards could overwrite the false stored by an entry
    // that has already returned.
    m_UserData = userData;
    m_Entry = entry;
    m_QuitRequested.store(false, std::memory_order_release);
    m_Running.store(true, std::memory_order_release);
    m_StartPriority = 0;

    pthread_attr_t attributes;
    pthread_attr_t* useAttributes = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stackSize);
        useAttributes = &attributes;
    }
    int rc = pthread_create(&m_Thread, useAttributes, ThreadMain, this);
    if (useAttributes)
        pthread_attr_destroy(useAttributes);
    if (rc != 0)
    {
        // Nothing runs: the thread must not look running, nor be joined.
        ErrorString(Format("Failed to create a thread (error:%d)", rc));
        m_Running.store(false, std::memory_order_release);
        m_HasHandle = false;
        return;
    }
    m_HasHandle = true;

    int outputPolicy = 0;
    // Zeroed so that the start priority has a defined value even if the query below fails.
    sched_param param = {};
    // A short entry may already have ended, and the query of an ended thread
    // fails in more than one way (ESRCH, or another code while it exits):
    // only a failure for a thread that still runs is worth a report.
    rc = pthread_getschedparam(m_Thread, &outputPolicy, &param);
    if (rc != 0 && rc != ESRCH && m_Running.load(std::memory_order_acquire))
        ErrorString("pthread_getschedparam(m_Thread, &outputPolicy, &param)");
    m_StartPriority = param.sched_priority;
    m_Processor = processor;

    // SetPriority skips a value equal to the current one, so the stored priority is put back to
    // normal first; otherwise a priority chosen before Run would not reach the thread.
    if (m_Priority != kNormalPriority)
    {
        int wanted = m_Priority;
        m_Priority = kNormalPriority;
        SetPriority(wanted);
    }
}

void* Thread::ThreadMain(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    void* result = thread->m_Entry(thread->m_UserData);
    // The last access to the object from this thread. The entry's result goes to pthread_exit's
    // slot, which the joins here do not read.
    thread->m_Running.store(false, std::memory_order_release);
    return result;
}

// Example: with limits 1 and 99 and a start priority of 51, low gives 1, below normal 1 + 50 / 2 =
// 26, normal 51 and highest 99. A value without a name, such as 3, gives the minimum. Where both
// limits are equal, as under Linux's default policy, the priority makes no difference.
int Thread::SchedulingPriorityFor(int priority, int startPriority, int minimum, int maximum)
{
    switch (priority)
    {
    case kLowPriority:
        return minimum;
    case kBelowNormalPriority:
        return minimum + (startPriority - minimum) / 2;
    case kNormalPriority:
        return startPriority;
    case kHighestPriority:
        return maximum;
    default:
        return minimum;
    }
}

void Thread::SetPriority(int priority)
{
    // For a thread that is not running the value is just recorded, and the next Run applies it.
    if (IsRunning() && m_HasHandle && priority != m_Priority)
    {
        // ESRCH: the thread ended meanwhile, so there is nothing to change.
        int policy = 0;
        sched_param param = {};
        int rc = pthread_getschedparam(m_Thread, &policy, &param);
        if (rc != 0 && rc != ESRCH)
            ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");
        if (rc != ESRCH)
        {
            const int minimum = sched_get_priority_min(policy);
            const int maximum = sched_get_priority_max(policy);
            // Computed from the priority the thread started with, not its present one, so repeated
            // changes do not add up and normal restores the start value.
            param.sched_priority = SchedulingPriorityFor(priority, m_StartPriority, minimum, maximum);
            rc = pthread_setschedparam(m_Thread, policy, &param);
            if (rc != 0 && rc != ESRCH)
                ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
        }
    }
    m_Priority = priority;
}

// The quit request has an effect only if the entry looks at it; JobScheduler's workers do not and
// stop on a quit job instead. Without either, the join blocks until the entry returns by itself.
void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        m_QuitRequested.store(true, std::memory_order_release);
    // Joined even when the entry has already returned, as the handle still holds the thread's
    // resources. Clearing the flag keeps the destructor from joining a second time.
    if (m_HasHandle)
    {
        int rc = pthread_join(m_Thread, nullptr);
        if (rc != 0)
            ErrorString(Format("Error joining threads: %d", rc));
        m_HasHandle = false;
    }
    if (IsRunning())
        ErrorString("Thread shouldn't be running anymore");
    m_Running.store(false, std::memory_order_release);
}

// Splits 1.25 into 1 second and 250000 microseconds, stored as 250000000 nanoseconds. A negative
// -0.5 becomes -1 second plus 500000000 nanoseconds.
timespec Thread::SleepDuration(double seconds)
{
    const float single = float(seconds);
    double whole = 0.0;
    if (single > 0.0f)
        whole = std::trunc(double(single));
    else if (single < 0.0f)
        whole = std::floor(double(single));
    // Out-of-range and not-a-number inputs must not reach an integer
    // conversion.
    if (!(whole >= double(INT_MIN)))
        whole = double(INT_MIN);
    // The negated test above also catches not-a-number, which ends up at INT_MIN; values that are
    // too large stop at INT_MAX.
    if (whole > double(INT_MAX))
        whole = double(INT_MAX);

    timespec duration;
    duration.tv_sec = time_t(whole);
    // Single precision can round the whole part up: 0.99999999 gives 1, and the rest turns
    // negative. Such a rest, or one of a second or more after clamping, counts as 0, which keeps
    // tv_nsec in its valid range. Fractions of a microsecond are dropped.
    const double micros = (seconds - whole) * 1000000.0;
    long nanos = 0;
    if (micros > 0.0 && micros < 1000000.0)
        nanos = long(micros) * 1000;
    duration.tv_nsec = nanos;
    return duration;
}

void Thread::Sleep(double seconds)
{
    const timespec duration = SleepDuration(seconds);
    // Loaded once, so the test and the call use the same pointer even if another thread replaces
    // it in between.
    SleepFunction sleep = gSleepFunction.load(std::memory_order_acquire);
    if (sleep)
        sleep(duration);
    else
        RealSleep(duration);
}

bool Thread::IsSleepReplaced()
{
    return gSleepFunction.load(std::memory_order_acquire) != nullptr;
}

Thread::SleepFunction Thread::SetSleepFunction(SleepFunction sleep)
{
    // Swaps in one atomic step, so the caller gets exactly the function it displaced and can put
    // it back later.
    return gSleepFunction.exchange(sleep, std::memory_order_acq_rel);
}

} // namespace Mirel
