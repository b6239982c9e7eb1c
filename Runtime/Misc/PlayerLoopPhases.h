#pragma once

// The frame's phases that subsystems take part in, in the order the player
// loop runs them. Each phase is one row of one table (PlayerLoopPhases.cpp):
// a subsystem's installation call fills its rows (InstallGraphics,
// InstallPhysics, InstallAudio, InstallPreloading), the player library
// fills the rows it serves itself, and a row that nothing fills runs
// nothing; the table says which ones are still empty and who will fill them.
// The loop's own steps (time, delayed calls, the behaviour passes, the
// device's frame) sit between the rows in PlayerLoop.

#include <array>

namespace Mirel
{

enum PlayerLoopPhase
{
    // Input that does not come from the platform (a replay) enters before
    // the frame reads any input.
    kPhaseInputFeed,
    kPhaseWebStreams,
    kPhasePreloading,
    // The scene's frame starts with the time manager's render frame count
    // (before the loop advances it).
    kPhaseSceneFrameStart,
    kPhaseCollectUnusedRenderTextures,
    kPhaseCollectUnusedTextMeshes,
    kPhaseInputAxes,
    // A frame whose time scale is zero: no fixed step runs.
    kPhaseTimeScaleZeroFrame,
    // Once before the first of the frame's fixed steps, then per step.
    kPhaseBeforeFixedSteps,
    kPhaseFixedAudio,
    kPhaseFixedAnimation,
    kPhaseFixedStep,
    kPhaseAfterFixedSteps,
    kPhaseGUIInputEvents,
    // After the Update pass.
    kPhaseAnimation,
    kPhaseAfterBehaviourUpdate,
    kPhaseNetwork,
    // After the LateUpdate pass.
    kPhaseAudio,
    kPhaseParticles,
    // Rendering, with the device in a valid state where noted in PlayerLoop.
    kPhaseBeforeRendering,
    kPhaseUpdateDirtyRenderers,
    kPhaseSkinVisibleMeshes,
    kPhaseQueuedScriptMessages,
    kPhaseRenderCameras,
    kPhaseGUIRepaint,
    kPhaseSceneEndOfFrame,
    // After the device's frame ends.
    kPhaseScreenRequests,
    kPhaseFreeFrameAllocations,
    kPlayerLoopPhaseCount
};

typedef void PlayerLoopPhaseFunction();

struct PlayerLoopPhaseRow
{
    // What the phase does, as a reader of the frame says it.
    const char* name;
    // The installation call that fills it in the player, or why it is empty.
    const char* filledBy;
    // False for a phase that the player leaves empty (no subsystem yet).
    bool filledInPlayer;
};

// The table's rows in phase order.
const PlayerLoopPhaseRow& GetPlayerLoopPhaseRow(PlayerLoopPhase phase);

// Fills a phase; null empties it. Returns what filled it before.
PlayerLoopPhaseFunction* SetPlayerLoopPhase(PlayerLoopPhase phase, PlayerLoopPhaseFunction* function);
PlayerLoopPhaseFunction* GetPlayerLoopPhase(PlayerLoopPhase phase);
namespace PlayerLoopPhasesDetail
{
// The filled phases; read through RunPlayerLoopPhase, changed through
// SetPlayerLoopPhase only.
extern std::array<PlayerLoopPhaseFunction*, kPlayerLoopPhaseCount> gFunctions;
} // namespace PlayerLoopPhasesDetail

// Runs a phase; an empty phase does nothing.
inline void RunPlayerLoopPhase(PlayerLoopPhase phase)
{
    if (PlayerLoopPhaseFunction* function = PlayerLoopPhasesDetail::gFunctions[phase])
        function();
}

// Every phase back to what the player library fills itself (the rest
// empty); for tests that fill phases of their own.
void ResetPlayerLoopPhasesForTests();

} // namespace Mirel
