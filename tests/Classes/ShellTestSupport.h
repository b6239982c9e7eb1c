/*
 * Stands in for the player behind the application shell: each start, loop step, pause and quit is
 * recorded, and pause and quit also set the state that GetPlayerPauseState reports. Tests read the
 * records and can hook into start-up and the loop step.
 */
#pragma once

// A stand-in player and a fake clock for tests of the application shell.

#include "Runtime/Misc/PlayerEntryPoints.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "tests/support/FakeClock.h"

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
        // Runs after the path is stored, so a hook already sees this start. Calling an empty
        // std::function would throw, hence the test.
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

} // namespace Mirel
