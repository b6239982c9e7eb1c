/*
 * Carries a script's reads and writes of a rigid body over to the native Rigidbody. Each call
 * resolves self anew and keeps no pointer between calls. When the lookup gives no body, writes and
 * commands do nothing, and reads give either 0 or an untouched output. Structures travel through
 * pointers that must not be null; plain numbers and flags go by value. Limits on the values are
 * not checked at this level.
 */
#include "Runtime/ExportGenerated/MirelEngineRigidbody.h"

#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/MonoExportUtility.h"

namespace Mirel
{

// The result is written through value only when there is a body; otherwise the caller's vector
// keeps what it held, so the caller should set it up first.
void Rigidbody_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        *value = body->GetVelocity();
}

void Rigidbody_CUSTOM_INTERNAL_set_velocity(MonoObject* self, const Vector3f* value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetVelocity(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_angularVelocity(MonoObject* self, Vector3f* value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        *value = body->GetAngularVelocity();
}

void Rigidbody_CUSTOM_INTERNAL_set_angularVelocity(MonoObject* self, const Vector3f* value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetAngularVelocity(*value);
}

float Rigidbody_Get_Custom_PropDrag(MonoObject* self)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    // A body can have a drag of 0 as well, so a 0 from here does not prove that there is no body.
    if (!body)
        return 0.0f;
    return body->GetDrag();
}

void Rigidbody_Set_Custom_PropDrag(MonoObject* self, float value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetDrag(value);
}

float Rigidbody_Get_Custom_PropAngularDrag(MonoObject* self)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (!body)
        return 0.0f;
    return body->GetAngularDrag();
}

void Rigidbody_Set_Custom_PropAngularDrag(MonoObject* self, float value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetAngularDrag(value);
}

float Rigidbody_Get_Custom_PropMass(MonoObject* self)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    // Code that divides by the mass must reckon with the 0 returned when there is no body.
    if (!body)
        return 0.0f;
    return body->GetMass();
}

void Rigidbody_Set_Custom_PropMass(MonoObject* self, float value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetMass(value);
}

void Rigidbody_Set_Custom_PropUseGravity(MonoObject* self, MonoBoolean value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    // MonoBoolean is an integer flag; any nonzero value, 2 as well as 1, becomes true.
    if (body)
        body->SetUseGravity(value != 0);
}

void Rigidbody_Set_Custom_PropIsKinematic(MonoObject* self, MonoBoolean value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetIsKinematic(value != 0);
}

// mode is handed on as the number the script gave; turning it into a kind of force is left to
// Rigidbody.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce(MonoObject* self, const Vector3f* force, int mode)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->AddRelativeForce(*force, mode);
}

// Mirrors the force call above: the vector is passed on as given, with no turn into world space
// here.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque(MonoObject* self, const Vector3f* torque, int mode)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->AddRelativeTorque(*torque, mode);
}

void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(MonoObject* self, Vector3f* value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        *value = body->GetCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(MonoObject* self, const Vector3f* value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetCenterOfMass(*value);
}

// The tensor arrives as one vector of three numbers, not as a 3x3 matrix, so there is no room for
// off-diagonal terms.
void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor(MonoObject* self, const Vector3f* value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetInertiaTensor(*value);
}

void Rigidbody_Set_Custom_PropDetectCollisions(MonoObject* self, MonoBoolean value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetDetectCollisions(value != 0);
}

void Rigidbody_Set_Custom_PropUseConeFriction(MonoObject* self, MonoBoolean value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetUseConeFriction(value != 0);
}

// The position is read from the Rigidbody itself, not from a Transform.
void Rigidbody_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector3f* value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        *value = body->GetPosition();
}

// Uses SetPosition, a different native call from the one behind MovePosition, so a change to one
// does not carry over to the other.
void Rigidbody_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f* value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetPosition(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        *value = body->GetRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf* value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    // Nothing normalises the quaternion on the way, so (0, 0, 0, 2) reaches SetRotation as it is.
    if (body)
        body->SetRotation(*value);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(MonoObject* self, const Vector3f* position)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->MovePosition(*position);
}

void Rigidbody_Set_Custom_PropInterpolation(MonoObject* self, int value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    // An unknown number is not turned away here; SetInterpolation gets it unchanged.
    if (body)
        body->SetInterpolation(value);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(MonoObject* self)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->Sleep();
}

void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(MonoObject* self)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->WakeUp();
}

MonoBoolean Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(MonoObject* self)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (!body)
        return 0;
    // The answer is turned into exactly 1 or 0; no body also reads as 0, that is, not sleeping.
    return body->IsSleeping() ? 1 : 0;
}

void Rigidbody_Set_Custom_PropSolverIterationCount(MonoObject* self, int value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetSolverIterationCount(value);
}

// This and the angular setter below each pass one number, so a script that wants to change both
// makes two calls.
void Rigidbody_Set_Custom_PropSleepVelocity(MonoObject* self, float value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetSleepVelocity(value);
}

void Rigidbody_Set_Custom_PropSleepAngularVelocity(MonoObject* self, float value)
{
    Rigidbody* body = ScriptingObjectToObjectOrRaise<Rigidbody>(self);
    if (body)
        body->SetSleepAngularVelocity(value);
}

} // namespace Mirel
