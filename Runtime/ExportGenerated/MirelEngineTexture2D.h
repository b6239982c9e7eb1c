/*
 * Declares the calls through which scripts create, fill, update and load a texture.
 */
#pragma once

// Internal calls of MirelEngine.Texture2D.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

void Texture2D_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int format, MonoBoolean mipmap);
void Texture2D_CUSTOM_SetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, MonoArray* colors,
                                int miplevel);
// Passing makeNoLongerReadable is final as far as these calls go: later SetPixels and Apply calls
// on the texture are refused.
void Texture2D_CUSTOM_Apply(MonoObject* self, MonoBoolean updateMipmaps, MonoBoolean makeNoLongerReadable);
MonoBoolean Texture2D_CUSTOM_LoadImage(MonoObject* self, MonoArray* data);
void Texture2D_CUSTOM_INTERNAL_CALL_Compress(MonoObject* self, MonoBoolean highQuality);

} // namespace Mirel
