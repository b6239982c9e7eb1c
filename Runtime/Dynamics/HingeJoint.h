/*
 * Holds the settings of a hinge in three plain structs, which the joint class stores and
 * serializes as nested values. The setters only store what they are given, in degrees where an
 * angle is meant. Create converts the angles to radians and fills the kit descriptor, with a
 * separate switch for limits, motor and spring.
 */
#pragma once

#include "Runtime/Dynamics/Joint.h"

namespace Mirel
{

// Angles in degrees.
struct JointLimits
{
    float min = 0.0f;
    float minBounce = 0.0f;
    float minHardness = 0.0f; // not serialized
    float max = 0.0f;
    float maxBounce = 0.0f;
    float maxHardness = 0.0f; // not serialized

    static const char* GetTypeString() { return "JointLimits"; }
    // Both angles go first and the bounces after them, which differs from the order of the fields.
    // A load leaves the two hardness values as they were.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min");
        transfer.Transfer(max, "max");
        transfer.Transfer(minBounce, "minBounce");
        transfer.Transfer(maxBounce, "maxBounce");
    }
};

// Create converts only targetPosition to radians; spring and damper reach the kit unscaled.
struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f; // degrees

    static const char* GetTypeString() { return "JointSpring"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
        transfer.Transfer(targetPosition, "targetPosition");
    }
};

// Create converts targetVelocity to radians per second, so 180 becomes about 3.14, and passes
// force as the most the motor may apply.
struct JointMotor
{
    float targetVelocity = 0.0f; // degrees per second
    float force = 0.0f;
    // Used as a flag: Create takes 0 as false and other values as true.
    int freeSpin = 0;

    static const char* GetTypeString() { return "JointMotor"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity");
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", 0x100);
    }
};

// Rotation about one axis, with an optional spring, motor and limits.
class HingeJoint : public Joint
{
    MIREL_DECLARE_OBJECT(HingeJoint, Joint, kHingeJointClassID)
    MIREL_DECLARE_TRANSFER()

    HingeJoint(BaseAllocator* allocator, ObjectCreationMode mode);
    ~HingeJoint() override;

    void Create() override;

    const JointLimits& GetLimits() const { return m_Limits; }
    const JointSpring& GetSpring() const { return m_Spring; }
    const JointMotor& GetMotor() const { return m_Motor; }
    // Reach the kit at the next Create.
    void SetLimits(const JointLimits& limits) { m_Limits = limits; }
    void SetSpring(const JointSpring& spring) { m_Spring = spring; }
    void SetMotor(const JointMotor& motor) { m_Motor = motor; }
    // Turning a part off keeps its settings, so they apply again once it is turned on and Create
    // has run.
    void SetUseLimits(bool use) { m_UseLimits = use; }
    void SetUseMotor(bool use) { m_UseMotor = use; }
    void SetUseSpring(bool use) { m_UseSpring = use; }

private:
    // The structs zero their own fields, so the constructor sets only the three switches.
    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits;
    bool m_UseMotor;
    bool m_UseSpring;
};

} // namespace Mirel
