#pragma once

namespace Mirel
{

// Makes the network layer's state (the scripts' RPC names) and fills the
// network phase of the player's frame (Runtime/Misc/PlayerLoopPhases.h): the
// network manager routes what arrived and sends state. Called once by the
// player before it starts; a second installation ends the process (status
// 1). CleanupNetwork destroys the state once the player has stopped; tests
// start it over with ResetLayerStateForTests("network").
void InstallNetwork();
void CleanupNetwork();

} // namespace Mirel
