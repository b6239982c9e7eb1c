#pragma once

// A joint ties the body of its own game object to another body (the
// connected body) or to the world. The base keeps one kit joint, computes the
// joint frames of both sides from an anchor and an axis in the joint's local
// space, and passes the break limits; the subclasses say which kind of kit
// joint they are and fill in its settings.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialize/TransferUtility.h"

#include "Platform/physics/PhysicsJointDesc.h"

namespace Mirel
{

class Joint : public Component
{
    MIREL_DECLARE_ABSTRACT_OBJECT(Joint, Component, kJointClassID)
    MIREL_DECLARE_TRANSFER()

    enum AxesParts
    {
        kAxes = 1,
        kAnchors = 2,
        kAxesAndAnchors = 3
    };

    Joint(BaseAllocator* allocator, ObjectCreationMode mode);
    ~Joint() override;

    void AwakeObject(int mode) override;
    void Deactivate(int mode) override;
    void CheckConsistency() override;
    void Reset() override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // Makes the kit joint, or reloads the one there is.
    virtual void Create() = 0;

    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    // Stores the body (by instance ID; 0 is the world) and, while active,
    // makes the kit joint anew.
    void SetConnectedBody(PPtr<Rigidbody> body);
    // The break limits reach the kit at the next Create.
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(float force) { m_BreakForce = force; }
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakTorque(float torque) { m_BreakTorque = torque; }

    PhysicsJointHandle GetKitJoint() const { return m_Joint; }
    // The kit released the joint when it broke: only the handle is forgotten.
    void ForgetBrokenKitJoint() { m_Joint = PhysicsJointHandle(); }
    void ReleaseKitJoint();

protected:
    // Break limits, user data and both actors; releases a kit joint whose
    // actors changed, and computes the frames for a new one.
    void SetupJointDesc(PhysicsJointDesc& desc);
    void SetupAxes(PhysicsJointDesc& desc, int parts) const;
    // Saves the kit joint into desc when it is simulating (desc keeps its
    // defaults otherwise).
    void SaveSimulatingJoint(PhysicsJointDesc& desc) const;
    // Loads desc into the kit joint, or makes a new one from it.
    void FinishCreate(const PhysicsJointDesc& desc);
    // Saves the kit joint, lets change edit the descriptor and loads it back;
    // nothing without a kit joint.
    template <class Change>
    void ReloadKitJoint(Change change)
    {
        PhysicsJointDesc desc;
        if (!m_Joint || !SaveKitJoint(desc))
            return;
        change(desc);
        LoadKitJoint(desc);
    }
    bool SaveKitJoint(PhysicsJointDesc& desc) const;
    void LoadKitJoint(const PhysicsJointDesc& desc);

    PhysicsJointHandle m_Joint;
    Vector3f m_Anchor;
    Vector3f m_Axis;
    bool m_FramesSet;
    float m_BreakForce;
    float m_BreakTorque;
    PPtr<Rigidbody> m_ConnectedBody;
};

} // namespace Mirel
