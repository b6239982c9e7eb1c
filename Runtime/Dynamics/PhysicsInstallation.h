#pragma once

namespace Mirel
{

// Makes the physics layer's state (the kit and its scenes, the scene
// reports, the character controllers) and fills the physics phases of the
// player's frame (Runtime/Misc/PlayerLoopPhases.h): the zero-time-scale
// frame, before the fixed steps, each fixed step, after them, and after the
// Update pass, each on the physics manager when there is one. Called once by
// the player before it starts; a second installation ends the process
// (status 1). CleanupPhysics destroys the state once the player has stopped;
// tests start it over with ResetLayerStateForTests("physics").
void InstallPhysics();
void CleanupPhysics();

} // namespace Mirel
