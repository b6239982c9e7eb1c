/*
 * Holds the function pointer behind each phase of the frame, next to a table that describes the
 * phases. The pointers start with the player library's own fills, installation calls replace them
 * through SetPlayerLoopPhase, and RunPlayerLoopPhase calls whatever is there. The table is purely
 * descriptive: changing a row's text or its filledInPlayer flag does not change what runs.
 */
#include "Runtime/Misc/PlayerLoopPhases.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerPlatform.h"
#include "Runtime/Misc/ScreenManager.h"

namespace Mirel
{

namespace
{

// Every phase of the frame, in the order PlayerLoop runs them. A phase that
// nothing fills says so here and nowhere else.
const PlayerLoopPhaseRow kPhaseRows[kPlayerLoopPhaseCount] = {
    {"input feed",
     "empty: the shell feeds the input replay before the frame's input step (AppController::FeedInputReplay)", false},
    {"web streams", "InstallWebStreams", true},
    {"preloading", "InstallPreloading", true},
    {"scene frame start", "InstallGraphics", true},
    {"collect unused render textures", "InstallGraphics", true},
    {"collect unused text meshes", "InstallGraphics", true},
    {"input axes", "the player library", true},
    {"time scale zero frame", "InstallPhysics", true},
    {"before fixed steps", "InstallPhysics", true},
    {"fixed audio", "InstallAudio", true},
    {"fixed animation", "InstallAnimation", true},
    {"fixed step", "InstallPhysics", true},
    {"after fixed steps", "InstallPhysics", true},
    {"GUI input events", "the player library", true},
    {"animation", "InstallAnimation", true},
    {"after behaviour update", "InstallPhysics", true},
    {"network", "InstallNetwork", true},
    {"audio", "InstallAudio", true},
    {"particles", "InstallGraphics", true},
    {"before rendering", "empty (the shell's, with --draw-screenshots-only: a script's quit draws its frame)", false},
    {"update dirty renderers", "InstallGraphics", true},
    {"skin visible meshes", "InstallGraphics", true},
    {"queued script messages", "the player library", true},
    {"render cameras", "InstallGraphics", true},
    {"GUI repaint", "the player library", true},
    {"scene end of frame", "InstallGraphics", true},
    {"screen requests", "the player library", true},
    {"free frame allocations", "empty: no per-frame allocator yet", false},
};

// The player library's own phases.

void ProcessInputAxes()
{
    // Managers are fetched on every run, here and in the phases below, so one created or removed
    // between frames needs no new registration.
    if (InputManager* input = GetInputManagerPtr())
        input->ProcessAxes();
}

void ProcessGUIInputEvents()
{
    if (GUIManager* gui = GetGUIManagerPtr())
        gui->ProcessInputEvents();
}

void RepaintGUI()
{
    if (GUIManager* gui = GetGUIManagerPtr())
        gui->Repaint();
}

void DispatchQueuedScriptMessages()
{
    // Stays silent until InstallPlayerPlatform supplies the function; the phase itself is filled
    // from the start.
    if (GetPlayerPlatform().dispatchQueuedMessages)
        GetPlayerPlatform().dispatchQueuedMessages();
}

void ApplyScreenRequests()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ApplyPendingRequests();
}

// The player library's own fills, the rest empty.
constexpr std::array<PlayerLoopPhaseFunction*, kPlayerLoopPhaseCount> PlayerLibraryPhases()
{
    // The braces set every entry to null, so phases not assigned below are empty.
    std::array<PlayerLoopPhaseFunction*, kPlayerLoopPhaseCount> functions{};
    functions[kPhaseInputAxes] = &ProcessInputAxes;
    functions[kPhaseGUIInputEvents] = &ProcessGUIInputEvents;
    functions[kPhaseGUIRepaint] = &RepaintGUI;
    functions[kPhaseQueuedScriptMessages] = &DispatchQueuedScriptMessages;
    functions[kPhaseScreenRequests] = &ApplyScreenRequests;
    return functions;
}

} // namespace

// Filled before any installation call runs: constant initialisation, not a
// constructor whose order among files is unknown.
std::array<PlayerLoopPhaseFunction*, kPlayerLoopPhaseCount> PlayerLoopPhasesDetail::gFunctions = PlayerLibraryPhases();

// The enum value is the row number: kPhaseInputAxes is 6 and must find "input axes" at index 6. A
// phase added to the enum therefore needs its row at the same position; a forgotten row still
// compiles, shifts the later ones and leaves a null name at the end. The count itself is not a
// valid phase.
const PlayerLoopPhaseRow& GetPlayerLoopPhaseRow(PlayerLoopPhase phase)
{
    return kPhaseRows[phase];
}

// Replaces rather than chains: the earlier function no longer runs unless the caller keeps the
// returned pointer and calls it or puts it back.
PlayerLoopPhaseFunction* SetPlayerLoopPhase(PlayerLoopPhase phase, PlayerLoopPhaseFunction* function)
{
    PlayerLoopPhaseFunction*& slot = PlayerLoopPhasesDetail::gFunctions[phase];
    PlayerLoopPhaseFunction* previous = slot;
    slot = function;
    return previous;
}

PlayerLoopPhaseFunction* GetPlayerLoopPhase(PlayerLoopPhase phase)
{
    return PlayerLoopPhasesDetail::gFunctions[phase];
}

// Overwrites the whole array, so fills made by subsystem installation calls are lost as well and
// must be installed again if a test needs them.
void ResetPlayerLoopPhasesForTests()
{
    PlayerLoopPhasesDetail::gFunctions = PlayerLibraryPhases();
}

} // namespace Mirel
