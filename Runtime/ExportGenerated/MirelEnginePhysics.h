/*
 * Declares the ray cast, which returns 1 with hit filled, or 0 with hit's collider null.
 */
#pragma once

// The ray cast of MirelEngine.Physics.

#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// Used only by pointer here.
struct ManagedRaycastHit;

MonoBoolean Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction,
                                                          ManagedRaycastHit* hit, float distance, int layerMask);

} // namespace Mirel
