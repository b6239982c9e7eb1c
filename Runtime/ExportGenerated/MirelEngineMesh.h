#pragma once

// Internal calls of MirelEngine.Mesh that convert their data: the mesh made
// for a script, colours, index lists and combining.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

void Mesh_CUSTOM_Internal_Create(MonoObject* self);

MonoArray* Mesh_Get_Custom_PropColors(MonoObject* self);
void Mesh_Set_Custom_PropColors(MonoObject* self, MonoArray* value);
MonoArray* Mesh_Get_Custom_PropTriangles(MonoObject* self);
void Mesh_Set_Custom_PropTriangles(MonoObject* self, MonoArray* value);
MonoArray* Mesh_CUSTOM_GetTriangles(MonoObject* self, int subMesh);
void Mesh_CUSTOM_SetTriangles(MonoObject* self, MonoArray* triangles, int subMesh);
MonoArray* Mesh_CUSTOM_GetTriangleStrip(MonoObject* self, int subMesh);
void Mesh_CUSTOM_SetTriangleStrip(MonoObject* self, MonoArray* triangles, int subMesh);
void Mesh_CUSTOM_SetTrianglesDontRebuildCollisionTriangles(MonoObject* self, MonoArray* triangles, MonoBoolean strip,
                                                           int subMesh);

void Mesh_CUSTOM_CombineMeshes(MonoObject* self, MonoArray* combine, MonoBoolean mergeSubMeshes,
                               MonoBoolean useMatrices);

} // namespace Mirel
