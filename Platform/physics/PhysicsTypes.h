#pragma once

// Value types of the physics kit: handles, poses, rays and the numbers the
// engine passes through unchanged (force modes, flags, combine modes). The
// kit's public headers show only these and the core's math types; the rigid
// body library under the kit stays private to Platform/physics.

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <cfloat>
#include <cstdint>

namespace Mirel
{

// Handles name objects of one scene. A released handle stays refused (its
// generation no longer matches), so a stale handle can never reach another
// object that took its slot. Generation 0 is the null handle.
template <class Tag>
struct PhysicsHandle
{
    uint32_t index = 0;
    uint32_t generation = 0;

    bool IsNull() const { return generation == 0; }
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const PhysicsHandle& a, const PhysicsHandle& b)
    {
        return a.index == b.index && a.generation == b.generation;
    }
    friend bool operator!=(const PhysicsHandle& a, const PhysicsHandle& b) { return !(a == b); }
};

struct PhysicsActorTag;
struct PhysicsShapeTag;
struct PhysicsJointTag;
using PhysicsActorHandle = PhysicsHandle<PhysicsActorTag>;
using PhysicsShapeHandle = PhysicsHandle<PhysicsShapeTag>;
using PhysicsJointHandle = PhysicsHandle<PhysicsJointTag>;

// Index of a material in its scene; 0 is the scene's default material, which
// every shape without a material of its own uses.
using PhysicsMaterialIndex = int;

// The largest finite float: what "infinite" distances and break limits
// become when they are handed to the kit.
constexpr float kPhysicsInfinity = FLT_MAX;

// Shape groups (the engine's layers) and actor groups run 0..31.
constexpr int kPhysicsGroupCount = 32;

struct PhysicsPose
{
    Vector3f position;
    Quaternionf rotation;
};

struct PhysicsRay
{
    Vector3f origin;
    Vector3f direction; // need not be normalised; a zero direction hits nothing
};

// How AddForce and its relatives apply their vector.
enum class PhysicsForceMode
{
    Force = 0,                // mass x distance / time², over the next step
    Impulse = 1,              // mass x distance / time, at once
    VelocityChange = 2,       // distance / time, at once, whatever the mass
    SmoothImpulse = 3,        // an impulse spread over the next step
    SmoothVelocityChange = 4, // a velocity change spread over the next step
    Acceleration = 5          // distance / time², over the next step, whatever the mass
};

// How the values of two touching materials become one.
enum class PhysicsCombineMode
{
    Average = 0,
    Minimum = 1,
    Multiply = 2,
    Maximum = 3
};

// Body flags (SetBodyFlags / GetBodyFlags).
enum PhysicsBodyFlag : uint32_t
{
    kPhysicsBodyDisableGravity = 1,
    kPhysicsBodyFrozenPositionX = 2,
    kPhysicsBodyFrozenPositionY = 4,
    kPhysicsBodyFrozenPositionZ = 8,
    kPhysicsBodyFrozenRotationX = 16,
    kPhysicsBodyFrozenRotationY = 32,
    kPhysicsBodyFrozenRotationZ = 64,
    kPhysicsBodyFrozen = 0x7E,
    kPhysicsBodyKinematic = 0x80
};

// Actor flags (SetActorFlags / GetActorFlags).
enum PhysicsActorFlag : uint32_t
{
    kPhysicsActorDisableCollision = 1,
    kPhysicsActorForceConeFriction = 0x20
};

// Shape flags. A trigger shape (any of the three trigger bits) reports
// overlaps instead of colliding.
enum PhysicsShapeFlag : uint32_t
{
    kPhysicsShapeTriggerOnEnter = 1,
    kPhysicsShapeTriggerOnLeave = 2,
    kPhysicsShapeTriggerOnStay = 4,
    kPhysicsShapeTrigger = 7,
    kPhysicsShapeDisableRaycasting = 0x40,
    kPhysicsShapeDynamicDynamicCCD = 0x2000
};

// Contact-report events of an actor pair; also the flags SetActorGroupPairFlags
// asks for.
enum PhysicsContactEvent : uint32_t
{
    kPhysicsContactStartTouch = 2,
    kPhysicsContactEndTouch = 4,
    kPhysicsContactTouch = 8
};

// Status of a trigger report (the same bits as the trigger shape flags).
enum PhysicsTriggerStatus : uint32_t
{
    kPhysicsTriggerEnter = 1,
    kPhysicsTriggerLeave = 2,
    kPhysicsTriggerStay = 4
};

// Which shapes a scene ray cast looks at.
enum class PhysicsShapesType
{
    Static = 1,
    Dynamic = 2,
    All = 3
};

enum class PhysicsJointState
{
    Unbound = 0,
    Simulating = 1,
    Broken = 2
};

// Kit-wide parameters (PhysicsKit::SetParameter). The numbers are the kit's own.
enum class PhysicsParameter
{
    SkinWidth = 1,                    // default 0.01; shapes rest this far inside each other
    DefaultSleepLinearVelocity2 = 2,  // squared; default 0.15²
    DefaultSleepAngularVelocity2 = 3, // squared; default 0.14²
    BounceThreshold = 4,              // a negative velocity; default -2
    MaxAngularVelocity = 7,           // default 7
    ContinuousCollision = 8,          // 0 off (default) or 1 on
    ContinuousCollisionEpsilon = 73,  // default 0.01
    ImprovedSpringSolver = 98         // kept for the engine; the kit has one spring solver
};

} // namespace Mirel
