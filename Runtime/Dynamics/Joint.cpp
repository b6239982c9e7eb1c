/*
 * Keeps one kit joint in step with the component's settings and the actors of its two bodies.
 * Create, written by the subclass, saves a simulating joint into a descriptor, then calls
 * SetupJointDesc for actors and frames and FinishCreate to load or make the joint. That order
 * matters, because the saved actors show whether the old joint can stay. Activation and a new
 * connected body go through Create, while a new axis or anchor edits the existing joint in place.
 */
#include "Runtime/Dynamics/Joint.h"

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/AABB.h"

#include "Platform/physics/PhysicsScene.h"

#include <cmath>
#include <limits>

namespace Mirel
{

namespace
{

// Infinite limits reach the kit as its largest finite value.
float KitLimit(float value)
{
    // Finite values and negative infinity pass through unchanged.
    return std::isinf(value) && value > 0.0f ? kPhysicsInfinity : value;
}

} // namespace

Joint::Joint(BaseAllocator* allocator, ObjectCreationMode mode)
    : Component(allocator, mode)
    , m_Anchor(0.0f, 0.0f, 0.0f)
    , m_Axis(1.0f, 0.0f, 0.0f)
    , m_FramesSet(false)
    , m_BreakForce(std::numeric_limits<float>::infinity())
    , m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

Joint::~Joint()
{
    ReleaseKitJoint();
}

template <class TransferFunction>
void Joint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
MIREL_IMPLEMENT_TRANSFER(Joint)

void Joint::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    if (IsActive())
        Create();
    else
        ReleaseKitJoint();
}

void Joint::Deactivate(int mode)
{
    Super::Deactivate(mode);
    ReleaseKitJoint();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    // A joint cannot tie a body to itself.
    Rigidbody* own = QueryComponent<Rigidbody>();
    // Compares instance IDs, so the connected body need not be resolved to an object here.
    if (own && m_ConnectedBody.GetInstanceID() == own->GetInstanceID())
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Super::Reset();
    // The anchor starts at the top of what the game object draws or holds.
    AABB bounds;
    // Bounds with centre y 1 and extent y 0.5 put the anchor at (0, 1.5, 0). Without a game object
    // or bounds it falls back to the origin.
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && GetObjectLocalAABB(*gameObject, bounds))
        m_Anchor = Vector3f(0.0f, bounds.GetCenter().y + bounds.GetExtent().y, 0.0f);
    else
        m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::ReleaseKitJoint()
{
    if (!m_Joint)
        return;
    if (PhysicsScene* scene = GetPhysicsScene())
    {
        // A handle the scene no longer knows is only forgotten, not released.
        if (scene->IsJoint(m_Joint))
            scene->ReleaseJoint(m_Joint);
    }
    // Cleared even without a scene, so that later calls see no joint.
    m_Joint = PhysicsJointHandle();
}

bool Joint::SaveKitJoint(PhysicsJointDesc& desc) const
{
    PhysicsScene* scene = GetPhysicsScene();
    return scene && m_Joint && scene->SaveJoint(m_Joint, desc);
}

void Joint::LoadKitJoint(const PhysicsJointDesc& desc)
{
    if (PhysicsScene* scene = GetPhysicsScene())
        scene->LoadJoint(m_Joint, desc);
}

void Joint::SaveSimulatingJoint(PhysicsJointDesc& desc) const
{
    PhysicsScene* scene = GetPhysicsScene();
    // In any other state the caller's descriptor stays as it is, and the joint is then described
    // from the component's own fields.
    if (!scene || !m_Joint || scene->GetJointState(m_Joint) != PhysicsJointState::Simulating)
        return;
    // The type is noted and the joint saved into a separate descriptor, so a joint of another kind
    // cannot overwrite what the subclass chose.
    const PhysicsJointType type = desc.type;
    PhysicsJointDesc saved;
    if (scene->SaveJoint(m_Joint, saved) && saved.type == type)
        desc = saved;
}

