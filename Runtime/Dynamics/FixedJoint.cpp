/*
 * Makes a kit joint of the fixed type, with the base class supplying the actors, the frames and
 * the break limits.
 */
#include "Runtime/Dynamics/FixedJoint.h"

namespace Mirel
{

FixedJoint::FixedJoint(BaseAllocator* allocator, ObjectCreationMode mode)
    : Joint(allocator, mode)
{
}

FixedJoint::~FixedJoint()
{
}

template <class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 0x800);
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
}
MIREL_IMPLEMENT_TRANSFER(FixedJoint)

void FixedJoint::Create()
{
    PhysicsJointDesc desc;
    desc.type = PhysicsJointType::Fixed;
    // Comes before SetupJointDesc, which compares the saved actors with the current ones to decide
    // whether the kit joint can stay.
    SaveSimulatingJoint(desc);
    SetupJointDesc(desc);
    FinishCreate(desc);
}

} // namespace Mirel
