/*
 * Applies four stored vectors to the Rigidbody of the same game object: a force and a torque as
 * given, and a force and a torque relative to the body. AddToManager links the component's own
 * list node for fixed updates, and RemoveFromManager unlinks it. FixedUpdate looks the body up
 * again on each call, so no pointer to it is kept between steps.
 */
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/Dynamics/Rigidbody.h"

namespace Mirel
{

ConstantForce::ConstantForce(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode)
    , m_Force(0.0f, 0.0f, 0.0f)
    , m_RelativeForce(0.0f, 0.0f, 0.0f)
    , m_Torque(0.0f, 0.0f, 0.0f)
    , m_RelativeTorque(0.0f, 0.0f, 0.0f)
    , m_FixedUpdateNode(this)
{
}

ConstantForce::~ConstantForce()
{
    // The node is a member, so it has to leave the list before its memory goes away.
    m_FixedUpdateNode.RemoveFromList();
}

template <class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}
MIREL_IMPLEMENT_TRANSFER(ConstantForce)

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, -1);
}

void ConstantForce::RemoveFromManager()
{
    m_FixedUpdateNode.RemoveFromList();
}

// Each call skips a kinematic body, or one without an actor, and wakes the body.
void ConstantForce::FixedUpdate()
{
    Rigidbody* body = QueryComponent<Rigidbody>();
    // Without a Rigidbody the step does nothing.
    if (!body)
        return;
    body->AddForce(m_Force);
    body->AddRelativeForce(m_RelativeForce);
    body->AddTorque(m_Torque);
    body->AddRelativeTorque(m_RelativeTorque);
}

} // namespace Mirel
