#pragma once

namespace Mirel
{

// The rendering's state for the process (the rendering pass's flags, the
// hidden materials of image filters, GUI textures, flares and halos, the
// flare manager, the GUI layers' elements, the grab passes' textures, the
// global fog mode, the GUI draws held for batching, the cullers, the pending
// renderers, the skin list and jobs, the particle emitters and generators,
// the temporary-buffer pool): made once before the first camera draws, destroyed after
// the player has stopped. A second installation ends the process (status 1);
// tests start the state over with ResetLayerStateForTests("rendering").
void InstallRendering();
void CleanupRendering();

} // namespace Mirel
