/*
 * Ties a component to a shape in the physics scene and decides which actor holds it. CreateShape
 * asks FindRigidbody for a body: with one, the shape joins that body's actor at the pose from
 * ComputeLocalPose; without one, it gets a static actor of its own at the transform's world pose.
 * Later the actor's user data tells the two cases apart: a Rigidbody there means the actor is the
 * body's, null means it is the collider's. GetShape creates on demand and Cleanup releases; an
 * empty m_Shape means nothing is in the scene, which the updating methods test before they touch
 * it.
 */
#include "Runtime/Dynamics/Collider.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Platform/physics/PhysicsActorDesc.h"
#include "Platform/physics/PhysicsScene.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

namespace
{

constexpr int kParentChanged = 32;

// Picks the group of a static actor from the game object's message mask. Bit 0 wins over bit 1: a
// mask of 3 gives 2, a mask of 2 gives 1 and a mask of 4 gives 0.
int ActorGroupFor(uint32_t supported)
{
    if (supported & 1u)
        return 2;
    if (supported & 2u)
        return 1;
    return 0;
}

bool IsFinitePose(const PhysicsPose& pose)
{
    return IsFinite(pose.position) && std::isfinite(pose.rotation.x) && std::isfinite(pose.rotation.y) &&
           std::isfinite(pose.rotation.z) && std::isfinite(pose.rotation.w);
}

void OnLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->LayerChanged();
}

void OnForceRecreateCollider(Object* receiver, int, MessageData&)
{
    // Nothing is released here, so a Create override has to cope with a shape that already exists.
    static_cast<Collider*>(receiver)->Create(nullptr);
}

// The collider classes ignore their transforms while the physics manager
// writes the bodies' poses back or interpolates them.
void OnTransformChanged(Object* receiver, int, MessageData& data)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager && !manager->GetColliderTransformMessages())
        return;
    static_cast<Collider*>(receiver)->TransformChanged(data.GetInt());
}

} // namespace

void Collider::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, kOnLayersChanged, OnLayersChanged, 0);
    GameObject::RegisterMessageHandler(kClassID, kForceRecreateCollider, OnForceRecreateCollider, 0);
    // Registered with an int parameter because the handler reads the change flags with GetInt.
    GameObject::RegisterMessageHandler(kClassID, kOnTransformChanged, OnTransformChanged, kIntMessageParameter);
}

Collider::Collider(BaseAllocator* allocator, ObjectCreationMode mode)
    : Component(allocator, mode)
    , m_IsTrigger(false)
    , m_Enabled(true)
{
}

Collider::~Collider()
{
    // In a destructor the call stops at this class, so an override of Cleanup in a derived class
    // is not reached; such a class must release its own resources in its own destructor.
    Cleanup();
}

template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material", 0x800);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", 0x800);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}
MIREL_IMPLEMENT_TRANSFER(Collider)

Transform* Collider::GetTransformPtr() const
{
    return QueryComponent<Transform>();
}

void Collider::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    if (!IsActive() || !m_Enabled)
    {
        Cleanup();
        return;
    }
    if (m_Shape)
    {
        // Transfer writes these fields without telling the shape, so an existing shape is given
        // them again. A new one gets them in CreateShape.
        SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    GetShape();
}

void Collider::Deactivate(int mode)
{
    Super::Deactivate(mode);
    Cleanup();
}

PhysicsShapeHandle Collider::GetShape()
{
    // The handle returned can still be empty: the collider may be inactive or disabled, or Create
    // may have failed.
    if (!m_Shape && IsActive() && m_Enabled)
        Create(nullptr);
    return m_Shape;
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    // The new state is stored first because GetShape reads it: after disabling, Cleanup drops the
    // shape and GetShape makes none; after enabling, GetShape creates it.
    Cleanup();
    GetShape();
}

