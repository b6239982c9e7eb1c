#pragma once

// Internal calls of MirelEngine.Screen: the screen manager as scripts see it.

#include "Runtime/Mono/MonoIncludes.h"

#include <cstdint>

namespace Mirel
{

// MirelEngine.Resolution: width, height, refresh rate and a fourth word that
// is always 0.
struct ManagedResolution
{
    int32_t width;
    int32_t height;
    int32_t refreshRate;
    int32_t reserved;
};

ManagedResolution Screen_Get_Custom_PropCurrentResolution();
// Recorded; the screen manager applies it at the end of the frame.
void Screen_CUSTOM_SetResolution(int width, int height, MonoBoolean fullScreen, int preferredRefreshRate);

} // namespace Mirel
