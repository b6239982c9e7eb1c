#pragma once

// Joint breaks: a joint whose force or torque exceeds its limits is reported
// exactly once. Answering true lets the kit release the joint at once (its
// handle is refused afterwards); false keeps it, broken and without effect,
// until the engine releases it.

#include "Platform/physics/PhysicsTypes.h"

namespace Mirel
{

class PhysicsJointBreakReport
{
public:
    virtual ~PhysicsJointBreakReport() = default;
    virtual bool OnJointBreak(float breakingImpulse, PhysicsJointHandle joint, void* userData) = 0;
};

} // namespace Mirel
