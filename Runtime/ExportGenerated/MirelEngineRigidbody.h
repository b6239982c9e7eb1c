/*
 * Declares the calls through which scripts read, set and steer a native rigid body. self is the
 * managed object and must stand for a native Rigidbody for a call to have any effect on one.
 * Vectors and quaternions pass through pointers, const for input and non-const for the place of a
 * result; single numbers and flags pass by value.
 */
#pragma once

// Internal calls of MirelEngine.Rigidbody.

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// value is left unwritten when self has no native body.
void Rigidbody_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_set_velocity(MonoObject* self, const Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_get_angularVelocity(MonoObject* self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_set_angularVelocity(MonoObject* self, const Vector3f* value);
// Gives 0 when self has no native body, as do the angular drag and mass getters.
float Rigidbody_Get_Custom_PropDrag(MonoObject* self);
void Rigidbody_Set_Custom_PropDrag(MonoObject* self, float value);
float Rigidbody_Get_Custom_PropAngularDrag(MonoObject* self);
void Rigidbody_Set_Custom_PropAngularDrag(MonoObject* self, float value);
float Rigidbody_Get_Custom_PropMass(MonoObject* self);
void Rigidbody_Set_Custom_PropMass(MonoObject* self, float value);
// Any nonzero value counts as true, here and in the other flag setters.
void Rigidbody_Set_Custom_PropUseGravity(MonoObject* self, MonoBoolean value);
void Rigidbody_Set_Custom_PropIsKinematic(MonoObject* self, MonoBoolean value);
// mode travels as a plain int, here and for the torque.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce(MonoObject* self, const Vector3f* force, int mode);
void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque(MonoObject* self, const Vector3f* torque, int mode);
void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(MonoObject* self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(MonoObject* self, const Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor(MonoObject* self, const Vector3f* value);
void Rigidbody_Set_Custom_PropDetectCollisions(MonoObject* self, MonoBoolean value);
void Rigidbody_Set_Custom_PropUseConeFriction(MonoObject* self, MonoBoolean value);
void Rigidbody_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f* value);
void Rigidbody_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value);
void Rigidbody_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf* value);
// Reaches the body through MovePosition, not the SetPosition used by the setter above.
void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(MonoObject* self, const Vector3f* position);
void Rigidbody_Set_Custom_PropInterpolation(MonoObject* self, int value);
void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(MonoObject* self);
void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(MonoObject* self);
// Returns 1 or 0, and 0 also when there is no native body.
MonoBoolean Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(MonoObject* self);
void Rigidbody_Set_Custom_PropSolverIterationCount(MonoObject* self, int value);
void Rigidbody_Set_Custom_PropSleepVelocity(MonoObject* self, float value);
void Rigidbody_Set_Custom_PropSleepAngularVelocity(MonoObject* self, float value);

} // namespace Mirel
