/*
 * Moves mesh data between managed arrays and native meshes. Getters resolve the mesh, collect its
 * data in a native vector and copy that into a new managed array; setters check the array and hand
 * its elements to the mesh. Colours change format on the way, index lists do not. Combining reads
 * an array of managed structs by field offsets that are looked up once and kept in the scripting
 * state's domain record.
 */
#include "Runtime/ExportGenerated/MirelEngineMesh.h"

#include "Runtime/Export/ScriptCall.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingState.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace Mirel
{

namespace
{

// Fetched from the manager at each use and not kept in a static, so the classes are those the
// manager holds at that moment.
const EngineManagedClassTable& Classes()
{
    return GetMonoManager().GetCommonClasses();
}

// The elements are copied as raw memory into an int32 array, which works because uint32_t has the
// same size. An empty vector gives length 0.
MonoArray* IndicesToArray(const std::vector<uint32_t>& indices)
{
    return CreateManagedArrayFromMemory(indices.data(), int(indices.size()), Classes().int32);
}

// A null index list is refused as the mesh itself refuses a missing one; an
// empty list is a valid request to empty the sub-mesh.
bool CheckIndexArray(MonoArray* triangles)
{
    if (triangles)
        return true;
    ErrorString("failed setting triangles. triangles is NULL");
    return false;
}

// Reads the managed int elements in place as uint32_t. Callers must have refused a null array with
// CheckIndexArray first.
void SetIndicesFromArray(Mesh& mesh, MonoArray* triangles, int subMesh, int flags)
{
    mesh.SetIndices(GetManagedArrayElements<uint32_t>(triangles), GetManagedArrayLength(triangles), subMesh, flags);
}

// Finds the three fields by name, so the order of the managed struct's fields may change freely
// but their names may not.
CombineItemLayout GetCombineItemLayout(MonoClass* itemClass)
{
    CombineItemLayout layout;
    MonoClassField* mesh = mono_class_get_field_from_name(itemClass, "mesh");
    MonoClassField* subMesh = mono_class_get_field_from_name(itemClass, "subMeshIndex");
    MonoClassField* transform = mono_class_get_field_from_name(itemClass, "transform");
    // Leaves before valid is set; the caller checks that flag and raises.
    if (!mesh || !subMesh || !transform)
        return layout;
    // Field offsets of a value type count the object header that a boxed
    // copy would have.
    const size_t header = sizeof(MonoObject);
    // The elements of an array have no header, so it is taken off each offset. With an 8-byte
    // header, a field reported at offset 12 lies 4 bytes into its element.
    layout.mesh = mono_field_get_offset(mesh) - header;
    layout.subMeshIndex = mono_field_get_offset(subMesh) - header;
    layout.transform = mono_field_get_offset(transform) - header;
    layout.valid = true;
    return layout;
}

} // namespace

// Gives a managed mesh that a script is constructing its native counterpart. The order matters:
// the mesh gets its default state first, is then bound to the wrapper, and is woken last, when
// both sides are in place.
void Mesh_CUSTOM_Internal_Create(MonoObject* self)
{
    if (!self)
    {
        RaiseNullException();
        return;
    }
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
    if (!mesh)
        return;
    mesh->Reset();
    BindManagedWrapper(self, mesh);
    mesh->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

MonoArray* Mesh_Get_Custom_PropColors(MonoObject* self)
{
    Mesh* mesh = ScriptingObjectToObjectOrRaise<Mesh>(self);
    if (!mesh)
        return nullptr;
    // The one channel converted element by element, straight into the new
    // array.
    const std::vector<ColorRGBA32>& colors = mesh->GetColors();
    MonoArray* array = mono_array_new(GetManagedDomain(), Classes().color, uintptr_t(colors.size()));
    // A mesh without colours gives an empty array, not null; null means that the mesh did not
    // resolve or the array could not be made.
    if (!array || colors.empty())
        return array;
    ColorRGBAf* out = GetManagedArrayElements<ColorRGBAf>(array);
    // Bytes 0 to 255 become floats 0 to 1: 255 gives 1.0 and 51 gives 0.2.
    for (size_t i = 0; i < colors.size(); ++i)
        out[i] = ColorRGBAf(colors[i].r / 255.0f, colors[i].g / 255.0f, colors[i].b / 255.0f, colors[i].a / 255.0f);
    return array;
}

void Mesh_Set_Custom_PropColors(MonoObject* self, MonoArray* value)
{
    Mesh* mesh = ScriptingObjectToObjectOrRaise<Mesh>(self);
    if (!mesh)
        return;
    const int count = GetManagedArrayLength(value);
    const ColorRGBAf* source = GetManagedArrayElements<ColorRGBAf>(value);
    // Sized to 0 unless the count is positive, so source is not read for an empty array.
    std::vector<ColorRGBA32> converted(size_t(count > 0 ? count : 0));
    for (size_t i = 0; i < converted.size(); ++i)
        converted[i] = source[i].ToColorRGBA32();
    // With nothing converted, the mesh gets a null pointer together with the count as it was read,
    // and SetColors decides what that means.
    mesh->SetColors(converted.empty() ? nullptr : converted.data(), count);
}

MonoArray* Mesh_Get_Custom_PropTriangles(MonoObject* self)
{
    Mesh* mesh = ScriptingObjectToObjectOrRaise<Mesh>(self);
    if (!mesh)
        return nullptr;
    std::vector<uint32_t> indices;
    mesh->GetTriangles(indices);
    return IndicesToArray(indices);
}

void Mesh_Set_Custom_PropTriangles(MonoObject* self, MonoArray* value)
{
    Mesh* mesh = ScriptingObjectToObjectOrRaise<Mesh>(self);
    if (!mesh || !CheckIndexArray(value))
        return;
    // Reached only after both checks, so a null list leaves the existing sub-meshes as they were.
    // The whole list then becomes sub-mesh 0, the only one left.
    mesh->SetSubMeshCount(1);
    SetIndicesFromArray(*mesh, value, 0, kMeshRebuildCollisionTriangles);
}

MonoArray* Mesh_CUSTOM_GetTriangles(MonoObject* self, int subMesh)
{
    Mesh* mesh = ScriptingObjectToObjectOrRaise<Mesh>(self);
    if (!mesh)
        return nullptr;
    std::vector<uint32_t> indices;
    // With a sub-mesh given, only that one's triangles are collected; the triangles property calls
    // the form without an index.
    mesh->GetTriangles(indices, subMesh);
    return IndicesToArray(indices);
}

// Replaces the indices of one sub-mesh and, unlike the triangles property, leaves the sub-mesh
// count alone.
void Mesh_CUSTOM_SetTriangles(MonoObject* self, MonoArray* triangles, int subMesh)
{
    Mesh* mesh = ScriptingObjectToObjectOrRaise<Mesh>(self);
    if (mesh && CheckIndexArray(triangles))
        SetIndicesFromArray(*mesh, triangles, subMesh, kMeshRebuildCollisionTriangles);
}

MonoArray* Mesh_CUSTOM_GetTriangleStrip(MonoObject* self, int subMesh)
{
    Mesh* mesh = ScriptingObjectToObjectOrRaise<Mesh>(self);
    if (!mesh)
        return nullptr;
    std::vector<uint32_t> indices;
    mesh->GetTriangleStrip(indices, subMesh);
    return IndicesToArray(indices);
}

// Same path as SetTriangles; the strip flag alone tells the mesh to read the list as a strip and
// not as separate triangles.
void Mesh_CUSTOM_SetTriangleStrip(MonoObject* self, MonoArray* triangles, int subMesh)
{
    Mesh* mesh = ScriptingObjectToObjectOrRaise<Mesh>(self);
    if (mesh && CheckIndexArray(triangles))
        SetIndicesFromArray(*mesh, triangles, subMesh, kMeshIndicesStrip | kMeshRebuildCollisionTriangles);
}

// Covers both list and strip in one call and leaves out the rebuild flag that the other index
// setters pass. With strip false the flags are 0.
void Mesh_CUSTOM_SetTrianglesDontRebuildCollisionTriangles(MonoObject* self, MonoArray* triangles, MonoBoolean strip,
                                                           int subMesh)
{
    Mesh* mesh = ScriptingObjectToObjectOrRaise<Mesh>(self);
    if (mesh && CheckIndexArray(triangles))
        SetIndicesFromArray(*mesh, triangles, subMesh, strip ? kMeshIndicesStrip : 0);
}

// Copies the managed items into native CombineInstance records and then merges them into self. An
// array without elements skips the copying, and the combine still runs with an empty list.
void Mesh_CUSTOM_CombineMeshes(MonoObject* self, MonoArray* combine, MonoBoolean mergeSubMeshes,
                               MonoBoolean useMatrices)
{
    std::vector<CombineInstance> instances;
    const int count = GetManagedArrayLength(combine);
    if (count > 0)
    {
        MonoClass* itemClass =
            mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(combine)));
        ManagedDomainLookups& domain = gScriptingState->domain;
        // The lookup by field name is done once per domain record, from the first non-empty array
        // seen. Later arrays are taken to have the same element class.
        if (!domain.combineItemLayoutRead)
        {
            domain.combineItemLayout = GetCombineItemLayout(itemClass);
            domain.combineItemLayoutRead = true;
        }
        const CombineItemLayout layout = domain.combineItemLayout;
        // Raises before self is resolved, so the target mesh is untouched when the elements have
        // the wrong type.
        if (!layout.valid)
        {
            RaiseMirelException("The combine array's elements are not MeshCombineItem values.");
            return;
        }
        // The stride comes from the runtime, so it includes any padding the managed struct has.
        const int elementSize = mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(combine)));
        const char* first = mono_array_addr_with_size(combine, elementSize, 0);
        instances.resize(size_t(count));
        for (int i = 0; i < count; ++i)
        {
            // With a stride of 72, element 2 starts 144 bytes after the first; each field's offset
            // is added to that.
            const char* element = first + size_t(i) * size_t(elementSize);
            MonoObject* meshWrapper;
            // The fields are copied bytewise because their places are known only at run time,
            // which also makes their alignment irrelevant.
            std::memcpy(&meshWrapper, element + layout.mesh, sizeof(meshWrapper));
            // This lookup does not raise, so an item with a dead mesh goes on as a null mesh and
            // is left to CombineMeshes.
            instances[size_t(i)].mesh = ScriptingObjectToObject<Mesh>(meshWrapper);
            std::memcpy(&instances[size_t(i)].subMeshIndex, element + layout.subMeshIndex, sizeof(int));
            std::memcpy(&instances[size_t(i)].transform, element + layout.transform, sizeof(Matrix4x4f));
        }
    }
    Mesh* target = ScriptingObjectToObjectOrRaise<Mesh>(self);
    if (!target)
        return;
    CombineMeshes(instances, *target, mergeSubMeshes != 0, useMatrices != 0);
}

} // namespace Mirel
