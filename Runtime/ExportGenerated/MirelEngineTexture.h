#pragma once

// Internal calls of MirelEngine.Texture.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

int Texture_CUSTOM_Internal_GetWidth(MonoObject* texture);
int Texture_CUSTOM_Internal_GetHeight(MonoObject* texture);

} // namespace Mirel
