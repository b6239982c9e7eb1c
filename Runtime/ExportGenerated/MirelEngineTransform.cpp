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

// --- Euler angles ---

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

// --- hierarchy ---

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

} // namespace Mirel
