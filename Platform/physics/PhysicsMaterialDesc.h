#pragma once

// The values of a scene material. Two touching shapes' frictions and
// restitutions are combined by the higher of their two combine modes
// (average < minimum < multiply < maximum); a contact slipping slower than
// 2 cm/s uses the static friction, a faster one the dynamic friction.

#include "Platform/physics/PhysicsTypes.h"

namespace Mirel
{

enum PhysicsMaterialFlag : uint32_t
{
    kPhysicsMaterialAnisotropic = 1
};

struct PhysicsMaterialDesc
{
    float dynamicFriction = 0.0f;
    float staticFriction = 0.0f;
    float restitution = 0.0f; // 0..1
    // Second friction direction (anisotropic friction): kept with the
    // material; the kit's solver uses the isotropic values.
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    Vector3f dirOfAnisotropy;
    uint32_t flags = 0;
    PhysicsCombineMode frictionCombineMode = PhysicsCombineMode::Average;
    PhysicsCombineMode restitutionCombineMode = PhysicsCombineMode::Average;
};

} // namespace Mirel
