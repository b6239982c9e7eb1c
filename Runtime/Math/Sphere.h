/*
 * Holds a centre and a radius, by default a zero-radius sphere at the origin; the radius is stored
 * as given, without a range check.
 */
#pragma once

// A sphere as centre and radius.

#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

class Sphere
{
public:
    Vector3f m_Center;
    float m_Radius;

    constexpr Sphere()
        : m_Radius(0.0f)
    {
    }
    constexpr Sphere(const Vector3f& center, float radius)
        : m_Center(center)
        , m_Radius(radius)
    {
    }

    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
};

} // namespace Mirel
