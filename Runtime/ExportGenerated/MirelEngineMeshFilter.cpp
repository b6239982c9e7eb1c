/*
 * Gets and sets a mesh filter's shared mesh. The mesh passes by instance ID in both directions and
 * is not resolved to a native Mesh here.
 */
#include "Runtime/ExportGenerated/MirelEngineMeshFilter.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace Mirel
{

MonoObject* MeshFilter_Get_Custom_PropSharedMesh(MonoObject* self)
{
    MeshFilter* filter = ScriptingObjectToObjectOrRaise<MeshFilter>(self);
    if (!filter)
        return nullptr;
    return GetManagedWrapperForInstanceID(filter->GetSharedMeshReference().GetInstanceID());
}

void MeshFilter_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* value)
{
    // The ID is stored as a reference without checking that the mesh behind it is still alive.
    if (MeshFilter* filter = ScriptingObjectToObjectOrRaise<MeshFilter>(self))
        filter->SetSharedMesh(PPtr<Mesh>(GetWrapperInstanceID(value)));
}

} // namespace Mirel
