#pragma once

namespace Mirel
{

// Installs the graphics layer into the layers beneath it: the texture
// upload conversions into the graphics device, the built-in material that
// renderers without one instantiate, the built-in meshes and material of
// primitive game objects, and what applying a quality level changes in the
// textures and the screen; and the rendering phases of the player's frame
// (the scene's frame start and end, the temporary-buffer pool's collection,
// the dirty renderers, skinning and the cameras). Called once by the player
// before it starts.
void InstallGraphics();

} // namespace Mirel
