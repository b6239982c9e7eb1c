#pragma once

namespace Mirel
{

// Makes the core's state (the manager slots, the job scheduler) and installs
// what the core answers for itself through its own seams: whether a
// component is enabled (a behaviour's switch; every other component counts
// as enabled). Called once by the player before any other layer; class
// initialisation installs nothing. A second installation ends the process
// (status 1); tests start the state over with ResetLayerStateForTests("core").
void InstallCore();
// Destroys the core's state, after every other layer is cleaned up.
void CleanupCore();

} // namespace Mirel
