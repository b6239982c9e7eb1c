#pragma once

// The game-centre module: the 44 GCLib_ entry points through which the
// scripts authenticate the local player, define the game's boards and
// achievements, report scores and progress, load a range of board entries,
// the player's friends and achievement progress, and show a board.
//
// Every operation that waits for the service keeps one result code that the
// scripts poll each frame and acknowledge: 6 none, 2 pending, 1 success,
// 0 failed. The service is the local game centre (LocalGameCentre.h); its
// answers arrive on its worker thread and cross to the scripts' thread under
// the module's lock.
//
// The module is on when the game-centre file is named (the settings'
// "game_centre_file"); without one GCLib_CheckSupported answers 0 and the
// scripts leave the module alone.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Mirel
{

class LocalGameCentre;

// The file of the local game centre; empty: no game centre. Read by the
// first GCLib_CheckSupported and by GCLib_Init.
void SetGameCentreFile(const std::string& path);
const std::string& GetGameCentreFile();
// How long the service takes to answer (the player's default is 150 ms).
void SetGameCentreDelay(std::chrono::milliseconds delay);
// Whether that delay is counted in the engine's frame time instead of real
// time: a run at a fixed frame rate hands the service each frame's time
// (AdvanceGameCentre) before the frame's scripts run, so that an answer
// lands in the same frame on every run. Read by GCLib_Init.
void SetGameCentreFrameTime(bool frameTime);
// Moves the service's frame time on to the given seconds and returns once
// the answers due by then have arrived. Nothing without a running module or
// in real time.
void AdvanceGameCentre(double seconds);

// The line the shell prints at launch: the game centre and its file, or
// that there is none.
std::string GameCentreLaunchLine();

// A board as the service's leaderboard screen shows it: a title and one
// line per entry, best first.
struct GameCentreBoardView
{
    std::string title;
    std::vector<std::string> lines;
};
// Shows the service's screen over the game until the player closes it; set
// by the shell. Without one GCLib_ShowLeaderboard shows nothing.
void SetGameCentreViewPresenter(std::function<void(const GameCentreBoardView&)> presenter);

// Enters the 44 GCLib_ functions among the native entry points.
void RegisterGameCentreEntryPoints();

// The running module's service (null before GCLib_Init and after
// GCLib_Shutdown): the platform side of the game centre, where a player
// signs in or out on the device.
LocalGameCentre* GetLocalGameCentre();

// The module's state for the process (the file, the delay, the presenter,
// the stored support answer, the running module): made once before the
// shell's start-up, destroyed after the player has stopped. A second
// installation ends the process (status 1); tests start the state over with
// ResetLayerStateForTests("game centre").
void InstallGameCentre();
void CleanupGameCentre();

} // namespace Mirel
