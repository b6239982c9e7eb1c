#pragma once

// Internal calls of MirelEngine.Collider and MirelEngine.BoxCollider.

#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

struct ManagedRaycastHit;
struct ManagedRay;

MonoObject* Collider_Get_Custom_PropAttachedRigidbody(MonoObject* self);
void Collider_Set_Custom_PropIsTrigger(MonoObject* self, MonoBoolean value);
MonoObject* Collider_Get_Custom_PropMaterial(MonoObject* self);
Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, const Vector3f* position);
MonoBoolean Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(MonoObject* self, const ManagedRay* ray,
                                                           ManagedRaycastHit* hit, float distance);

void BoxCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value);
void BoxCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f* value);
void BoxCollider_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f* value);
void BoxCollider_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f* value);

} // namespace Mirel
