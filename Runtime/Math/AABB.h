#pragma once

// Axis-aligned box as centre and extent (half size per axis, never negative
// in a valid box), and the free functions that move and measure it.

#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

class Matrix3x3f;
class Matrix4x4f;

class AABB
{
public:
    // Public and in serialized order ("m_Center", "m_Extent").
    Vector3f m_Center;
    Vector3f m_Extent;

    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }

    constexpr AABB() {}
    constexpr AABB(const Vector3f& center, const Vector3f& extent)
        : m_Center(center)
        , m_Extent(extent)
    {
    }

    Vector3f& GetCenter() { return m_Center; }
    const Vector3f& GetCenter() const { return m_Center; }
    Vector3f& GetExtent() { return m_Extent; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent)
    {
        m_Center = center;
        m_Extent = extent;
    }

    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    bool operator!=(const AABB& b) const { return !(*this == b); }

    // The process-wide zero box: centre and extent (0, 0, 0).
    static const AABB zero;
};

// The box that holds box after transforming it by matrix (translation included).
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
// The same with a 3x3 matrix: no translation.
AABB TransformAABB(const AABB& box, const Matrix3x3f& matrix);

// Squared distance from point to the box; 0 inside or on it.
float CalculateSqrDistance(const Vector3f& point, const AABB& box);
// The point of the box closest to point and its squared distance; a point
// inside or on the box is its own closest point at distance 0.
void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance);

} // namespace Mirel
