/*
 * Declares the script entry points that get and set a material's colour and get its texture, each
 * by property name.
 */
#pragma once

// Internal calls of MirelEngine.Material.

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

ColorRGBAf Material_CUSTOM_GetColor(MonoObject* self, MonoString* propertyName);
void Material_CUSTOM_INTERNAL_CALL_SetColor(MonoObject* self, MonoString* propertyName, const ColorRGBAf* color);
MonoObject* Material_CUSTOM_GetTexture(MonoObject* self, MonoString* propertyName);

} // namespace Mirel
