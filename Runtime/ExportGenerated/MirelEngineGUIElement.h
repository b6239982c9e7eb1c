#pragma once

// Internal calls of MirelEngine.GUIElement, MirelEngine.GUIText and
// MirelEngine.GUITexture.

#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// Whether the point (x and y) lies in the element's screen rectangle for the
// camera's pixel rectangle, or the whole window's without a camera.
MonoBoolean GUIElement_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* screenPosition,
                                                    MonoObject* camera);
Rectf GUIElement_CUSTOM_GetScreenRect(MonoObject* self, MonoObject* camera);

MonoString* GUIText_Get_Custom_PropText(MonoObject* self);
// A null text stores the empty text.
void GUIText_Set_Custom_PropText(MonoObject* self, MonoString* text);
// The element's own copy of its material (made on first use).
MonoObject* GUIText_Get_Custom_PropMaterial(MonoObject* self);
void GUIText_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material);
void GUIText_Set_Custom_PropFont(MonoObject* self, MonoObject* font);

void GUITexture_Set_Custom_PropTexture(MonoObject* self, MonoObject* texture);

} // namespace Mirel
