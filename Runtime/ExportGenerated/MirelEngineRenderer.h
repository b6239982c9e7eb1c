#pragma once

// Internal calls of MirelEngine.Renderer that reach its material lists.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

MonoObject* Renderer_Get_Custom_PropMaterial(MonoObject* self);
void Renderer_Set_Custom_PropMaterial(MonoObject* self, MonoObject* value);
MonoObject* Renderer_Get_Custom_PropSharedMaterial(MonoObject* self);
MonoArray* Renderer_Get_Custom_PropSharedMaterials(MonoObject* self);
void Renderer_CUSTOM_SetSubsetIndex(MonoObject* self, int index, int subSetIndexForMaterial);

} // namespace Mirel
