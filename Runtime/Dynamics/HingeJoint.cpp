/*
 * Turns the stored hinge settings into a kit hinge joint. Create builds one descriptor in steps:
 * the state of a joint that is already simulating, then motor, limits and spring with angles in
 * radians, then the actors and frames from the base class, which finally loads or makes the joint.
 */
#include "Runtime/Dynamics/HingeJoint.h"

#include <utility>

namespace Mirel
{

namespace
{

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

} // namespace

HingeJoint::HingeJoint(BaseAllocator* allocator, ObjectCreationMode mode)
    : Joint(allocator, mode)
    , m_UseLimits(false)
    , m_UseMotor(false)
    , m_UseSpring(false)
{
}

HingeJoint::~HingeJoint()
{
}

template <class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 0x800);
    transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
    transfer.Transfer(m_Axis, "m_Axis", 0x800);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    // Realigns the stream after the one-byte flag, before the floats of the struct.
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
}
MIREL_IMPLEMENT_TRANSFER(HingeJoint)

void HingeJoint::Create()
{
    PhysicsJointDesc desc;
    desc.type = PhysicsJointType::Hinge;
    // May replace the whole descriptor, so it runs before the settings are filled in; later it
    // would bring back the old ones.
    SaveSimulatingJoint(desc);

    desc.motor.velocityTarget = m_Motor.targetVelocity * kDegToRad;
    desc.motor.maxForce = m_Motor.force;
    desc.motor.freeSpin = m_Motor.freeSpin != 0;
    // With min 90 and max 0 the values are about 1.57 and 0 radians, and the swap below makes 0
    // the low limit. Hardness moves along too.
    PhysicsJointLimit low{m_Limits.min * kDegToRad, m_Limits.minBounce, m_Limits.minHardness};
    PhysicsJointLimit high{m_Limits.max * kDegToRad, m_Limits.maxBounce, m_Limits.maxHardness};
    // Limits given the wrong way round are swapped, bounces along.
    if (low.value > high.value)
        std::swap(low, high);
    desc.limitLow = low;
    desc.limitHigh = high;
    desc.spring.spring = m_Spring.spring;
    desc.spring.damper = m_Spring.damper;
    desc.spring.targetValue = m_Spring.targetPosition * kDegToRad;
    // Motor, limits and spring are filled in even when unused; these bits say which are enabled.
    // The assignment also drops flags that came from a saved joint.
    desc.flags = (m_UseLimits ? kPhysicsHingeLimitEnabled : 0u) | (m_UseMotor ? kPhysicsHingeMotorEnabled : 0u) |
                 (m_UseSpring ? kPhysicsHingeSpringEnabled : 0u);

    SetupJointDesc(desc);
    FinishCreate(desc);
}

} // namespace Mirel
