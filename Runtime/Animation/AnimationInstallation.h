#pragma once

namespace Mirel
{

// Fills the animation phases of the player's frame
// (Runtime/Misc/PlayerLoopPhases.h): the animate-physics components in each
// fixed step, the others after the Update pass. Called once by the player
// before it starts.
void InstallAnimation();

} // namespace Mirel
