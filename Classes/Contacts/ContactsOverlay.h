#pragma once

// The contacts and mail module's screens drawn over the frame: the player
// calls DrawContactsScreen (through DrawModuleScreens) into the frame's
// framebuffer after each frame it draws, while a screen is up. The text is
// the shell's baked font (tools/shellfont). The engine's graphics device
// forgets what it knew of the GL state afterwards.

namespace Mirel
{

// Draws the screen that is up (nothing when none is) over a surface of
// width x height pixels, into the bound framebuffer.
void DrawContactsScreen(int width, int height);
// Gives back the font texture (before the context goes away).
void ReleaseContactsScreenResources();

} // namespace Mirel
