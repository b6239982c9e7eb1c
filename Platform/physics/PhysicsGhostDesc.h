#pragma once

// A ghost capsule: a capsule standing along world y that the simulation
// never pushes and that pushes nothing, placed where it is told and keeping
// the list of actors whose shapes overlap it. The character controller is
// one.

#include "Platform/physics/PhysicsTypes.h"

namespace Mirel
{

struct PhysicsGhostTag;
using PhysicsGhostHandle = PhysicsHandle<PhysicsGhostTag>;

struct PhysicsGhostDesc
{
    Vector3f position; // the capsule's centre
    float radius = 0.5f;
    float height = 1.0f; // between the two sphere centres
    int group = 0;       // 0..31: the layer
    // Whether overlaps with actors are tracked at all.
    bool collisions = true;
    void* userData = nullptr;
};

} // namespace Mirel
