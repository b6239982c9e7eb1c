#pragma once

namespace Mirel
{

struct GraphicsFolderHooks;

// Installs the graphics layer into the layers beneath it: the texture
// upload conversions into the graphics device, the built-in material that
// renderers without one instantiate, the built-in meshes and material of
// primitive game objects, and what applying a quality level changes in the
// textures and the screen; the calls of the textures, fonts and renderers up
// to the cameras and the GUI; and the rendering phases of the player's frame
// (the scene's frame start and end, the temporary-buffer pool's collection,
// the dirty renderers, skinning and the cameras). Called once by the player
// before it starts.
void InstallGraphics();

// The calls of the graphics layer's lower folders up to the cameras and the
// GUI (the screen's viewport after a render texture, the text mesh flush
// after a font's texture is made again, the built-in font, the held GUI
// texture draws' material); InstallGraphics installs them.
GraphicsFolderHooks MakeGraphicsFolderHooks();

} // namespace Mirel
