#pragma once

// Axis-aligned box as minimum and maximum corners, for growing bounds over
// points and boxes.

#include "Runtime/Math/AABB.h"

namespace Mirel
{

class AABBMinMax
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    // Empty: contains nothing until something is encapsulated.
    AABBMinMax() { Init(); }
    AABBMinMax(const Vector3f& min, const Vector3f& max)
        : m_Min(min)
        , m_Max(max)
    {
    }

    // The empty state: minimum +infinity and maximum -infinity on every axis.
    void Init()
    {
        m_Min = Vector3f::infinity;
        m_Max = -Vector3f::infinity;
    }
    bool IsValid() const { return m_Min.x <= m_Max.x && m_Min.y <= m_Max.y && m_Min.z <= m_Max.z; }

    void Encapsulate(const Vector3f& point)
    {
        m_Min = Min(m_Min, point);
        m_Max = Max(m_Max, point);
    }
    // Grows by both corners of a centre-and-extent box.
    void Encapsulate(const AABB& box)
    {
        Encapsulate(box.m_Center - box.m_Extent);
        Encapsulate(box.m_Center + box.m_Extent);
    }

    // Centre (min + max) / 2 and extent (max - min) / 2.
    void ToAABB(AABB& out) const
    {
        out.m_Center = (m_Min + m_Max) * 0.5f;
        out.m_Extent = (m_Max - m_Min) * 0.5f;
    }
};

} // namespace Mirel
