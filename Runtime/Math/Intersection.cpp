/*
 * Answers yes-or-no overlap questions for centre-and-extent boxes. Planes are tested one by one
 * against the box's furthest corner, box pairs axis by axis, and spheres by squared distance,
 * which needs no square root.
 */
#include "Runtime/Math/Intersection.h"

namespace Mirel
{

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int planeCount)
{
    const Vector3f& center = box.m_Center;
    const Vector3f& extent = box.m_Extent;
    for (int i = 0; i < planeCount; ++i)
    {
        const Vector3f& n = planes[i].normal;
        // Distance of the corner furthest along the normal.
        float distance = Dot(n, center) + planes[i].distance;
        float reach = std::fabs(n.x) * extent.x + std::fabs(n.y) * extent.y + std::fabs(n.z) * extent.z;
        // With normal (1, 0, 0), plane distance 0, centre x -3 and extent x 2, the sum is -1:
        // wholly behind.
        if (distance + reach < 0.0f)
            return false;
    }
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane* frustumPlanes)
{
    return IntersectAABBPlaneBounds(box, frustumPlanes, 6);
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    Vector3f d = b.m_Center - a.m_Center;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(d[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return CalculateSqrDistance(sphere.m_Center, box) < Sqr(sphere.m_Radius);
}

} // namespace Mirel
