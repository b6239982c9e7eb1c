#pragma once

// The player runtime's process-wide state, in one record: made by
// InstallPlayerRuntime, destroyed by CleanupPlayerRuntime, started over by
// tests through ResetLayerStateForTests("player runtime").

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerEntryPoints.h"
#include "Runtime/Utilities/LayerState.h"

#include <memory>
#include <string>

namespace Mirel
{

class Transform;

struct PlayerRuntimeState
{
    int pauseState = kPlayerStateRunning;
    bool insidePlayerLoop = false;
    bool firstFrame = true;
    int targetFrameRate = -1;
    bool engineGraphicsInitialized = false;
    bool cleanedUp = false;
    bool gyroscopeStarted = false;
    std::string dataFolderOverride;
    // The renderers' shared hidden default transform.
    PPtr<Transform> defaultTransform;
    // Where the screenshot a script asked for goes at the end of the frame;
    // empty when none is asked for. Main thread only, as the scripts that
    // ask and the frame that answers.
    std::string pendingScreenshotPath;
    // The engine's player as the shell drives it, made on first use.
    std::unique_ptr<PlayerEntryPoints> enginePlayer;
};

extern LayerState<PlayerRuntimeState> gPlayerRuntimeState;

} // namespace Mirel
