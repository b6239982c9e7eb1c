/*
 * Describes a distance joint with a spring to the physics kit from four stored numbers. Create
 * builds the whole description from the fields; the setters here store the new value first, then
 * hand ReloadKitJoint a function that changes only their own part of the description. Both
 * distance paths go through ApplyDistances, so they order the limits alike.
 */
#include "Runtime/Dynamics/SpringJoint.h"

#include <algorithm>

namespace Mirel
{

SpringJoint::SpringJoint(BaseAllocator* allocator, ObjectCreationMode mode)
    : Joint(allocator, mode)
    , m_MinDistance(0.0f)
    , m_MaxDistance(0.0f)
    , m_Spring(0.0f)
    , m_Damper(0.0f)
{
}

SpringJoint::~SpringJoint()
{
}

template <class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 0x800);
    transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
    transfer.Transfer(m_Spring, "m_Spring", 0x800);
    transfer.Transfer(m_Damper, "m_Damper", 0x800);
    transfer.Transfer(m_MinDistance, "m_MinDistance", 0x800);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", 0x800);
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
}
MIREL_IMPLEMENT_TRANSFER(SpringJoint)

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.5f;
    m_Spring = 2.0f;
    m_Damper = 0.2f;
}

// Orders the limits for the kit only: a minimum of 3 and a maximum of 1 go out as 1 and 3, while
// the fields and their getters keep the values as set.
void SpringJoint::ApplyDistances(PhysicsJointDesc& desc) const
{
    desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
    desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
}

void SpringJoint::Create()
{
    PhysicsJointDesc desc;
    desc.type = PhysicsJointType::Distance;
    SaveSimulatingJoint(desc);
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    ApplyDistances(desc);
    desc.flags |= kPhysicsDistanceMaxEnabled | kPhysicsDistanceMinEnabled | kPhysicsDistanceSpringEnabled;
    SetupJointDesc(desc);
    FinishCreate(desc);
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    ReloadKitJoint([&](PhysicsJointDesc& desc) { desc.spring.spring = spring; });
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    ReloadKitJoint([&](PhysicsJointDesc& desc) { desc.spring.damper = damper; });
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    // Sends both limits, since a new maximum below the minimum swaps their roles.
    ReloadKitJoint([&](PhysicsJointDesc& desc) { ApplyDistances(desc); });
}

} // namespace Mirel
