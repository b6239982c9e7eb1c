#pragma once

// The player runtime's process-wide state, in one record: made by
// InstallPlayerRuntime, destroyed by CleanupPlayerRuntime, started over by
// tests through ResetLayerStateForTests("player runtime").

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Input/IDList.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerEntryPoints.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/LayerState.h"

#include <memory>
#include <set>
#include <string>

namespace Mirel
{

class GUIManager;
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

    // The platform's screen, from InitScreenManager to CleanupScreenManager.
    std::unique_ptr<ScreenManager> screenManager;
    // The GUI manager in use: the engine's own, or one a test or a benchmark
    // set.
    GUIManager* guiManager = nullptr;
    // The one the engine's singletons made: it goes with the record when the
    // player stops before it deleted its singletons (a start-up that failed).
    struct GUIManagerDeleter
    {
        void operator()(GUIManager* manager) const;
    };
    std::unique_ptr<GUIManager, GUIManagerDeleter> engineGUIManager;
    // Made on first use, deleted by DeletePreloadManager.
    std::unique_ptr<PreloadManager> preloadManager;

    // The level last integrated (-1 before the first) and the instance IDs
    // of the objects that survive the next level's load.
    int loadedLevel = -1;
    std::set<int> keptObjects;

    // The in-game windows' control IDs, and the counter every IDList draws
    // its new control IDs from.
    IDList inGameWindowsIDList;
    int nextControlID = 1;

    // The built-in resources' rows, filled at start-up with the instance IDs
    // of this life.
    BuiltinResourceTable builtinResources;
};

extern LayerState<PlayerRuntimeState> gPlayerRuntimeState;

} // namespace Mirel
