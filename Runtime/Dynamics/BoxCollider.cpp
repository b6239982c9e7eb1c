/*
 * Keeps a box shape in the physics scene in step with the component's transform, size and centre.
 * Create builds the shape through the base's CreateShape, which calls back into ComputeLocalPose
 * for a shape on a body or into SetGlobalPoseFromTransform for a static one. Later edits go
 * through SetSize, SetCenter and TransformChanged, which adjust the existing shape in place and
 * leave the scene alone while m_Shape is empty. The world scale goes into the half extents, since
 * a pose holds just a position and a rotation.
 */
#include "Runtime/Dynamics/BoxCollider.h"

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Platform/physics/PhysicsScene.h"

namespace Mirel
{

namespace
{

// Bits of the flags given to TransformChanged. SetCenter passes the top bit to get a mass update
// even when the collider sits on the body's own object.
constexpr int kBoxScaleChanged = 8;
constexpr int kForceMassUpdate = int(0x80000000u);

} // namespace

BoxCollider::BoxCollider(BaseAllocator* allocator, ObjectCreationMode mode)
    : Collider(allocator, mode)
    , m_Size(1.0f, 1.0f, 1.0f)
    , m_Center(0.0f, 0.0f, 0.0f)
{
}

BoxCollider::~BoxCollider()
{
}

template <class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size", 0x800);
    transfer.Transfer(m_Center, "m_Center");
}
MIREL_IMPLEMENT_TRANSFER(BoxCollider)

void BoxCollider::AwakeObject(int mode)
{
    if (m_Shape)
    {
        // Re-applied through the setters, which skip equal values.
        const Vector3f size = m_Size;
        const Vector3f center = m_Center;
        // Transfer writes the fields without telling the shape, so both are spoiled first to get
        // past the setters' equality test.
        m_Size = Vector3f(0.0f, 0.0f, 0.0f);
        SetSize(size);
        m_Center = center + Vector3f(1.0f, 0.0f, 0.0f);
        SetCenter(center);
    }
    // Comes last: the base releases the shape if the collider is now inactive or disabled, and
    // makes one from the current fields if there is none.
    Super::AwakeObject(mode);
}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

void BoxCollider::ResetFromContext()
{
    Super::ResetFromContext();
    // A box that encloses what the game object draws or holds.
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && GetObjectLocalAABB(*gameObject, bounds))
    {
        // The extent is half an edge: an extent of (1, 2, 0.5) gives a size of (2, 4, 1).
        SetSize(bounds.GetExtent() * 2.0f);
        SetCenter(bounds.GetCenter());
    }
    else
    {
        SetSize(Vector3f(1.0f, 1.0f, 1.0f));
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    }
}

Vector3f BoxCollider::GetHalfExtents() const
{
    Transform* transform = GetTransformPtr();
    const Vector3f scale = transform ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    // Abs keeps a mirrored scale from giving negative extents: scale (-2, 1, 1) with size (1, 1,
    // 1) gives (1, 0.5, 0.5).
    return Abs(Scale(scale, m_Size) * 0.5f);
}

void BoxCollider::Create(Rigidbody* ignoredBody)
{
    // CreateShape overwrites m_Shape, so the old shape has to be released while its handle is
    // still known.
    if (m_Shape)
        Cleanup();
    PhysicsShapeDesc desc;
    desc.type = PhysicsShapeType::Box;
    desc.boxHalfExtents = GetHalfExtents();
    CreateShape(desc, true, ignoredBody);
}

void BoxCollider::ScaleChanged()
{
    PhysicsScene* scene = GetPhysicsScene();
    if (scene && m_Shape)
        scene->SetBoxDimensions(m_Shape, GetHalfExtents());
}

bool BoxCollider::ComputeLocalPose(const Transform& colliderTransform, const Transform& bodyTransform,
                                   PhysicsPose& pose) const
{
    // The base supplies the rotation; its position is replaced below, also when both transforms
    // are the same one. With centre (0, 1, 0), world scale 2 and an unrotated body on the same
    // object, the base gives (0, 0, 0) and the result is (0, 2, 0).
    if (!Collider::ComputeLocalPose(colliderTransform, bodyTransform, pose))
        return false;
    // The centre is a point of the collider's (scaled) space.
    const Vector3f center = colliderTransform.TransformPoint(m_Center);
    Vector3f bodyPosition;
    Quaternionf bodyRotation;
    bodyTransform.GetPositionAndRotation(bodyPosition, bodyRotation);
    pose.position = RotateVectorByQuat(Inverse(bodyRotation), center - bodyPosition);
    if (!IsFinite(pose.position))
    {
        MIREL_LOG_REPORT("Invalid parameter because it was infinity or nan.", kLogModeError, GetInstanceID());
        return false;
    }
    return true;
}

void BoxCollider::TransformChanged(int flags)
{
    // A change of parent can make the base release and rebuild the shape, so m_Shape is tested
    // after this call.
    Collider::TransformChanged(flags);
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene || !m_Shape)
        return;
    Rigidbody* body = GetAttachedRigidbody();
    if (body)
    {
        Transform* transform = GetTransformPtr();
        Transform* bodyTransform = body->QueryComponent<Transform>();
        PhysicsPose local;
        if (transform && bodyTransform && ComputeLocalPose(*transform, *bodyTransform, local))
            scene->SetShapeLocalPose(m_Shape, local);
        // When the collider shares the body's object, a plain move leaves the local pose as it was
        // and the mass properties with it; a collider on a child object may have shifted against
        // the body.
        if (body->GetGameObjectPtr() != GetGameObjectPtr() || (flags & kBoxScaleChanged) || (flags & kForceMassUpdate))
            UpdateBodyMass();
    }
    else
    {
        SetGlobalPoseFromTransform();
    }
    if (flags & kBoxScaleChanged)
        ScaleChanged();
}

void BoxCollider::SetGlobalPoseFromTransform()
{
    PhysicsScene* scene = GetPhysicsScene();
    Transform* transform = GetTransformPtr();
    if (!scene || !m_Shape || !transform)
        return;
    PhysicsPose pose;
    pose.rotation = transform->GetRotation();
    pose.position = transform->TransformPoint(m_Center);
    scene->SetShapeGlobalPose(m_Shape, pose);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (size.x == m_Size.x && size.y == m_Size.y && size.z == m_Size.z)
        return;
    m_Size = size;
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene || !m_Shape)
        return;
    scene->SetBoxDimensions(m_Shape, GetHalfExtents());
    UpdateBodyMass();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y && center.z == m_Center.z)
        return;
    m_Center = center;
    // 0x80000003 has the top bit but neither 8 nor 32, so pose and mass are refreshed while
    // dimensions and parent are not looked at.
    if (m_Shape)
        TransformChanged(int(0x80000003u));
}

} // namespace Mirel
