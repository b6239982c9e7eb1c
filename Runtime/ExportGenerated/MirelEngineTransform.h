#pragma once

// Internal calls of MirelEngine.Transform that do more than forward to the
// transform (the plain ones are entries of the internal-call table).
// Structures cross by address.

#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

void Transform_CUSTOM_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_set_localEulerAngles(MonoObject* self, const Vector3f* value);
void Transform_Set_Custom_PropParent(MonoObject* self, MonoObject* parent);
void Transform_CUSTOM_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f* worldPosition, const Vector3f* worldUp);
MonoObject* Transform_Get_Custom_PropRoot(MonoObject* self);
void Transform_CUSTOM_DetachChildren(MonoObject* self);
MonoObject* Transform_CUSTOM_Find(MonoObject* self, MonoString* name);
MonoBoolean Transform_CUSTOM_IsChildOf(MonoObject* self, MonoObject* parent);
MonoObject* Transform_CUSTOM_GetChild(MonoObject* self, int index);

} // namespace Mirel
