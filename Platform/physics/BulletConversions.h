#pragma once

// Conversions between the kit's value types and Bullet's. Private to the kit.

#include "Platform/physics/PhysicsTypes.h"
#include "Runtime/Math/FloatMath.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace Mirel
{

inline btVector3 ToBullet(const Vector3f& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion ToBullet(const Quaternionf& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline btTransform ToBullet(const PhysicsPose& pose)
{
    return btTransform(ToBullet(pose.rotation), ToBullet(pose.position));
}
inline Vector3f FromBullet(const btVector3& v)
{
    return Vector3f(v.x(), v.y(), v.z());
}
inline Quaternionf FromBullet(const btQuaternion& q)
{
    return Quaternionf(q.x(), q.y(), q.z(), q.w());
}
inline PhysicsPose FromBullet(const btTransform& t)
{
    PhysicsPose pose;
    pose.position = FromBullet(t.getOrigin());
    pose.rotation = FromBullet(t.getRotation());
    return pose;
}

// The largest length, mass and acceleration the kit takes. Larger finite
// values (3e38 read from a damaged file) overflow Bullet's products of them
// (inertia, impulses, bounding boxes) to infinity and then NaN within a
// step, and the NaN poses would reach the transforms.
constexpr float kPhysicsMaxLength = 1.0e8f;
constexpr float kPhysicsMaxMass = 1.0e12f;
constexpr float kPhysicsMaxAcceleration = 1.0e8f;

// False for NaN and for values beyond the limit in either direction.
inline bool IsWithin(float value, float limit)
{
    return std::fabs(value) <= limit;
}
inline bool IsWithin(const Vector3f& v, float limit)
{
    return IsWithin(v.x, limit) && IsWithin(v.y, limit) && IsWithin(v.z, limit);
}

inline bool IsFinite(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// A rotation the kit accepts: finite and not (near) zero. It is normalised
// before use.
inline bool IsUsableRotation(const Quaternionf& q)
{
    return IsFinite(q) && (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) > 1e-12f;
}
inline bool IsUsablePose(const PhysicsPose& pose)
{
    return IsFinite(pose.position) && IsUsableRotation(pose.rotation);
}
inline btTransform ToBulletNormalised(const PhysicsPose& pose)
{
    btQuaternion q = ToBullet(pose.rotation);
    q.normalize();
    return btTransform(q, ToBullet(pose.position));
}

} // namespace Mirel
