#pragma once

// The ray cast of MirelEngine.Collider.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

struct ManagedRaycastHit;
struct ManagedRay;

MonoBoolean Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(MonoObject* self, const ManagedRay* ray,
                                                           ManagedRaycastHit* hit, float distance);

} // namespace Mirel
