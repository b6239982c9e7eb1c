#pragma once

// Internal calls of MirelEngine.FullScreenMovie: a script's movie over the
// whole screen, played while the player is paused.

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// A null path plays nothing (a null reference in the script).
void FullScreenMovie_CUSTOM_INTERNAL_CALL_Play(MonoString* path, const ColorRGBAf* backgroundColor, int controlMode,
                                               int scalingMode, MonoBoolean cancelOnTouch);
MonoBoolean FullScreenMovie_Get_Custom_PropIsPlaying();

} // namespace Mirel
