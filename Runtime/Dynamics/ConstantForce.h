#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

// Pushes its game object's Rigidbody with fixed forces and torques at every
// fixed step while it is enabled and active. A kinematic body is not moved.
class ConstantForce : public Behaviour
{
    MIREL_DECLARE_OBJECT(ConstantForce, Behaviour, kConstantForceClassID)
    MIREL_DECLARE_TRANSFER()

    ConstantForce(BaseAllocator* allocator, ObjectCreationMode mode);
    ~ConstantForce() override;

    void Reset() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void SetForce(const Vector3f& force) { m_Force = force; }
    void SetRelativeForce(const Vector3f& force) { m_RelativeForce = force; }
    void SetTorque(const Vector3f& torque) { m_Torque = torque; }
    void SetRelativeTorque(const Vector3f& torque) { m_RelativeTorque = torque; }

private:
    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;
    BehaviourListNode m_FixedUpdateNode;
};

} // namespace Mirel
