#pragma once

// Internal calls of MirelEngine.MeshFilter.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

MonoObject* MeshFilter_Get_Custom_PropSharedMesh(MonoObject* self);
void MeshFilter_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* value);

} // namespace Mirel
