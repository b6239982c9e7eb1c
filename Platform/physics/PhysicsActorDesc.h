#pragma once

#include "Platform/physics/PhysicsShapeDesc.h"

#include <vector>

namespace Mirel
{

// The dynamic part of an actor. SaveBody fills one from a living body so that
// a body can move between scenes with its state.
struct PhysicsBodyDesc
{
    float mass = 1.0f;
    Vector3f massSpaceInertia = Vector3f(1.0f, 1.0f, 1.0f);
    PhysicsPose massLocalPose; // centre of mass and principal axes in actor space
    Vector3f linearVelocity;
    Vector3f angularVelocity;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    uint32_t flags = 0;                 // PhysicsBodyFlag bits
    float sleepLinearVelocity = -1.0f;  // below 0: the kit's default
    float sleepAngularVelocity = -1.0f; // below 0: the kit's default
    int solverIterationCount = 4;
    float wakeUpCounter = 0.4f; // seconds a still body stays awake
};

struct PhysicsActorDesc
{
    PhysicsPose globalPose;
    // A dynamic actor has a body; without one the actor is static.
    bool hasBody = false;
    PhysicsBodyDesc body;
    std::vector<PhysicsShapeDesc> shapes;
    int group = 0;      // actor group 0..31 (contact reports)
    uint32_t flags = 0; // PhysicsActorFlag bits
    void* userData = nullptr;
};

} // namespace Mirel
