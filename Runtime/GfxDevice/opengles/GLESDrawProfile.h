#pragma once

// A measuring build's look at what each draw costs (the MIREL_DRAW_PROFILE
// build option; never in a shipped player). With the option on and the
// environment variable MIREL_DRAW_PROFILE naming a file, every draw of the
// device is finished on its own: the rasteriser's work before it is done
// first, then the draw is made and finished, and the processor time of the
// calling thread in between is written down (with the rasteriser on the
// main thread, LP_NUM_THREADS=0, all the work of the draw alone). A draw
// finished alone costs more than in its frame, where the rasteriser sets up
// its tiles once and leaves out what a later opaque draw covers: the times
// show which draws fill many pixels, not what a change saves (compare
// builds by their frames for that). One line a draw:
//   draw FRAME INDEX MODE VERTICES BLEND SRC DST ALPHATEST DEPTHTEST TEXTURE PIXELS CALLS CPU_US
// PIXELS: the draw's triangles' area in window pixels inside the viewport
// and the scissor (-1 when its vertices are in a buffer object); CALLS: the
// other GL calls since the draw before it (state changes). A line
//   frame FRAME CPU_US
// closes each frame at the device's end of frame, with the processor time
// of the frame's draws and clears.

namespace Mirel
{

struct GLESDispatch;

// Wraps the table's calls with the profile's when the build and the
// environment ask for it; otherwise leaves it as it is.
void ApplyGLESDrawProfile(GLESDispatch& table);
// The end of the player's frame.
void EndGLESDrawProfileFrame();

} // namespace Mirel
