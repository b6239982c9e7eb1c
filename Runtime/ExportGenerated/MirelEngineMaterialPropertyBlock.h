#pragma once

// Internal calls of MirelEngine.MaterialPropertyBlock: the managed block owns
// a native block through its first field.

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

class MaterialPropertyBlock;

// The native block a managed block holds; null for null or a released block.
MaterialPropertyBlock* GetNativePropertyBlock(MonoObject* block);

void MaterialPropertyBlock_CUSTOM_InitBlock(MonoObject* self);
void MaterialPropertyBlock_CUSTOM_DestroyBlock(MonoObject* self);
void MaterialPropertyBlock_CUSTOM_Clear(MonoObject* self);
void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor(MonoObject* self, int propertyID, const ColorRGBAf* color);

} // namespace Mirel
