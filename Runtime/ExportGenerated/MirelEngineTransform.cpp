#include "Runtime/ExportGenerated/MirelEngineTransform.h"

#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/RotationConversion.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

#include <string>

namespace Mirel
{

namespace
{

// Radians to degrees and back, as single-precision products (57.295776 and
// 0.017453294).
constexpr float kDegreesPerRadian = 0.5f / 3.1415927f * 360.0f;
constexpr float kRadiansPerDegree = 1.0f / 360.0f * 2.0f * 3.1415927f;

} // namespace

// --- positions, rotations and scales ---

void Transform_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        *value = transform->GetPosition();
}

void Transform_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        transform->SetPosition(*value);
}

void Transform_CUSTOM_INTERNAL_get_localPosition(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        *value = transform->GetLocalPosition();
}

void Transform_CUSTOM_INTERNAL_set_localPosition(MonoObject* self, const Vector3f* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        transform->SetLocalPosition(*value);
}

void Transform_CUSTOM_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        *value = QuaternionToEuler(NormalizeSafe(transform->GetLocalRotation())) * kDegreesPerRadian;
}

void Transform_CUSTOM_INTERNAL_set_localEulerAngles(MonoObject* self, const Vector3f* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        transform->SetLocalRotation(EulerToQuaternion(*value * kRadiansPerDegree));
}

void Transform_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        *value = transform->GetRotation();
}

void Transform_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        transform->SetRotation(*value);
}

void Transform_CUSTOM_INTERNAL_get_localRotation(MonoObject* self, Quaternionf* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        *value = transform->GetLocalRotation();
}

void Transform_CUSTOM_INTERNAL_set_localRotation(MonoObject* self, const Quaternionf* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        transform->SetLocalRotation(*value);
}

void Transform_CUSTOM_INTERNAL_get_localScale(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        *value = transform->GetLocalScale();
}

void Transform_CUSTOM_INTERNAL_set_localScale(MonoObject* self, const Vector3f* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        transform->SetLocalScale(*value);
}

void Transform_CUSTOM_INTERNAL_get_lossyScale(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        *value = transform->GetWorldScaleLossy();
}

void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        *value = transform->GetWorldToLocalMatrix();
}

void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        *value = transform->GetLocalToWorldMatrix();
}

// --- hierarchy ---

MonoObject* Transform_Get_Custom_PropParent(MonoObject* self)
{
    Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self);
    return transform ? GetManagedWrapper(transform->GetParent()) : nullptr;
}

void Transform_Set_Custom_PropParent(MonoObject* self, MonoObject* parent)
{
    Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self);
    if (!transform)
        return;
    // A null or dead parent means none; the world pose stays as it was.
    transform->SetParent(ScriptingObjectToObject<Transform>(parent), Transform::kWorldPositionStays);
}

MonoObject* Transform_Get_Custom_PropRoot(MonoObject* self)
{
    Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self);
    return transform ? GetManagedWrapper(&transform->GetRoot()) : nullptr;
}

int Transform_CUSTOM_GetChildCount(MonoObject* self)
{
    Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self);
    return transform ? transform->GetChildrenCount() : 0;
}

MonoObject* Transform_CUSTOM_GetChild(MonoObject* self, int index)
{
    Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self);
    if (!transform)
        return nullptr;
    if (index < 0 || index >= transform->GetChildrenCount())
    {
        RaiseMirelException("Transform child out of bounds");
        return nullptr;
    }
    return GetManagedWrapper(transform->GetChild(index));
}

void Transform_CUSTOM_DetachChildren(MonoObject* self)
{
    Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self);
    if (!transform)
        return;
    while (transform->GetChildrenCount() > 0)
    {
        // A child that cannot be loaded, or one whose parent may not change
        // (a prefab), stays; going on would retry it forever.
        Transform* child = transform->GetChild(0);
        if (!child || !child->SetParent(nullptr, Transform::kWorldPositionStays))
            break;
    }
}

MonoObject* Transform_CUSTOM_Find(MonoObject* self, MonoString* name)
{
    Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self);
    if (!transform)
        return nullptr;
    const std::string path = ConvertManagedString(name);
    return GetManagedWrapper(transform->Find(path.c_str()));
}

MonoBoolean Transform_CUSTOM_IsChildOf(MonoObject* self, MonoObject* parent)
{
    Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self);
    if (!transform)
        return 0;
    Transform* ancestor = ScriptingObjectToObjectOrRaise<Transform>(parent);
    if (!ancestor)
        return 0;
    return transform->IsChildOf(*ancestor) ? 1 : 0;
}

// --- space conversions ---

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(MonoObject* self, const Vector3f* direction)
{
    Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self);
    return transform ? transform->TransformDirection(*direction) : Vector3f();
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(MonoObject* self, const Vector3f* direction)
{
    Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self);
    return transform ? transform->InverseTransformDirection(*direction) : Vector3f();
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(MonoObject* self, const Vector3f* position)
{
    Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self);
    return transform ? transform->TransformPoint(*position) : Vector3f();
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(MonoObject* self, const Vector3f* position)
{
    Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self);
    return transform ? transform->InverseTransformPoint(*position) : Vector3f();
}

// --- turning ---

void Transform_CUSTOM_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self);
    if (!transform)
        return;
    const Vector3f direction = *worldPosition - transform->GetPosition();
    Quaternionf rotation = Quaternionf::identity();
    if (!LookRotationToQuaternion(direction, *worldUp, &rotation))
    {
        // Looking along the up vector: the shortest turn of the z axis onto
        // the direction; nothing at all when the target is where we are.
        if (Magnitude(direction) <= 0.00001f)
            return;
        Matrix3x3f turn;
        turn.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), Normalize(direction));
        MatrixToQuaternion(turn, rotation);
    }
    transform->SetRotation(rotation);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAround(MonoObject* self, const Vector3f* axis, float angle)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        transform->RotateAround(*axis, angle);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, const Vector3f* axis, float angle)
{
    if (Transform* transform = ScriptingObjectToObjectOrRaise<Transform>(self))
        transform->RotateAroundLocal(*axis, angle);
}

} // namespace Mirel
