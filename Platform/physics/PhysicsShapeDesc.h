#pragma once

#include "Platform/physics/PhysicsTypes.h"

namespace Mirel
{

enum class PhysicsShapeType
{
    Box = 0,
    // A capsule standing along its local y axis; the character controller's
    // shape.
    Capsule = 1
};

struct PhysicsShapeDesc
{
    PhysicsShapeType type = PhysicsShapeType::Box;
    Vector3f boxHalfExtents = Vector3f(1.0f, 1.0f, 1.0f);
    float capsuleRadius = 0.5f;
    float capsuleHeight = 1.0f; // between the two sphere centres
    PhysicsPose localPose;      // relative to the actor
    uint32_t flags = 0;         // PhysicsShapeFlag bits
    int group = 0;              // 0..31: the layer
    PhysicsMaterialIndex material = 0;
    // Continuous collision detection for fast bodies (a swept sphere inside
    // the shape); off by default.
    bool continuousCollision = false;
    void* userData = nullptr;
};

} // namespace Mirel
