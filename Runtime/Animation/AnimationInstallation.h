#pragma once

namespace Mirel
{

// Makes the animation classes' state (the event records waiting for the
// main thread) and fills the animation phases of the player's frame
// (Runtime/Misc/PlayerLoopPhases.h): the animate-physics components in each
// fixed step, the others after the Update pass. Called once by the player
// before it starts; a second installation ends the process (status 1).
// CleanupAnimation destroys the state once the player has stopped; tests
// start it over with ResetLayerStateForTests("animation").
void InstallAnimation();
void CleanupAnimation();

} // namespace Mirel
