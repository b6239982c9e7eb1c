#pragma once

// Internal calls of MirelEngine.Camera that convert between screen and world.

#include "Runtime/ExportGenerated/ManagedRay.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// x and y in pixels of the camera's viewport, z the distance in front of it.
Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, const Vector3f* position);
// Only the point's x and y are read.
ManagedRay Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f* position);

} // namespace Mirel
