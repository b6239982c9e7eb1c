#pragma once

// Internal calls of MirelEngine.Transform. Structures cross by address:
// getters fill the out-address, setters and INTERNAL_CALL_ arguments read
// the in-address; INTERNAL_CALL_ results come back by value.

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

void Transform_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f* value);
void Transform_CUSTOM_INTERNAL_get_localPosition(MonoObject* self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_set_localPosition(MonoObject* self, const Vector3f* value);
void Transform_CUSTOM_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_set_localEulerAngles(MonoObject* self, const Vector3f* value);
void Transform_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value);
void Transform_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf* value);
void Transform_CUSTOM_INTERNAL_get_localRotation(MonoObject* self, Quaternionf* value);
void Transform_CUSTOM_INTERNAL_set_localRotation(MonoObject* self, const Quaternionf* value);
void Transform_CUSTOM_INTERNAL_get_localScale(MonoObject* self, Vector3f* value);
void Transform_CUSTOM_INTERNAL_set_localScale(MonoObject* self, const Vector3f* value);
MonoObject* Transform_Get_Custom_PropParent(MonoObject* self);
void Transform_Set_Custom_PropParent(MonoObject* self, MonoObject* parent);
void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value);
void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value);
void Transform_CUSTOM_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f* worldPosition, const Vector3f* worldUp);
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(MonoObject* self, const Vector3f* direction);
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(MonoObject* self, const Vector3f* direction);
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(MonoObject* self, const Vector3f* position);
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(MonoObject* self, const Vector3f* position);
MonoObject* Transform_Get_Custom_PropRoot(MonoObject* self);
// get_childCount and GetChildCount both.
int Transform_CUSTOM_GetChildCount(MonoObject* self);
void Transform_CUSTOM_DetachChildren(MonoObject* self);
MonoObject* Transform_CUSTOM_Find(MonoObject* self, MonoString* name);
void Transform_CUSTOM_INTERNAL_get_lossyScale(MonoObject* self, Vector3f* value);
MonoBoolean Transform_CUSTOM_IsChildOf(MonoObject* self, MonoObject* parent);
void Transform_CUSTOM_INTERNAL_CALL_RotateAround(MonoObject* self, const Vector3f* axis, float angle);
void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, const Vector3f* axis, float angle);
MonoObject* Transform_CUSTOM_GetChild(MonoObject* self, int index);

} // namespace Mirel
