#pragma once

// Internal calls of MirelEngine.Renderer.

#include "Runtime/Math/Vector4f.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

MonoBoolean Renderer_Get_Custom_PropEnabled(MonoObject* self);
void Renderer_Set_Custom_PropEnabled(MonoObject* self, MonoBoolean value);
MonoObject* Renderer_Get_Custom_PropMaterial(MonoObject* self);
void Renderer_Set_Custom_PropMaterial(MonoObject* self, MonoObject* value);
MonoObject* Renderer_Get_Custom_PropSharedMaterial(MonoObject* self);
MonoArray* Renderer_Get_Custom_PropSharedMaterials(MonoObject* self);
void Renderer_CUSTOM_SetSubsetIndex(MonoObject* self, int index, int subSetIndexForMaterial);
int Renderer_Get_Custom_PropLightmapIndex(MonoObject* self);
void Renderer_CUSTOM_INTERNAL_get_lightmapTilingOffset(MonoObject* self, Vector4f* value);
int Renderer_Get_Custom_PropStaticBatchIndex(MonoObject* self);
void Renderer_Set_Custom_PropStaticBatchRootTransform(MonoObject* self, MonoObject* value);

} // namespace Mirel
