#pragma once

// The player's life cycle between the application shell and the engine, and
// one frame of the engine. Everything here runs on the main thread.
//
// Phases of a run:
//   start-up   PlayerStartup: folders, managed runtime, engine without
//              graphics (classes, persistent manager, preloaded settings),
//              orientation, graphics device, engine graphics (job scheduler,
//              every global manager), touch input, the first level.
//   frames     PlayerLoopStep, paced by the shell: PlayerLoop, then a quit
//              that a script asked for during the frame.
//   pause      PlayerPause / SetPlayerPause: while paused no frame runs.
//   shutdown   PlayerQuit / PlayerCleanup: scripts and managers are told,
//              preloading stops, preferences are written, CleanupEngine
//              takes everything down in the reverse order of start-up.

#include <string>

namespace Mirel
{

// --- start-up and shutdown ---

// Runs the start-up sequence; a failed stage prints its line and ends the
// process with status 1 (false is returned only where the engine hooks'
// exitProcess returns).
bool PlayerStartup(const std::string& bundlePath);
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath);
bool InitializeEngine();
bool PlayerInitEngineGraphics();
bool InitializeEngineGraphics();
void PlayerLoadFirstLevel();
void InitGyroscope();

// The data folder is the bundle's "Data" unless the command line named one.
// An empty folder restores the default.
void SetPlayerDataFolderOverride(const std::string& dataFolder);
std::string GetPlayerDataFolder(const std::string& bundlePath);

// The allowed-autorotation mask from the four allowedAutorotateTo flags
// (portrait, portrait upside down, landscape right, landscape left) and the
// requested orientation from defaultScreenOrientation.
int AutorotationMaskFromSettings(const bool allowedAutorotateTo[4]);
int RequestedOrientationFromSetting(int defaultScreenOrientation);

enum
{
    kPlayerStateRunning = 0,
    kPlayerStatePausedOrQuitting = 2,
};

void PlayerPause(bool paused);
void SetPlayerPause(int newState);
int GetPlayerPauseState();
// MirelEngine.Application runInBackground, kept in the player settings:
// switching it on while paused resumes the player at once.
bool GetRunInBackground();
void SetRunInBackground(bool runInBackground);

bool NotifyPlayerQuit(bool forced);
bool PlayerCleanup(bool fullCleanup, bool forced);
bool PlayerQuit();
void CleanupEngine();

// --- the frame ---

// One paced frame: nothing unless the player runs; after the frame, a quit
// request ends the player (exit status 0).
void PlayerLoopStep();
// One frame; true also when refused by the recursion guard.
bool PlayerLoop(bool performRendering = true);
int GetTargetFrameRate();
// MirelEngine.Application targetFrameRate (-1 by default).
int GetApplicationTargetFrameRate();
void SetApplicationTargetFrameRate(int rate);
void BeginPlayerFrame();
void UpdateMouseInsideWindow();

// The player's state for the process (the pause state, the first-frame
// flag, the target frame rate, the data folder, the default transform):
// made once before start-up, destroyed after the player has stopped. A
// second installation ends the process (status 1); tests start the state
// over with ResetLayerStateForTests("player runtime").
void InstallPlayerRuntime();
void CleanupPlayerRuntime();

class Transform;
// The hidden identity transform that statically batched renderers without a
// root of their own are placed by: made when the engine's graphics start
// (once), destroyed at clean-up; null in between.
void CreateDefaultTransform();
void DestroyDefaultTransform();
Transform* GetDefaultTransform();

class PlayerEntryPoints;
// The player as the application shell sees it.
PlayerEntryPoints& GetEnginePlayerEntryPoints();

} // namespace Mirel
