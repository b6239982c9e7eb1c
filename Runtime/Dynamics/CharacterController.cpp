/*
 * Keeps a capsule-shaped ghost in the physics scene in place of the base's m_Shape, which stays
 * empty here. Create makes the ghost and links the controller into the list in gPhysicsState, and
 * Release undoes both, so a listed controller has a ghost. Positions flow both ways:
 * TransformChanged pushes the transform to the ghost, and SyncControllersToTransforms pulls the
 * ghost's position back, with controllersFollowTransforms off meanwhile so that the second does
 * not set off the first. Setters that affect the capsule store their value first, then pass it on
 * if a ghost exists.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsState.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/FloatMath.h"

#include "Platform/physics/PhysicsScene.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

namespace
{

constexpr int kControllerPositionChanged = 1;
constexpr int kControllerScaleChanged = 8;

} // namespace

CharacterController::CharacterController(BaseAllocator* allocator, ObjectCreationMode mode)
    : Collider(allocator, mode)
    , m_MinMoveDistance(0.0f)
    , m_SkinWidth(0.08f)
    , m_SlopeLimit(45.0f)
    , m_StepOffset(0.3f)
    , m_Height(2.0f)
    , m_Radius(0.3f)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_DetectCollisions(true)
    , m_ControllerNode(this)
{
}

// The base destructor would only reach the base's cleanup.
CharacterController::~CharacterController()
{
    Release();
}

// Only the component part is serialized: material, trigger and enabled
// flags mean nothing to a controller's capsule.
template <class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height", 0x800);
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", 0x800);
    transfer.Transfer(m_StepOffset, "m_StepOffset", 0x800);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", 0x800);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
}
MIREL_IMPLEMENT_TRANSFER(CharacterController)

// The collider's own awake would make and dress a kit shape; the capsule is
// all a controller has.
void CharacterController::AwakeObject(int mode)
{
    Component::AwakeObject(mode);
    // Create releases the old ghost before making a new one, so waking an active controller again
    // is allowed and picks up the current fields.
    if (IsActive())
        Create(nullptr);
    else
        Cleanup();
}

void CharacterController::Reset()
{
    Super::Reset();
    // These are the constructor's defaults, written straight to the fields; no ghost is updated
    // here.
    m_MinMoveDistance = 0.0f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CharacterController::ResetFromContext()
{
    Super::ResetFromContext();
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && GetObjectLocalAABB(*gameObject, bounds))
    {
        const Vector3f& c = bounds.GetCenter();
        const Vector3f& e = bounds.GetExtent();
        // Sizes are measured from the object's origin, as m_Center is not moved to the bounds'
        // centre. Bounds with centre (0, 1, 0) and extent (0.5, 1, 0.25) give radius 0.5 and
        // height 4, which reaches up to y = 2.
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0f * (c.y + e.y));
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
    }
}

void CharacterController::GetCapsuleSize(float& radius, float& height) const
{
    Transform* transform = GetTransformPtr();
    const Vector3f scale = transform ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    // A capsule has a single radius, so the larger of the x and z scales decides; the sign of a
    // mirrored scale is dropped.
    const float r = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    radius = std::max(1e-5f, r);
    // m_Height counts the two round caps, the result does not: height 2 and radius 0.3 at scale 1
    // give 2 - 0.6 = 1.4. A height of 0.5 would give -0.1 and is raised to 1e-5, which leaves
    // practically a sphere of the full radius.
    height = std::max(1e-5f, std::max(1e-5f, std::fabs(m_Height * scale.y)) - 2.0f * r);
}

Vector3f CharacterController::GetWorldCenter() const
{
    Transform* transform = GetTransformPtr();
    return transform ? transform->TransformPoint(m_Center) : m_Center;
}

float CharacterController::GetKitSlopeLimit() const
{
    // 45 degrees gives about 0.707 and 0 degrees gives 1, so a steeper limit is a smaller number.
    // Beyond 90 degrees the cosine turns negative and is held at 0.
    return std::max(0.0f, std::cos(Deg2Rad(m_SlopeLimit)));
}

void CharacterController::Create(Rigidbody*)
{
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene)
        return;
    // Without this a second Create would lose the handle of the first ghost.
    Release();
    PhysicsGhostDesc desc;
    GetCapsuleSize(desc.radius, desc.height);
    desc.position = GetWorldCenter();
    desc.group = GetGameObjectPtr() ? int(GetGameObject().GetLayer()) : 0;
    desc.collisions = m_DetectCollisions;
    desc.userData = this;
    m_Ghost = scene->CreateGhost(desc);
    // Linked just when a ghost exists, because SyncControllersToTransforms uses m_Ghost of the
    // listed controllers without testing it.
    if (m_Ghost)
        gPhysicsState->controllers.PushBack(m_ControllerNode);
}

void CharacterController::Release()
{
    if (m_Ghost)
    {
        PhysicsScene* scene = GetPhysicsScene();
        // A handle that the scene does not know as a ghost is dropped without a release call.
        if (scene && scene->IsGhost(m_Ghost))
            scene->ReleaseGhost(m_Ghost);
        m_Ghost = PhysicsGhostHandle();
    }
    // Also reached with a node that is in no list, as on the first Create.
    m_ControllerNode.RemoveFromList();
}

void CharacterController::Cleanup()
{
    Release();
}

void CharacterController::ApplyCapsuleSize()
{
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene || !m_Ghost)
        return;
    float radius, height;
    GetCapsuleSize(radius, height);
    scene->SetGhostCapsule(m_Ghost, radius, height);
}

void CharacterController::ScaleChanged()
{
    ApplyCapsuleSize();
}

void CharacterController::TransformChanged(int flags)
{
    Super::TransformChanged(flags);
    PhysicsScene* scene = GetPhysicsScene();
    // The flag is off while SyncControllersToTransforms moves the transforms; reacting then would
    // write the position just read back into the ghost.
    if (!gPhysicsState->controllersFollowTransforms || !scene || !m_Ghost)
        return;
    if (flags & kControllerScaleChanged)
        ApplyCapsuleSize();
    if (flags & kControllerPositionChanged)
        scene->SetGhostPosition(m_Ghost, GetWorldCenter());
}

void CharacterController::LayerChanged()
{
    PhysicsScene* scene = GetPhysicsScene();
    if (scene && m_Ghost)
        scene->SetGhostGroup(m_Ghost, int(GetGameObject().GetLayer()));
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ApplyCapsuleSize();
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyCapsuleSize();
}

void CharacterController::SetCenter(const Vector3f& center)
{
    // Stored before the call below, as GetWorldCenter reads it.
    m_Center = center;
    PhysicsScene* scene = GetPhysicsScene();
    if (scene && m_Ghost)
        scene->SetGhostPosition(m_Ghost, GetWorldCenter());
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    PhysicsScene* scene = GetPhysicsScene();
    if (scene && m_Ghost)
        scene->SetGhostCollisions(m_Ghost, detect);
}

void CharacterController::SyncControllersToTransforms()
{
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene)
        return;
    PhysicsState& state = *gPhysicsState;
    state.controllersFollowTransforms = false;
    for (ListNode<CharacterController>& node : state.controllers)
    {
        CharacterController& controller = *node.GetData();
        Transform* transform = controller.GetTransformPtr();
        // Skips this controller but stays in the loop, so that the flag is switched on again at
        // the end. Leaving the method here would stop ghosts from following their transforms.
        if (!transform)
            continue;
        const Vector3f p = scene->GetGhostPosition(controller.m_Ghost);
        // The ghost stands at the capsule's centre, so the offset from origin to centre is taken
        // off. With the transform at (5, 0, 0), the world centre at (5, 1, 0) and the ghost at (6,
        // 1, 0), the transform goes to (6, 0, 0).
        transform->SetPosition(p - (controller.GetWorldCenter() - transform->GetPosition()));
    }
    state.controllersFollowTransforms = true;
}

} // namespace Mirel
