#pragma once

#include "Runtime/Threads/Thread.h"

#include <functional>
#include <mutex>
#include <sched.h>
#include <vector>

namespace Mirel
{

// Replaces every Thread::Sleep while it lives: nothing waits, each duration
// is recorded, and an optional action runs on each pause (it receives the
// pause's number, from 1).
class FakeSleep
{
public:
    explicit FakeSleep(std::function<void(int)> onPause = nullptr)
    {
        std::lock_guard<std::mutex> lock(Lock());
        Durations().clear();
        Action() = std::move(onPause);
        m_Previous = Thread::SetSleepFunction(&Record);
    }
    ~FakeSleep()
    {
        Thread::SetSleepFunction(m_Previous);
        std::lock_guard<std::mutex> lock(Lock());
        Action() = nullptr;
    }
    FakeSleep(const FakeSleep&) = delete;
    FakeSleep& operator=(const FakeSleep&) = delete;

    std::vector<timespec> Pauses() const
    {
        std::lock_guard<std::mutex> lock(Lock());
        return Durations();
    }
    int Count() const { return int(Pauses().size()); }

private:
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<timespec>& Durations()
    {
        static std::vector<timespec> durations;
        return durations;
    }
    static std::function<void(int)>& Action()
    {
        static std::function<void(int)> action;
        return action;
    }
    static void Record(const timespec& duration)
    {
        std::function<void(int)> action;
        int number;
        {
            std::lock_guard<std::mutex> lock(Lock());
            Durations().push_back(duration);
            number = int(Durations().size());
            action = Action();
        }
        if (action)
            action(number);
        // Whoever sleeps in a loop waits for another thread: let it run.
        sched_yield();
    }

    Thread::SleepFunction m_Previous;
};

} // namespace Mirel
