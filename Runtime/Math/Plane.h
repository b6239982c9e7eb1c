#pragma once

// A plane as normal and distance: a point p lies on its inner side when
// Dot(normal, p) + distance >= 0.

#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

class Plane
{
public:
    // Normal then distance, as stored.
    Vector3f normal;
    float distance;

    constexpr Plane()
        : distance(0.0f)
    {
    }
    constexpr Plane(const Vector3f& inNormal, float inDistance)
        : normal(inNormal)
        , distance(inDistance)
    {
    }
    constexpr Plane(float a, float b, float c, float d)
        : normal(a, b, c)
        , distance(d)
    {
    }

    const Vector3f& GetNormal() const { return normal; }
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

} // namespace Mirel
