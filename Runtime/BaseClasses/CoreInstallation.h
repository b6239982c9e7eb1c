#pragma once

namespace Mirel
{

// Installs what the core answers for itself through its own seams: whether
// a component is enabled (a behaviour's switch; every other component counts
// as enabled). Called once by the player before it starts; class
// initialisation installs nothing.
void InstallCore();

} // namespace Mirel
