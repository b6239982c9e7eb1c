#pragma once

// MirelEngine.Ray as it crosses to and from scripts: origin, then direction.

#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

struct ManagedRay
{
    Vector3f origin;
    Vector3f direction;
};

} // namespace Mirel
