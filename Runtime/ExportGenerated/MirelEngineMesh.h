#pragma once

// Internal calls of MirelEngine.Mesh.

#include "Runtime/Math/AABB.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

void Mesh_CUSTOM_Internal_Create(MonoObject* self);
void Mesh_CUSTOM_INTERNAL_CALL_Clear(MonoObject* self);
int Mesh_Get_Custom_PropVertexCount(MonoObject* self);

MonoArray* Mesh_Get_Custom_PropVertices(MonoObject* self);
void Mesh_Set_Custom_PropVertices(MonoObject* self, MonoArray* value);
MonoArray* Mesh_Get_Custom_PropNormals(MonoObject* self);
void Mesh_Set_Custom_PropNormals(MonoObject* self, MonoArray* value);
MonoArray* Mesh_Get_Custom_PropTangents(MonoObject* self);
void Mesh_Set_Custom_PropTangents(MonoObject* self, MonoArray* value);
MonoArray* Mesh_Get_Custom_PropUv(MonoObject* self);
void Mesh_Set_Custom_PropUv(MonoObject* self, MonoArray* value);
MonoArray* Mesh_Get_Custom_PropUv2(MonoObject* self);
void Mesh_Set_Custom_PropUv2(MonoObject* self, MonoArray* value);
MonoArray* Mesh_Get_Custom_PropColors(MonoObject* self);
void Mesh_Set_Custom_PropColors(MonoObject* self, MonoArray* value);
MonoArray* Mesh_Get_Custom_PropBoneWeights(MonoObject* self);
void Mesh_Set_Custom_PropBoneWeights(MonoObject* self, MonoArray* value);
MonoArray* Mesh_Get_Custom_PropBindposes(MonoObject* self);
void Mesh_Set_Custom_PropBindposes(MonoObject* self, MonoArray* value);

void Mesh_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value);
void Mesh_CUSTOM_INTERNAL_set_bounds(MonoObject* self, const AABB* value);
void Mesh_CUSTOM_INTERNAL_CALL_RecalculateBounds(MonoObject* self);
void Mesh_CUSTOM_INTERNAL_CALL_RecalculateNormals(MonoObject* self);
void Mesh_CUSTOM_INTERNAL_CALL_Optimize(MonoObject* self);

MonoArray* Mesh_Get_Custom_PropTriangles(MonoObject* self);
void Mesh_Set_Custom_PropTriangles(MonoObject* self, MonoArray* value);
MonoArray* Mesh_CUSTOM_GetTriangles(MonoObject* self, int subMesh);
void Mesh_CUSTOM_SetTriangles(MonoObject* self, MonoArray* triangles, int subMesh);
MonoArray* Mesh_CUSTOM_GetTriangleStrip(MonoObject* self, int subMesh);
void Mesh_CUSTOM_SetTriangleStrip(MonoObject* self, MonoArray* triangles, int subMesh);
void Mesh_CUSTOM_SetTrianglesDontRebuildCollisionTriangles(MonoObject* self, MonoArray* triangles, MonoBoolean strip,
                                                           int subMesh);
int Mesh_Get_Custom_PropSubMeshCount(MonoObject* self);
void Mesh_Set_Custom_PropSubMeshCount(MonoObject* self, int value);

void Mesh_CUSTOM_CombineMeshes(MonoObject* self, MonoArray* combine, MonoBoolean mergeSubMeshes,
                               MonoBoolean useMatrices);

} // namespace Mirel
