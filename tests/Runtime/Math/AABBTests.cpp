/*
 * Checks boxes stored as centre and half-size: how they transform, how far points lie from them,
 * and when planes, spheres and other boxes meet them. The last test covers the min/max form, which
 * grows by encapsulating and is then converted to centre and extent. The tests share one constant
 * cube and build everything else locally, so they can run in any order. Expected values are small
 * sums that can be redone by hand from the box's corners.
 */
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/AABBMinMax.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <gtest/gtest.h>

using namespace Mirel;

namespace
{
// The second argument is half the size, so this cube spans -0.5 to 0.5 on each axis. The plane
// offsets and sphere radii below are chosen against that span.
const AABB kUnitCube(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
}

TEST(AABB, TransformByRotationGrowsTheExtent)
{
    Matrix4x4f m;
    m.SetTR(Vector3f(1.0f, 2.0f, 3.0f), AxisAngleToQuaternion(Vector3f::yAxis, kPI / 4.0f));
    AABB box = TransformAABB(kUnitCube, m);
    // A turned box is enclosed by a new axis-aligned one, so x and z both contribute: 0.5 * cos 45
    // + 0.5 * sin 45 = 0.7071.
    EXPECT_NEAR(box.m_Extent.x, 0.70710677f, 1e-6f) << "45 degrees about up: the diagonal along x";
    EXPECT_NEAR(box.m_Extent.z, 0.70710677f, 1e-6f);
    EXPECT_NEAR(box.m_Extent.y, 0.5f, 1e-6f) << "the up axis keeps its extent";
    EXPECT_EQ(box.m_Center, Vector3f(1.0f, 2.0f, 3.0f)) << "the 4x4 form moves the centre";

    Matrix3x3f r(m);
    // The centre is off the origin so that rotating it shows: (1, 0, 0) turned 45 degrees about y
    // becomes (0.7071, 0, -0.7071). The translation (1, 2, 3) of m must not appear.
    AABB moved(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 0.0f));
    AABB rotated = TransformAABB(moved, r);
    EXPECT_NEAR(rotated.m_Center.x, 0.70710677f, 1e-6f) << "the 3x3 form rotates the centre without translation";
    EXPECT_NEAR(rotated.m_Center.z, -0.70710677f, 1e-6f);

    Matrix4x4f mirror;
    // The x extent becomes |-2| * 0.5 = 1; without the absolute value it would be -1.
    mirror.SetScale(Vector3f(-2.0f, 1.0f, 1.0f));
    EXPECT_EQ(TransformAABB(kUnitCube, mirror).m_Extent, Vector3f(1.0f, 0.5f, 0.5f))
        << "a mirroring scale still gives a non-negative extent";
}

TEST(AABB, DistanceAndClosestPoint)
{
    // Spans 0 to 2 in x, -1 to 3 in y and -2 to 4 in z.
    AABB box(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(1.0f, 2.0f, 3.0f));
    Vector3f inside(1.5f, 0.0f, 3.9f);
    Vector3f closest;
    // Starts at a value no squared distance can have, so the 0 expected below must have been
    // written by the call.
    float sqrDistance = -1.0f;
    CalculateClosestPoint(inside, box, closest, sqrDistance);
    EXPECT_EQ(sqrDistance, 0.0f) << "a point inside has distance 0";
    EXPECT_EQ(closest, inside) << "and is its own closest point";
    EXPECT_EQ(CalculateSqrDistance(inside, box), 0.0f);

    Vector3f outside(4.0f, -3.0f, 1.0f); // 2 beyond x max, 2 below y min
    CalculateClosestPoint(outside, box, closest, sqrDistance);
    // Clamping moves x from 4 to 2 and y from -3 to -1 and leaves z alone, so the squared distance
    // is 4 + 4 = 8.
    EXPECT_EQ(sqrDistance, 8.0f);
    EXPECT_EQ(closest, Vector3f(2.0f, -1.0f, 1.0f)) << "clamped onto the box";
    EXPECT_EQ(CalculateSqrDistance(outside, box), 8.0f);

    Vector3f onFace(2.0f, 1.0f, 1.0f);
    CalculateClosestPoint(onFace, box, closest, sqrDistance);
    EXPECT_EQ(closest, onFace) << "a point on the box is its own closest point";
}

