#pragma once

// Internal calls of MirelEngine.Input: the touches of the current frame.

#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// An index outside the current touches raises MirelException
// "Index out of bounds.".
TouchRecord Input_CUSTOM_GetTouch(int index);

} // namespace Mirel
