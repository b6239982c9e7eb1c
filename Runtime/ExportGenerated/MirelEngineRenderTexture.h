#pragma once

// Internal calls of MirelEngine.RenderTexture that do more than forward.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// A colour-only render texture of width x height in the screen's colour
// format, sampled point by point, bound to the managed object; sizes the
// engine refuses raise MirelException.
void RenderTexture_CUSTOM_Internal_Create(MonoObject* self, int width, int height);
// Copies the current target's pixels from (x, y) (from its lower left
// corner) into the texture's lower left corner, on the device: as much as
// both hold. False when nothing was copied (no render textures on this
// device, no surface could be made, or the frame's drawing on the screen is
// left out).
MonoBoolean RenderTexture_CUSTOM_GrabScreen(MonoObject* self, int x, int y);

} // namespace Mirel
