#pragma once

// Internal calls of MirelEngine.Component and MirelEngine.Behaviour.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

MonoObject* Component_Get_Custom_PropGameObject(MonoObject* self);
MonoObject* Component_Get_Custom_PropCamera(MonoObject* self);
MonoObject* Component_Get_Custom_PropTransform(MonoObject* self);
// Not registered yet: their managed classes (Rigidbody, Renderer) and so the
// managed properties are still missing.
MonoObject* Component_Get_Custom_PropRigidbody(MonoObject* self);
MonoObject* Component_Get_Custom_PropRenderer(MonoObject* self);
MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoObject* managedType);

MonoBoolean Behaviour_Get_Custom_PropEnabled(MonoObject* self);
void Behaviour_Set_Custom_PropEnabled(MonoObject* self, MonoBoolean value);

} // namespace Mirel
