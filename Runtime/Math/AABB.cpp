/*
 * Moves centre-and-extent boxes through matrices and measures how far a point lies from one. The
 * transforms split the box: the centre goes through the matrix itself, the extent through the
 * absolute values of its linear part, so the result is axis-aligned again. The two distance
 * functions share one scheme, working relative to the centre and adding up only the overshoot
 * beyond the extent on each axis.
 */
#include "Runtime/Math/AABB.h"

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"

namespace Mirel
{

const AABB AABB::zero(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

namespace
{

// Extent of a box after the linear part m(row, column) of a matrix.
template <class Matrix>
Vector3f TransformExtent(const Vector3f& extent, const Matrix& m)
{
    // Absolute values pick the furthest corner for each output axis: a 45 degree turn about z
    // takes extent (1, 1, 0) to about (1.41, 1.41, 0).
    Vector3f out;
    for (int i = 0; i < 3; ++i)
        out[i] =
            std::fabs(m.Get(i, 0) * extent.x) + std::fabs(m.Get(i, 1) * extent.y) + std::fabs(m.Get(i, 2) * extent.z);
    return out;
}

} // namespace

AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix)
{
    return AABB(matrix.MultiplyPoint3(box.m_Center), TransformExtent(box.m_Extent, matrix));
}

AABB TransformAABB(const AABB& box, const Matrix3x3f& matrix)
{
    return AABB(matrix.MultiplyVector3(box.m_Center), TransformExtent(box.m_Extent, matrix));
}

float CalculateSqrDistance(const Vector3f& point, const AABB& box)
{
    Vector3f d = point - box.m_Center;
    float sqrDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float e = box.m_Extent[i];
        if (d[i] < -e)
            sqrDistance += Sqr(d[i] + e);
        else if (d[i] > e)
            sqrDistance += Sqr(d[i] - e);
    }
    return sqrDistance;
}

void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    Vector3f d = point - box.m_Center;
    float sqrDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float e = box.m_Extent[i];
        if (d[i] < -e)
        {
            sqrDistance += Sqr(d[i] + e);
            d[i] = -e;
        }
        else if (d[i] > e)
        {
            sqrDistance += Sqr(d[i] - e);
            d[i] = e;
        }
    }

    if (sqrDistance == 0.0f)
    {
        // Copying point avoids the rounding of subtracting the centre and adding it back.
        outPoint = point;
        outSqrDistance = 0.0f;
    }
    else
    {
        outPoint = d + box.m_Center;
        outSqrDistance = sqrDistance;
    }
}

} // namespace Mirel
