#pragma once

// What the application shell calls of the player: start-up, one frame, pause
// and resume, quit. The player runtime implements it; the shell reaches it
// through one global pointer set before launch.

#include <string>

namespace Mirel
{

enum PlayerPauseState
{
    kPlayerRunning = 0,
    kPlayerPausedOrQuitting = 2,
};

class PlayerEntryPoints
{
public:
    virtual ~PlayerEntryPoints() {}
    // Starts the engine from the application's folder; a failed start-up
    // ends the process with status 1.
    virtual void PlayerStartup(const std::string& bundlePath) = 0;
    // One player frame (the loop after the input step).
    virtual void PlayerLoopStep() = 0;
    virtual void PlayerPause(bool paused) = 0;
    virtual bool PlayerQuit() = 0;
    // kPlayerRunning or kPlayerPausedOrQuitting.
    virtual int GetPlayerPauseState() const = 0;
};

PlayerEntryPoints* GetPlayerEntryPoints();
void SetPlayerEntryPoints(PlayerEntryPoints* player);

} // namespace Mirel
