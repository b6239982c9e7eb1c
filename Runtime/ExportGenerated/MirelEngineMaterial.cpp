/*
 * Reads and writes material properties that scripts address by name. Each call turns the name into
 * a property ID, resolves the material, raising if that fails, and then uses the ID on it.
 */
#include "Runtime/ExportGenerated/MirelEngineMaterial.h"

#include "Runtime/ExportGenerated/MirelEngineShader.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"

namespace Mirel
{

ColorRGBAf Material_CUSTOM_GetColor(MonoObject* self, MonoString* propertyName)
{
    // Converted before the material is resolved, so the name is processed even when self turns out
    // to be dead.
    const int propertyID = ManagedStringToPropertyID(propertyName);
    Material* material = ScriptingObjectToObjectOrRaise<Material>(self);
    // The exception is already raised; transparent black only gives the call a defined return
    // value.
    if (!material)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    return material->GetColor(propertyID);
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(MonoObject* self, MonoString* propertyName, const ColorRGBAf* color)
{
    const int propertyID = ManagedStringToPropertyID(propertyName);
    if (Material* material = ScriptingObjectToObjectOrRaise<Material>(self))
        material->SetColor(propertyID, *color);
}

MonoObject* Material_CUSTOM_GetTexture(MonoObject* self, MonoString* propertyName)
{
    const int propertyID = ManagedStringToPropertyID(propertyName);
    Material* material = ScriptingObjectToObjectOrRaise<Material>(self);
    if (!material)
        return nullptr;
    return GetManagedWrapper(material->GetTexture(propertyID));
}

} // namespace Mirel
