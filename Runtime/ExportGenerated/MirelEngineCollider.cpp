#include "Runtime/ExportGenerated/MirelEngineCollider.h"

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/ExportGenerated/ManagedRaycastHit.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace Mirel
{

MonoObject* Collider_Get_Custom_PropAttachedRigidbody(MonoObject* self)
{
    Collider* collider = ScriptingObjectToObjectOrRaise<Collider>(self);
    return collider ? GetManagedWrapper(collider->GetAttachedRigidbody()) : nullptr;
}

void Collider_Set_Custom_PropIsTrigger(MonoObject* self, MonoBoolean value)
{
    if (Collider* collider = ScriptingObjectToObjectOrRaise<Collider>(self))
        collider->SetIsTrigger(value != 0);
}

MonoObject* Collider_Get_Custom_PropMaterial(MonoObject* self)
{
    Collider* collider = ScriptingObjectToObjectOrRaise<Collider>(self);
    return collider ? GetManagedWrapper(collider->GetMaterialInstance()) : nullptr;
}

Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, const Vector3f* position)
{
    Collider* collider = ScriptingObjectToObjectOrRaise<Collider>(self);
    return collider ? collider->ClosestPointOnBounds(*position) : Vector3f(0.0f, 0.0f, 0.0f);
}

MonoBoolean Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(MonoObject* self, const ManagedRay* ray,
                                                           ManagedRaycastHit* hit, float distance)
{
    hit->collider = nullptr;
    Collider* collider = ScriptingObjectToObjectOrRaise<Collider>(self);
    if (!collider)
        return 0;
    RaycastHit native;
    if (!collider->Raycast(ray->origin, ray->direction, distance, native))
        return 0;
    CopyHitToManaged(native, self, *hit);
    return 1;
}

void BoxCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    if (BoxCollider* box = ScriptingObjectToObjectOrRaise<BoxCollider>(self))
        *value = box->GetCenter();
}

void BoxCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f* value)
{
    if (BoxCollider* box = ScriptingObjectToObjectOrRaise<BoxCollider>(self))
        box->SetCenter(*value);
}

void BoxCollider_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f* value)
{
    if (BoxCollider* box = ScriptingObjectToObjectOrRaise<BoxCollider>(self))
        *value = box->GetSize();
}

void BoxCollider_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f* value)
{
    if (BoxCollider* box = ScriptingObjectToObjectOrRaise<BoxCollider>(self))
        box->SetSize(*value);
}

} // namespace Mirel
