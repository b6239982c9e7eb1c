#pragma once

// Internal calls of MirelEngine.RenderTexture: the size getters that
// override MirelEngine.Texture's.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// The render texture's stored width and height.
int RenderTexture_CUSTOM_Internal_GetWidth(MonoObject* mono);
int RenderTexture_CUSTOM_Internal_GetHeight(MonoObject* mono);

} // namespace Mirel
