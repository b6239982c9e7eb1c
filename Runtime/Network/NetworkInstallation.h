#pragma once

namespace Mirel
{

// Fills the network phase of the player's frame (Runtime/Misc/PlayerLoopPhases.h):
// the network manager routes what arrived and sends state. Called once by the
// player before it starts.
void InstallNetwork();

} // namespace Mirel