void Joint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Transform* transform = QueryComponent<Transform>();
    anchor = transform ? transform->TransformPoint(m_Anchor) : m_Anchor;
    Vector3f localAxis = m_Axis;
    // An axis shorter than about 0.003 has no usable direction, so the x axis stands in for it.
    if (SqrMagnitude(localAxis) < 1e-5f)
        localAxis = Vector3f(1.0f, 0.0f, 0.0f);
    // The normal is perpendicular to the anchor offset and the axis: anchor (0, 1, 0) and axis (1,
    // 0, 0) give (0, 0, 1).
    Vector3f localNormal = Cross(-1.0f * m_Anchor, localAxis);
    OrthoNormalize(&localAxis, &localNormal);
    axis = transform ? transform->TransformDirection(localAxis) : localAxis;
    normal = transform ? transform->TransformDirection(localNormal) : localNormal;
}

void Joint::SetupAxes(PhysicsJointDesc& desc, int parts) const
{
    Vector3f anchor, axis, normal;
    CalculateGlobalHingeSpace(anchor, axis, normal);
    Transform* own = QueryComponent<Transform>();
    Rigidbody* connected = m_ConnectedBody;
    Transform* other = connected ? connected->QueryComponent<Transform>() : nullptr;

    if (parts & kAnchors)
    {
        if (own)
            desc.localAnchor[0] = own->InverseTransformDirection(anchor - own->GetPosition());
        // Both sides describe the same world-space anchor. Without a connected body the other side
        // is the world, so the anchor is stored in world space.
        desc.localAnchor[1] = other ? other->InverseTransformDirection(anchor - other->GetPosition()) : anchor;
    }
    if (parts & kAxes)
    {
        if (own)
        {
            desc.localAxis[0] = own->InverseTransformDirection(axis);
            desc.localNormal[0] = own->InverseTransformDirection(normal);
        }
        desc.localAxis[1] = other ? other->InverseTransformDirection(axis) : axis;
        desc.localNormal[1] = other ? other->InverseTransformDirection(normal) : normal;
    }
}

void Joint::SetupJointDesc(PhysicsJointDesc& desc)
{
    desc.maxForce = KitLimit(m_BreakForce);
    desc.maxTorque = KitLimit(m_BreakTorque);
    desc.userData = this;

    PhysicsActorHandle actor0;
    if (Rigidbody* body = QueryComponent<Rigidbody>())
    {
        // The body must have its actor, placed at the Transform's current pose, before the handle
        // is read and the frames are computed.
        body->Create(true);
        body->SetPoseFromTransform();
        actor0 = body->GetActor();
    }
    PhysicsActorHandle actor1;
    Rigidbody* connected = m_ConnectedBody;
    // An inactive connected body leaves actor1 null, just as if no body were connected.
    if (connected && connected->IsActive())
    {
        connected->Create(true);
        connected->SetPoseFromTransform();
        actor1 = connected->GetActor();
    }

    // A kit joint between other actors is made anew, with new frames.
    if (actor1 != desc.actors[1] || actor0 != desc.actors[0])
        ReleaseKitJoint();
    desc.actors[0] = actor0;
    desc.actors[1] = actor1;

    // The release above clears m_Joint, so changed actors lead to new frames. When the joint
    // stays, the frames saved from it are kept, and moving the bodies does not shift the joint.
    if (!m_FramesSet || !m_Joint)
    {
        SetupAxes(desc, kAxesAndAnchors);
        m_FramesSet = true;
    }
}

void Joint::FinishCreate(const PhysicsJointDesc& desc)
{
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene)
        return;
    // Without a body of its own there is nothing to join.
    if (!desc.actors[0])
    {
        // A joint left from an earlier Create must not outlive the body it held.
        ReleaseKitJoint();
        return;
    }
    if (m_Joint)
        scene->LoadJoint(m_Joint, desc);
    else
        m_Joint = scene->CreateJoint(desc);
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    m_ConnectedBody = body;
    // Create sees that the second actor differs from the saved one and replaces the joint. While
    // inactive, the stored body waits for activation.
    if (IsActive())
        Create();
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    // Only axes and normals are rewritten; the anchors keep the values saved from the kit joint.
    if (IsActive())
        ReloadKitJoint([&](PhysicsJointDesc& desc) { SetupAxes(desc, kAxes); });
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    if (IsActive())
        ReloadKitJoint([&](PhysicsJointDesc& desc) { SetupAxes(desc, kAnchors); });
}

} // namespace Mirel
