#pragma once

// Overlap tests of axis-aligned boxes against planes, frusta, boxes and
// spheres. The plane tests are conservative: a box that straddles a plane,
// or leaves a frustum only across a corner, counts as inside.

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Sphere.h"

namespace Mirel
{

// False as soon as the whole box lies behind one of the planes.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int planeCount);
// The plane test with the six planes of a view frustum.
bool IntersectAABBFrustum(const AABB& box, const Plane* frustumPlanes);
// Strict overlap on every axis: boxes that only touch do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Strict: a sphere that only touches the box does not intersect it.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);

} // namespace Mirel
