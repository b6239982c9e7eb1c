#pragma once

namespace Mirel
{

// The graphics device's state for the process (the global device, the
// graphics capabilities, the current framebuffer, the vertex arrays switched
// on, the static batches' index list, the program cache): made once before
// anything asks for the device or its capabilities, destroyed after the
// player has stopped. A second installation ends the process (status 1);
// tests start the state over with ResetLayerStateForTests("graphics device").
void InstallGraphicsDevice();
void CleanupGraphicsDevice();

} // namespace Mirel
