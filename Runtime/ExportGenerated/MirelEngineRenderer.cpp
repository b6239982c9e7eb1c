/*
 * Gives scripts access to a renderer's material slots and subset indices. Reading the material
 * asks for an instanced one in slot 0, while the shared getters read the stored references as they
 * are. The setters grow the material list before writing, so the slot they write exists, and they
 * do not shrink it.
 */
#include "Runtime/ExportGenerated/MirelEngineRenderer.h"

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <vector>

namespace Mirel
{

MonoObject* Renderer_Get_Custom_PropMaterial(MonoObject* self)
{
    Renderer* renderer = ScriptingObjectToObjectOrRaise<Renderer>(self);
    if (!renderer)
        return nullptr;
    return GetManagedWrapper(renderer->GetMaterialInstanced(0, false));
}

void Renderer_Set_Custom_PropMaterial(MonoObject* self, MonoObject* value)
{
    Renderer* renderer = ScriptingObjectToObjectOrRaise<Renderer>(self);
    if (!renderer)
        return;
    // Keeps the present count but makes it at least 1: 0 becomes 1, 3 stays 3.
    renderer->SetMaterialCount(std::max(1, renderer->GetMaterialCount()));
    renderer->SetMaterial(PPtr<Material>(GetWrapperInstanceID(value)), 0);
}

MonoObject* Renderer_Get_Custom_PropSharedMaterial(MonoObject* self)
{
    Renderer* renderer = ScriptingObjectToObjectOrRaise<Renderer>(self);
    // An empty list has no slot 0 to read.
    if (!renderer || renderer->GetMaterialCount() == 0)
        return nullptr;
    return GetManagedWrapperForInstanceID(renderer->GetMaterial(0).GetInstanceID());
}

MonoArray* Renderer_Get_Custom_PropSharedMaterials(MonoObject* self)
{
    Renderer* renderer = ScriptingObjectToObjectOrRaise<Renderer>(self);
    if (!renderer)
        return nullptr;
    std::vector<Object*> materials;
    // One entry is added per slot, in order, so index i of the managed array matches material slot
    // i.
    for (const PPtr<Material>& material : renderer->GetMaterials())
        materials.push_back(static_cast<Material*>(material));
    return CreateManagedArrayOfWrappers(materials, GetMonoManager().GetClassForClassID(Material::kClassID));
}

void Renderer_CUSTOM_SetSubsetIndex(MonoObject* self, int index, int subSetIndexForMaterial)
{
    Renderer* renderer = ScriptingObjectToObjectOrRaise<Renderer>(self);
    if (!renderer)
        return;
    // A negative slot would index before the lists.
    if (index < 0)
    {
        RaiseOutOfRangeException("Material index %d is out of range.", index);
        return;
    }
    // Index 2 with one material grows the list to 3; with five materials it stays at 5.
    renderer->SetMaterialCount(std::max(index + 1, renderer->GetMaterialCount()));
    renderer->SetSubsetIndex(index, subSetIndexForMaterial);
}

} // namespace Mirel