// The game object's own body comes first, then the nearest one up the parent chain. Inactive
// bodies and the ignored one are passed over, so the search goes on above them; null means that
// the collider is static.
Rigidbody* Collider::FindRigidbody(Rigidbody* ignoredBody) const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject)
        return nullptr;
    Rigidbody* body = gameObject->QueryComponent<Rigidbody>();
    if (body && body->IsActive() && body != ignoredBody)
        return body;
    Transform* transform = GetTransformPtr();
    for (Transform* parent = transform ? transform->GetParent() : nullptr; parent; parent = parent->GetParent())
    {
        Rigidbody* above = parent->QueryComponent<Rigidbody>();
        if (above && above->IsActive() && above != ignoredBody)
            return above;
    }
    return nullptr;
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene || !m_Shape)
        return nullptr;
    // The cast is unchecked: an actor's user data has to be a Rigidbody or null.
    return static_cast<Rigidbody*>(scene->GetActorUserData(scene->GetShapeActor(m_Shape)));
}

int Collider::GetMaterialIndex() const
{
    PhysicMaterial* material = m_Material;
    // No material, or one whose index is not above 0, falls back to index 0.
    return material && material->GetMaterialIndex() > 0 ? material->GetMaterialIndex() : 0;
}

void Collider::CreateShape(PhysicsShapeDesc desc, bool setMaterial, Rigidbody* ignoredBody)
{
    PhysicsScene* scene = GetPhysicsScene();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = GetTransformPtr();
    if (!scene || !gameObject || !transform)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager, raycasts are taken to hit triggers. SetIsTrigger uses the same rule, and
    // the two have to agree.
    const bool raycastsHitTriggers = !manager || manager->GetRaycastsHitTriggers();
    if (m_IsTrigger)
    {
        desc.flags |= kPhysicsShapeTrigger;
        if (!raycastsHitTriggers)
            desc.flags |= kPhysicsShapeDisableRaycasting;
    }
    Rigidbody* body = FindRigidbody(ignoredBody);
    desc.userData = this;
    if (setMaterial)
        desc.material = GetMaterialIndex();
    desc.group = int(gameObject->GetLayer());

    const Vector3f& half = desc.boxHalfExtents;
    // Tested before an actor is made, so a bad box leaves nothing behind. The half extents include
    // the world scale: a scale of 0 on one axis ends here and the collider stays without a shape.
    if (desc.type == PhysicsShapeType::Box &&
        (!IsFinite(half) || !(half.x > 0.0f) || !(half.y > 0.0f) || !(half.z > 0.0f)))
    {
        MIREL_LOG_REPORT("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to "
                         "fix it.",
                         kLogModeError, GetInstanceID());
        return;
    }

    if (!body)
    {
        PhysicsActorDesc actor;
        actor.shapes.push_back(desc);
        const PhysicsActorHandle handle = scene->CreateActor(actor);
        if (!handle || scene->GetShapeCount(handle) == 0)
        {
            MIREL_LOG_REPORT("Could not create actor. Maybe you are using too many colliders or rigidbodies in your "
                             "scene?",
                             kLogModeError, GetInstanceID());
            return;
        }
        // m_Shape has to be set before the next two calls, which return at once without it. They
        // supply the world pose and the actor group that the new actor was not given.
        m_Shape = scene->GetShape(handle, 0);
        SetGlobalPoseFromTransform();
        // A mask of all ones is calculated afresh; taken as it stands, it would have bit 0 set and
        // put the actor in group 2.
        SupportedMessagesDidChange(gameObject->GetSupportedMessages() == ~0u ? gameObject->CalculateSupportedMessages()
                                                                             : gameObject->GetSupportedMessages());
        return;
    }

    // Any mode but 0 makes the shape continuous; mode 2 also sets the dynamic against dynamic
    // flag.
    if (body->GetCollisionDetectionMode() != 0)
    {
        desc.continuousCollision = true;
        if (body->GetCollisionDetectionMode() == 2)
            desc.flags |= kPhysicsShapeDynamicDynamicCCD;
    }
    // The shape below is added to the body's actor, so that actor has to exist first.
    body->Create(true);
    if (!body->GetActor())
    {
        MIREL_LOG_REPORT("Could not create actor. Maybe you are using too many colliders or rigidbodies in your "
                         "scene?",
                         kLogModeError, GetInstanceID());
        return;
    }
    Transform* bodyTransform = body->QueryComponent<Transform>();
    PhysicsPose local;
    // A pose that is not finite was already logged by ComputeLocalPose; m_Shape stays as it was.
    if (!bodyTransform || !ComputeLocalPose(*transform, *bodyTransform, local))
        return;
    desc.localPose = local;
    m_Shape = scene->CreateShape(body->GetActor(), desc);
    // A new trigger does not set off a mass update.
    if (m_Shape && !m_IsTrigger)
        body->UpdateMassProperties();
}

