#pragma once

#include "Runtime/Threads/ThreadID.h"

#include <atomic>
#include <cstddef>
#include <ctime>

namespace Mirel
{

// Thread priorities as the engine names them; any other value counts as the
// lowest when applied.
enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighestPriority = 4,
};

// One platform thread. Idle after construction, running after Run, finished
// when its entry returns, and joined (idle again) after WaitForExit.
class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);
    // Replaces the real sleep (tests install one that only records).
    typedef void (*SleepFunction)(const timespec& duration);

    Thread();
    // Destroying a thread that was started but not joined is a fault of the
    // owner: it is reported, and the thread is then asked to quit and joined
    // so that it never outlives the object it writes to.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the entry on a new thread. stackSize 0 takes the platform's
    // default; processor is recorded only (-1 for any). A priority set before
    // Run is applied once the thread exists.
    void Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processor = -1);
    // Joins the thread; with signalQuit the entry is first asked to stop
    // (IsQuitSignaled).
    void WaitForExit(bool signalQuit = true);
    // Asks the entry to stop (IsQuitSignaled) without waiting for it.
    void SignalQuit() { m_QuitRequested.store(true, std::memory_order_release); }
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_acquire); }
    int GetProcessor() const { return m_Processor; }

    // The scheduling priority that priority p maps to, between the policy's
    // minimum and maximum and relative to the priority the thread started
    // with.
    static int SchedulingPriorityFor(int priority, int startPriority, int minimum, int maximum);

    static void Sleep(double seconds);
    // How Sleep splits its argument: whole seconds (single precision, the
    // floor) and the remaining microseconds as nanoseconds.
    static timespec SleepDuration(double seconds);
    // Installs the function every Sleep goes through; null restores the real
    // one. Returns the previous function (null when it was the real one).
    static SleepFunction SetSleepFunction(SleepFunction sleep);
    // True while a function installed by SetSleepFunction replaces the real
    // sleep.
    static bool IsSleepReplaced();

    static ThreadID GetCurrentThreadID() { return ::Mirel::GetCurrentThreadID(); }
    static bool IsCurrentThread(ThreadID id) { return ::Mirel::IsCurrentThread(id); }

private:
    static void* ThreadMain(void* thread);

    pthread_t m_Thread;
    bool m_HasHandle;
    int m_StartPriority;
    int m_Processor;
    void* m_UserData;
    EntryFunction m_Entry;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_QuitRequested;
    int m_Priority;
};

} // namespace Mirel
