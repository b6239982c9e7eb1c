#pragma once

// Internal calls of MirelEngine.RenderTexture and of the size getters of its
// base, MirelEngine.Texture.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// The texture's width and height through its class's size operations.
int Texture_CUSTOM_Internal_GetWidth(MonoObject* mono);
int Texture_CUSTOM_Internal_GetHeight(MonoObject* mono);
// The render texture's stored width and height.
int RenderTexture_CUSTOM_Internal_GetWidth(MonoObject* mono);
int RenderTexture_CUSTOM_Internal_GetHeight(MonoObject* mono);

} // namespace Mirel