// Expresses the collider's pose in the body's frame, in world units, as scale takes no part. With
// an unrotated body at (1, 0, 0) and the collider at (3, 0, 0) the position is (2, 0, 0). On false
// the caller must not use the pose.
bool Collider::ComputeLocalPose(const Transform& colliderTransform, const Transform& bodyTransform,
                                PhysicsPose& pose) const
{
    if (&colliderTransform == &bodyTransform)
    {
        pose = PhysicsPose{Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity()};
        return true;
    }
    Vector3f bodyPosition, position;
    Quaternionf bodyRotation, rotation;
    bodyTransform.GetPositionAndRotation(bodyPosition, bodyRotation);
    colliderTransform.GetPositionAndRotation(position, rotation);
    const Quaternionf inverse = Inverse(bodyRotation);
    pose.position = RotateVectorByQuat(inverse, position - bodyPosition);
    // Rounding in the product can move the quaternion off unit length, hence the normalizing.
    pose.rotation = NormalizeSafe(inverse * rotation);
    if (!IsFinitePose(pose))
    {
        MIREL_LOG_REPORT("Invalid parameter because it was infinity or nan.", kLogModeError, GetInstanceID());
        return false;
    }
    return true;
}

void Collider::Cleanup()
{
    if (!m_Shape)
        return;
    // Reports queued for the collider go with its shape.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ForgetQueuedReports(*this);
    if (PhysicsScene* scene = GetPhysicsScene())
    {
        const PhysicsActorHandle actor = scene->GetShapeActor(m_Shape);
        // A body's actor may hold shapes of other colliders, so just this shape is taken out of
        // it. A static actor was made for this shape alone and goes as a whole.
        if (scene->GetActorUserData(actor))
            scene->ReleaseShape(m_Shape);
        else
            scene->ReleaseActor(actor);
    }
    // Cleared even when there is no scene, so that a later GetShape can create anew.
    m_Shape = PhysicsShapeHandle();
}

void Collider::ReCreate()
{
    // A collider without a shape is left without one; this rebuilds but does not create.
    if (!m_Shape)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    m_Material = material;
    PhysicsScene* scene = GetPhysicsScene();
    if (scene && m_Shape)
        scene->SetShapeMaterial(m_Shape, GetMaterialIndex());
}

PhysicMaterial* Collider::GetMaterialInstance()
{
    PhysicMaterial* shared = m_Material;
    PhysicMaterial* instance = PhysicMaterial::CreateInstance(shared, this);
    // SetMaterial is needed only for a new instance: it stores the reference and gives the shape
    // the instance's index.
    if (instance != shared)
        SetMaterial(PPtr<PhysicMaterial>(instance));
    return instance;
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene || !m_Shape)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool raycastsHitTriggers = !manager || manager->GetRaycastsHitTriggers();
    // Both trigger bits are cleared and then set as needed, while other flags, such as the
    // continuous collision one, are kept.
    uint32_t flags = scene->GetShapeFlags(m_Shape) & ~uint32_t(kPhysicsShapeTrigger | kPhysicsShapeDisableRaycasting);
    if (trigger)
        flags |= kPhysicsShapeTrigger;
    if (trigger && !raycastsHitTriggers)
        flags |= kPhysicsShapeDisableRaycasting;
    scene->SetShapeFlags(m_Shape, flags);
    // Runs in both directions, since a solid shape may have become a trigger or the reverse.
    // Without a body it does nothing.
    UpdateBodyMass();
}

