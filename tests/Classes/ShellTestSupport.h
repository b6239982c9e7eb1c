#pragma once

// A stand-in player and a fake clock for tests of the application shell.

#include "Runtime/Misc/PlayerEntryPoints.h"
#include "Runtime/Utilities/MonotonicClock.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Mirel
{

class FakePlayer : public PlayerEntryPoints
{
public:
    void PlayerStartup(const std::string& bundlePath) override
    {
        startups.push_back(bundlePath);
        if (onStartup)
            onStartup();
    }
    void PlayerLoopStep() override
    {
        ++loopSteps;
        if (onLoopStep)
            onLoopStep();
    }
    void PlayerPause(bool paused) override
    {
        pauses.push_back(paused);
        state = paused ? kPlayerPausedOrQuitting : kPlayerRunning;
    }
    bool PlayerQuit() override
    {
        ++quits;
        state = kPlayerPausedOrQuitting;
        return true;
    }
    int GetPlayerPauseState() const override { return state; }

    std::vector<std::string> startups;
    std::atomic<int> loopSteps{0};
    std::vector<bool> pauses;
    int quits = 0;
    int state = kPlayerRunning;
    std::function<void()> onStartup;
    std::function<void()> onLoopStep;
};

// Time moves only when told to; sleeping records the request and advances it.
class LockedFakeClock : public MonotonicClock
{
public:
    double GetSecondsSinceStartup() override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Now;
    }
    void Sleep(double seconds) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        sleeps.push_back(seconds);
        m_Now += seconds;
    }
    void Advance(double seconds)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Now += seconds;
    }
    std::vector<double> Sleeps()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return sleeps;
    }

private:
    std::mutex m_Mutex;
    double m_Now = 1000.0;
    std::vector<double> sleeps;
};

} // namespace Mirel
