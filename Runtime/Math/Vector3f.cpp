/*
 * Defines the constants and builds perpendicular unit vectors, OrthoNormalize turning to
 * OrthoNormalVector when the tangent has no usable part of its own.
 */
#include "Runtime/Math/Vector3f.h"

#include <limits>

namespace Mirel
{

const Vector3f Vector3f::infinity(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::infinity());
const Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
const Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
const Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
const Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
const Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);

Vector3f OrthoNormalVector(const Vector3f& n)
{
    const float kSqrtHalf = 0.70710677f;
    // For a unit n, the branch picks a pair of components whose squares sum to about 0.5 or more,
    // so the root stays clear of zero. (0, 0, 1) gives (0, -1, 0).
    if (std::fabs(n.z) > kSqrtHalf)
    {
        // Choose the perpendicular in the y-z plane.
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    // Choose the perpendicular in the x-y plane.
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthoNormalize(Vector3f* normal, Vector3f* tangent)
{
    const float kEpsilon = 0.00001f;
    float normalMag = Magnitude(*normal);
    if (normalMag > kEpsilon)
        *normal /= normalMag;
    else
        *normal = Vector3f(1.0f, 0.0f, 0.0f);

    *tangent -= *normal * Dot(*normal, *tangent);
    // What is left is the part across the normal: with normal (0, 0, 1), a tangent of (1, 0, 5)
    // has become (1, 0, 0).
    float tangentMag = Magnitude(*tangent);
    if (tangentMag < kEpsilon)
        *tangent = OrthoNormalVector(*normal);
    else
        *tangent /= tangentMag;
}

} // namespace Mirel