TEST(AABB, PlaneTestsAreConservative)
{
    // The inner side is x + y + z >= 1.5: the far corner (0.5, 0.5, 0.5)
    // lies exactly on the plane, the sum is exactly 0.
    Plane farCorner(Vector3f(1.0f, 1.0f, 1.0f), -1.5f);
    // Even the best corner gives 1.5 - 1.6 = -0.1, a negative sum, so no part of the cube is on
    // the inner side.
    Plane beyond(Vector3f(1.0f, 1.0f, 1.0f), -1.6f);
    EXPECT_TRUE(IntersectAABBPlaneBounds(kUnitCube, &farCorner, 1)) << "a corner exactly on the plane is kept";
    EXPECT_FALSE(IntersectAABBPlaneBounds(kUnitCube, &beyond, 1)) << "the whole box behind the plane is rejected";

    Plane straddled(Vector3f(1.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_TRUE(IntersectAABBPlaneBounds(kUnitCube, &straddled, 1)) << "a box across the plane is kept";
    // Uses the plane that rejects the cube above, so only the count of 0 can make this pass.
    EXPECT_TRUE(IntersectAABBPlaneBounds(kUnitCube, &beyond, 0)) << "no planes reject nothing";

    // A frustum of the six faces of the cube [-1, 1]^3.
    Plane frustum[6] = {Plane(1, 0, 0, 1),  Plane(-1, 0, 0, 1), Plane(0, 1, 0, 1),
                        Plane(0, -1, 0, 1), Plane(0, 0, 1, 1),  Plane(0, 0, -1, 1)};
    EXPECT_TRUE(IntersectAABBFrustum(kUnitCube, frustum));
    // The box spans z from 2.5 to 3.5; its nearest face gives -2.5 + 1 = -1.5 against the plane
    // facing -z.
    EXPECT_FALSE(IntersectAABBFrustum(AABB(Vector3f(0.0f, 0.0f, 3.0f), Vector3f::one * 0.5f), frustum))
        << "beyond the far plane";

    // A wedge y >= |x| (and four far planes): the box below its tip is outside,
    // but each side plane alone sees it straddling.
    Plane wedge[6] = {Plane(-1, 1, 0, 0),   Plane(1, 1, 0, 0),    Plane(0, 0, 1, 100),
                      Plane(0, 0, -1, 100), Plane(0, -1, 0, 100), Plane(1, 0, 0, 100)};
    // The top of this box is y = -0.1 and x reaches 0.5, so a slanted side sees at best 0.5 - 0.1
    // = 0.4 and keeps the box. Callers must accept such false positives.
    EXPECT_TRUE(IntersectAABBFrustum(AABB(Vector3f(0.0f, -0.6f, 0.0f), Vector3f::one * 0.5f), wedge))
        << "outside only across the tip: no single plane rejects it";
    // With the top at y = -0.7 the best corner gives 0.5 - 0.7 = -0.2, so a side plane alone
    // rejects it.
    EXPECT_FALSE(IntersectAABBFrustum(AABB(Vector3f(0.0f, -1.2f, 0.0f), Vector3f::one * 0.5f), wedge));
}

TEST(AABB, BoxAndSphereOverlapIsStrict)
{
    AABB touching(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(IntersectAABBAABB(kUnitCube, touching)) << "boxes sharing a face do not intersect";
    // The centres are 0.999 apart in x and 0.9 in y and z, each just under the summed extents of
    // 1.
    AABB overlapping(Vector3f(0.999f, 0.9f, -0.9f), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(IntersectAABBAABB(kUnitCube, overlapping));
    EXPECT_TRUE(IntersectAABBAABB(overlapping, kUnitCube)) << "symmetric";
    EXPECT_FALSE(IntersectAABBAABB(kUnitCube, AABB(Vector3f(0.0f, 0.0f, 2.0f), Vector3f::one)))
        << "one separated axis is enough";

    // The face is at x = 0.5, exactly one radius of 2 from the centre; the next check adds 0.001
    // to the radius to cross the limit.
    EXPECT_FALSE(IntersectAABBSphere(kUnitCube, Sphere(Vector3f(2.5f, 0.0f, 0.0f), 2.0f)))
        << "a sphere just touching the face does not intersect";
    EXPECT_TRUE(IntersectAABBSphere(kUnitCube, Sphere(Vector3f(2.5f, 0.0f, 0.0f), 2.001f)));
    EXPECT_TRUE(IntersectAABBSphere(kUnitCube, Sphere(Vector3f::zero, 0.01f))) << "centre inside";
}

TEST(AABBMinMax, EncapsulateAndConvert)
{
    AABBMinMax bounds;
    EXPECT_FALSE(bounds.IsValid()) << "a new min/max box is empty";
    // The first point becomes both min and max, since an empty box must not contribute a corner of
    // its own.
    bounds.Encapsulate(Vector3f(1.0f, -2.0f, 3.0f));
    bounds.Encapsulate(AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(bounds.m_Min, Vector3f(-0.5f, -2.0f, -0.5f));
    EXPECT_EQ(bounds.m_Max, Vector3f(1.0f, 0.5f, 3.0f));
    AABB box;
    bounds.ToAABB(box);
    // Centre is (min + max) / 2 and extent (max - min) / 2; for x that is (-0.5 + 1) / 2 = 0.25
    // and 1.5 / 2 = 0.75.
    EXPECT_EQ(box.m_Center, Vector3f(0.25f, -0.75f, 1.25f));
    EXPECT_EQ(box.m_Extent, Vector3f(0.75f, 1.25f, 1.75f));
    EXPECT_EQ(AABB::zero, AABB(Vector3f::zero, Vector3f::zero));
}
