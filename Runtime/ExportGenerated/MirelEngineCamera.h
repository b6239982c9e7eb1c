#pragma once

// Internal calls of MirelEngine.Camera that convert between screen and world.

#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// MirelEngine.Ray as it crosses to and from scripts: origin, then direction.
struct ManagedRay
{
    Vector3f origin;
    Vector3f direction;
};

// x and y in pixels of the camera's viewport, z the distance in front of it.
Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, const Vector3f* position);
// Only the point's x and y are read.
ManagedRay Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f* position);

} // namespace Mirel
