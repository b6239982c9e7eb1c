#pragma once

// Internal calls of MirelEngine.Component and MirelEngine.Behaviour.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

MonoObject* Component_Get_Custom_PropGameObject(MonoObject* self);
MonoObject* Component_Get_Custom_PropCamera(MonoObject* self);
MonoObject* Component_Get_Custom_PropTransform(MonoObject* self);
MonoObject* Component_Get_Custom_PropRigidbody(MonoObject* self);
// Not registered yet: the managed Renderer class and so the managed property
// are still missing.
MonoObject* Component_Get_Custom_PropRenderer(MonoObject* self);
MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoObject* managedType);

MonoBoolean Behaviour_Get_Custom_PropEnabled(MonoObject* self);
void Behaviour_Set_Custom_PropEnabled(MonoObject* self, MonoBoolean value);

} // namespace Mirel
