#pragma once

// The game-centre module's process-wide state, in one record: made by
// InstallGameCentre, destroyed by CleanupGameCentre, started over by tests
// through ResetLayerStateForTests("game centre").

#include "Classes/GameCentre/GCLib.h"
#include "Runtime/Utilities/LayerState.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Mirel
{

// The running module (GCLib.cpp): between GCLib_Init and GCLib_Shutdown.
class GameCentreModule
{
public:
    virtual ~GameCentreModule() = default;
};

struct GameCentreState
{
    // The local game centre's file; empty: no game centre.
    std::string file;
    // How long the service takes to answer.
    std::chrono::milliseconds delay{150};
    // The delay is counted in the frame time the player hands on.
    bool frameTime = false;
    // The last frame time handed on: where a module started later begins.
    double frameSeconds = 0.0;
    // The first GCLib_CheckSupported's answer; -1 before it.
    int supported = -1;
    // Shows a board over the game; set by the shell.
    std::function<void(const GameCentreBoardView&)> presenter;
    std::unique_ptr<GameCentreModule> module;
};

extern LayerState<GameCentreState> gGameCentreState;

} // namespace Mirel
