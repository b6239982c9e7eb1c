#pragma once

// One descriptor for every joint kind, so that a joint can be saved,
// changed and loaded back whatever it is. Side 0 is actor 0; side 1 is
// actor 1, or the world when actor 1 is null (its anchor, axis and normal are
// then in world space).

#include "Platform/physics/PhysicsTypes.h"

namespace Mirel
{

enum class PhysicsJointType
{
    Fixed = 0,   // all six motions locked
    Hinge = 1,   // rotation about the axis only
    Distance = 2 // the anchors kept within [minDistance, maxDistance], by a spring when asked
};

enum PhysicsHingeFlag : uint32_t
{
    kPhysicsHingeLimitEnabled = 1,
    kPhysicsHingeMotorEnabled = 2,
    kPhysicsHingeSpringEnabled = 4
};

enum PhysicsDistanceFlag : uint32_t
{
    kPhysicsDistanceMaxEnabled = 1,
    kPhysicsDistanceMinEnabled = 2,
    kPhysicsDistanceSpringEnabled = 4
};

struct PhysicsJointLimit
{
    float value = 0.0f;       // radians
    float restitution = 0.0f; // 0..1
    float hardness = 1.0f;    // 0..1
};

struct PhysicsJointMotor
{
    float velocityTarget = 0.0f; // radians per second
    float maxForce = 0.0f;
    bool freeSpin = false; // the motor only drives, never brakes
};

struct PhysicsJointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetValue = 0.0f; // hinge: radians
};

struct PhysicsJointDesc
{
    PhysicsJointType type = PhysicsJointType::Fixed;
    PhysicsActorHandle actors[2];
    Vector3f localAnchor[2];
    Vector3f localAxis[2] = {Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 1.0f)};
    Vector3f localNormal[2] = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)};
    // Exceeding either breaks the joint (reported once through the scene's
    // joint-break report). kPhysicsInfinity never breaks.
    float maxForce = kPhysicsInfinity;
    float maxTorque = kPhysicsInfinity;
    uint32_t flags = 0; // PhysicsHingeFlag or PhysicsDistanceFlag bits
    // Hinge.
    PhysicsJointLimit limitLow;
    PhysicsJointLimit limitHigh;
    PhysicsJointMotor motor;
    // Hinge (about the axis) and distance (along the anchor line).
    PhysicsJointSpring spring;
    // Distance.
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    void* userData = nullptr;
};

} // namespace Mirel
