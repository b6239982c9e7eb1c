#pragma once

// Internal calls of MirelEngine.Physics.

#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

struct ManagedRaycastHit;

void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f* value);
void Physics_CUSTOM_INTERNAL_set_gravity(const Vector3f* value);
MonoBoolean Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction,
                                                          ManagedRaycastHit* hit, float distance, int layerMask);

} // namespace Mirel
