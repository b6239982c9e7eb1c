#pragma once

// Trigger reports: a trigger shape reports every non-trigger shape that enters
// it, stays in it (once per step) and leaves it, as far as its trigger flags
// ask. Pairs of two triggers, and pairs without a dynamic actor, report nothing.

#include "Platform/physics/PhysicsTypes.h"

namespace Mirel
{

class PhysicsTriggerReport
{
public:
    virtual ~PhysicsTriggerReport() = default;
    virtual void OnTrigger(PhysicsShapeHandle triggerShape, void* triggerUserData, PhysicsShapeHandle otherShape,
                           void* otherUserData, PhysicsTriggerStatus status) = 0;
};

} // namespace Mirel
