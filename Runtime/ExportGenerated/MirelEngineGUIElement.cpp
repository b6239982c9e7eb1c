/*
 * Implements the script calls for GUI elements, texts and textures. Each function first turns the
 * managed self into its native object and does nothing further if that fails, returning a neutral
 * value where one is due. Optional arguments such as the camera, material, font or texture are
 * resolved with the variant that does not raise.
 */
#include "Runtime/ExportGenerated/MirelEngineGUIElement.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"

namespace Mirel
{

MonoBoolean GUIElement_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* screenPosition,
                                                    MonoObject* camera)
{
    GUIElement* element = ScriptingObjectToObjectOrRaise<GUIElement>(self);
    if (!element)
        return false;
    const Rectf rect = GetCameraOrWindowRect(ScriptingObjectToObject<Camera>(camera));
    return element->HitTest(Vector2f(screenPosition->x, screenPosition->y), rect);
}

Rectf GUIElement_CUSTOM_GetScreenRect(MonoObject* self, MonoObject* camera)
{
    GUIElement* element = ScriptingObjectToObjectOrRaise<GUIElement>(self);
    // Raising an exception does not stop native code, so a value still has to be returned; the
    // zero rectangle is just a filler.
    if (!element)
        return Rectf(0, 0, 0, 0);
    return element->GetScreenRect(GetCameraOrWindowRect(ScriptingObjectToObject<Camera>(camera)));
}

MonoString* GUIText_Get_Custom_PropText(MonoObject* self)
{
    GUIText* text = ScriptingObjectToObjectOrRaise<GUIText>(self);
    return text ? CreateManagedString(text->GetText()) : nullptr;
}

void GUIText_Set_Custom_PropText(MonoObject* self, MonoString* value)
{
    if (GUIText* text = ScriptingObjectToObjectOrRaise<GUIText>(self))
        text->SetText(value ? ConvertManagedString(value) : std::string());
}

MonoObject* GUIText_Get_Custom_PropMaterial(MonoObject* self)
{
    GUIText* text = ScriptingObjectToObjectOrRaise<GUIText>(self);
    if (!text)
        return nullptr;
    // A text with no material of its own falls back to the built-in Font.mat, and the getter gives
    // null only if that is missing too.
    Material* material = text->GetMaterial();
    if (!material)
        material = GetBuiltinResourceTable().GetResource<Material>("Font.mat");
    if (!material)
        return nullptr;
    // Reading this property can change the text: when a different instance comes back, it is
    // stored so that the text uses the same material the script receives. If the same material
    // comes back, nothing is stored.
    Material* own = Material::GetInstantiatedMaterial(material, text, false);
    if (own && own != material)
        text->SetMaterial(own);
    return GetManagedWrapper(own);
}

void GUIText_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    if (GUIText* text = ScriptingObjectToObjectOrRaise<GUIText>(self))
        text->SetMaterial(ScriptingObjectToObject<Material>(material));
}

void GUIText_Set_Custom_PropFont(MonoObject* self, MonoObject* font)
{
    if (GUIText* text = ScriptingObjectToObjectOrRaise<GUIText>(self))
    {
        // The text is given the font's instance ID rather than a pointer, with 0 standing for no
        // font.
        Font* resolved = ScriptingObjectToObject<Font>(font);
        text->SetFont(resolved ? resolved->GetInstanceID() : 0);
    }
}

void GUITexture_Set_Custom_PropTexture(MonoObject* self, MonoObject* texture)
{
    if (GUITexture* element = ScriptingObjectToObjectOrRaise<GUITexture>(self))
        element->SetTexture(ScriptingObjectToObject<Texture>(texture));
}

} // namespace Mirel
