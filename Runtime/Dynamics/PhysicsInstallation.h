#pragma once

namespace Mirel
{

// Fills the physics phases of the player's frame (Runtime/Misc/PlayerLoopPhases.h):
// the zero-time-scale frame, before the fixed steps, each fixed step, after
// them, and after the Update pass, each on the physics manager when there
// is one. Called once by the player before it starts.
void InstallPhysics();

} // namespace Mirel