void Collider::UpdateBodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassProperties();
}

void Collider::SupportedMessagesDidChange(uint32_t supported)
{
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene || !m_Shape)
        return;
    const PhysicsActorHandle actor = scene->GetShapeActor(m_Shape);
    // A body's actor is shared and left alone; the group is set just for the collider's own static
    // actor.
    if (!scene->GetActorUserData(actor))
        scene->SetActorGroup(actor, ActorGroupFor(supported));
}

void Collider::TransformChanged(int flags)
{
    // After a change of parent the shape may belong to another actor. Moving a static collider
    // under an active body compares null with that body and rebuilds the shape; moving it between
    // two parents without bodies compares null with null and keeps it.
    if (m_Shape && (flags & kParentChanged) && GetAttachedRigidbody() != FindRigidbody(nullptr))
        ReCreate();
}

void Collider::LayerChanged()
{
    PhysicsScene* scene = GetPhysicsScene();
    if (scene && m_Shape)
        scene->SetShapeGroup(m_Shape, int(GetGameObject().GetLayer()));
}

void Collider::SetGlobalPoseFromTransform()
{
    PhysicsScene* scene = GetPhysicsScene();
    Transform* transform = GetTransformPtr();
    if (!scene || !m_Shape || !transform)
        return;
    PhysicsPose pose;
    transform->GetPositionAndRotation(pose.position, pose.rotation);
    scene->SetShapeGlobalPose(m_Shape, pose);
}

AABB Collider::GetWorldBounds() const
{
    PhysicsScene* scene = GetPhysicsScene();
    if (scene && m_Shape)
    {
        Vector3f min, max;
        scene->GetShapeWorldBounds(m_Shape, min, max);
        // Turns corners into centre and half size: min (0, 0, 0) and max (2, 4, 6) give (1, 2, 3)
        // for both.
        return AABB((min + max) * 0.5f, (max - min) * 0.5f);
    }
    Transform* transform = GetTransformPtr();
    // Without a shape the bounds shrink to a point at the transform's position.
    return AABB(transform ? transform->GetPosition() : Vector3f(), Vector3f(0.0f, 0.0f, 0.0f));
}

Vector3f Collider::ClosestPointOnBounds(const Vector3f& position) const
{
    if (!m_Shape || !GetPhysicsScene())
    {
        Transform* transform = GetTransformPtr();
        return transform ? transform->GetPosition() : Vector3f();
    }
    const AABB bounds = GetWorldBounds();
    const Vector3f min = bounds.GetCenter() - bounds.GetExtent();
    const Vector3f max = bounds.GetCenter() + bounds.GetExtent();
    // Clamps per axis to the axis-aligned bounds, not to the shape's surface. For bounds from -1
    // to 1, (3, 0.5, -2) gives (1, 0.5, -1); a point inside comes back unchanged.
    return Min(Max(position, min), max);
}

bool Collider::Raycast(const Vector3f& origin, const Vector3f& direction, float distance, RaycastHit& hit)
{
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene || !m_Shape)
        return false;
    // The kit gets its own largest distance in place of an infinite or larger one.
    const float maxDistance = std::isinf(distance) || distance > kPhysicsInfinity ? kPhysicsInfinity : distance;
    PhysicsRaycastHit kitHit;
    // On a miss hit keeps what the caller had in it.
    if (!scene->RaycastShape(m_Shape, PhysicsRay{origin, direction}, maxDistance, kitHit))
        return false;
    hit.point = kitHit.point;
    hit.normal = kitHit.normal;
    hit.faceID = kitHit.faceID;
    hit.distance = kitHit.distance;
    hit.barycentricCoordinate = Vector2f(kitHit.u, kitHit.v);
    hit.collider = this;
    return true;
}

} // namespace Mirel
