/*
 * Ties a game object's rigid body to an actor in the physics kit, which lives in the main scene
 * while the object is active and in the inactive scene otherwise. The settings members hold what
 * was asked for, and the setters store a value and pass it on when an actor exists; most getters
 * read the actor. Create is the one place that makes the actor, moving it between scenes by
 * saving, releasing and making it anew, and ReleaseActor takes the colliders' shapes, queued
 * reports and interpolation record with it. Poses come in through TransformChanged,
 * SetPoseFromTransform and the Set and Move calls, where a kinematic body also needs its movement
 * target set.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/InterpolationRecord.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Platform/physics/PhysicsActorDesc.h"
#include "Platform/physics/PhysicsScene.h"

#include <cmath>
#include <vector>

namespace Mirel
{

namespace
{

// Bits of the integer that comes with kOnTransformChanged. They combine: 18 is a rotation (2) with
// the animated bit (16).
enum TransformChangeFlags
{
    kPositionChanged = 1,
    kRotationChanged = 2,
    kScaleChanged = 8,
    kAnimatedChanged = 16,
};

// Bit 0: a script handles OnCollisionStay; bit 1: OnCollisionEnter or Exit.
int BodyActorGroupFor(uint32_t supported)
{
    // Stay is tested first and wins: a mask of 3 gives group 2, a mask of 2 gives group 1 and a
    // mask of 4 gives group 0.
    if (supported & 1u)
        return 2;
    if (supported & 2u)
        return 1;
    return 0;
}

// The cast relies on the registration below, which names this class's ID for the handler.
void OnTransformChangedHandler(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(data.GetInt());
}

} // namespace

void Rigidbody::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, kOnTransformChanged, OnTransformChangedHandler, kIntMessageParameter);
}

// No actor is made here; that waits for AwakeObject, when the game object and the transferred
// settings can be used. The defaults match those in Reset.
Rigidbody::Rigidbody(BaseAllocator* allocator, ObjectCreationMode mode)
    : Component(allocator, mode)
    , m_DepthListNode(this)
    , m_Mass(1.0f)
    , m_Drag(0.0f)
    , m_AngularDrag(0.05f)
    , m_InMainScene(false)
    , m_AutomaticMassProperties(true)
    , m_UseGravity(true)
    , m_IsKinematic(false)
    , m_Constraints(0)
    , m_CollisionDetection(0)
    , m_AppliedCollisionDetection(0)
    , m_Interpolate(0)
    , m_TransformDriven(false)
    , m_InterpolationRecord(nullptr)
{
}

Rigidbody::~Rigidbody()
{
    // With false the colliders are only cleaned up, not created again for a body that is going
    // away.
    ReleaseActor(false);
}

// The order of the calls is the order of the stored data, so moving one changes the format.
// Whether the mass properties are automatic is not stored, nor are a centre of mass or inertia
// tensor set by hand.
template <class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass", 0x800);
    transfer.Transfer(m_Drag, "m_Drag", 0x800);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", 0x800);
    transfer.Transfer(m_UseGravity, "m_UseGravity", 0x800);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // The alignment follows the small flag values, before the integers.
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", 1);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}
MIREL_IMPLEMENT_TRANSFER(Rigidbody)

PhysicsScene* Rigidbody::GetActorScene() const
{
    if (!m_Actor)
        return nullptr;
    // The handle means something only in the scene that made it, so m_InMainScene must change
    // together with m_Actor. The result can be null even with an actor, once the scenes are gone,
    // which is why callers test the scene and not the handle.
    return m_InMainScene ? GetPhysicsScene() : GetInactivePhysicsScene();
}

// Asks the actor, not m_IsKinematic: after a transfer the member may already hold a new value that
// ApplySettingsToActor has yet to pass on.
bool Rigidbody::IsKinematicOnActor() const
{
    PhysicsScene* scene = GetActorScene();
    return scene && (scene->GetBodyFlags(m_Actor) & kPhysicsBodyKinematic);
}

// Not the plain opposite of IsSleeping: without an actor both give false.
bool Rigidbody::IsAwake() const
{
    PhysicsScene* scene = GetActorScene();
    return scene && !scene->IsSleeping(m_Actor);
}

// Brings the actor into the main scene (active) or the inactive one. A move keeps the saved body
// state and pose; a first creation takes its values from the members.
void Rigidbody::Create(bool active)
{
    PhysicsScene* target = active ? GetPhysicsScene() : GetInactivePhysicsScene();
    if (!target)
        return;
    // Already in the right scene: repeated calls cost nothing, but they do not pass on changed
    // settings either.
    if (m_Actor && m_InMainScene == active)
        return;

    PhysicsManager* manager = GetPhysicsManagerPtr();
    PhysicsActorDesc desc;
    desc.hasBody = true;
    if (m_Actor)
    {
        // Body state and pose must be read before ReleaseActor, which clears the handle they are
        // read through.
        GetActorScene()->SaveBody(m_Actor, desc.body);
        desc.globalPose = GetActorScene()->GetGlobalPose(m_Actor);
        ReleaseActor(true);
    }
    else
    {
        // The same inertia that UpdateMassProperties gives a body without solid shapes.
        desc.body.massSpaceInertia = Vector3f(1.0f, 1.0f, 1.0f);
        // A transferred mass has not passed the check in SetMass, so zero, a negative value or NaN
        // becomes 1 here: a stored -2 makes an actor of mass 1.
        desc.body.mass = m_Mass > 0.0f ? m_Mass : 1.0f;
        desc.body.linearDamping = m_Drag;
        desc.body.angularDamping = m_AngularDrag;
        // The constraint bits are the kit's own freeze flags, so they go in unchanged once other
        // bits are masked off.
        desc.body.flags = (m_UseGravity ? 0u : uint32_t(kPhysicsBodyDisableGravity)) |
                          (m_IsKinematic ? uint32_t(kPhysicsBodyKinematic) : 0u) |
                          (uint32_t(m_Constraints) & kPhysicsBodyFrozen);
        desc.body.solverIterationCount = manager ? manager->GetSolverIterationCount() : 6;
    }
    desc.userData = this;
    m_Actor = target->CreateActor(desc);
    // Set only now, since ReleaseActor above still needed the old value to find the old scene.
    m_InMainScene = active;
    if (m_Actor && active)
    {
        GameObject* gameObject = GetGameObjectPtr();
        // A mask of all ones is taken as not worked out yet, so it is calculated on the spot. The
        // actor group has to be set again because the actor is new.
        if (gameObject)
            SupportedMessagesDidChange(gameObject->GetSupportedMessages() == ~0u
                                           ? gameObject->CalculateSupportedMessages()
                                           : gameObject->GetSupportedMessages());
    }
    UpdateInterpolationRecord();
}

// Safe to call without an actor, when only the depth list entry goes. With reattach the active,
// enabled colliders are created again while this body is ignored, which Create needs when it
// replaces the actor.
void Rigidbody::ReleaseActor(bool reattach)
{
    if (m_Actor)
    {
        // Reports queued for the body go with its actor.
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->ForgetQueuedReports(*this);
        PhysicsScene* scene = GetActorScene();
        // IDs are gathered before the first Cleanup, so that the loop does not walk a shape list
        // that is changing, and a collider that has gone by the time of the lookup is simply
        // skipped.
        std::vector<int> colliders;
        if (scene)
        {
            const size_t count = scene->GetShapeCount(m_Actor);
            for (size_t i = 0; i < count; ++i)
                if (Collider* collider = static_cast<Collider*>(scene->GetShapeUserData(scene->GetShape(m_Actor, i))))
                    colliders.push_back(collider->GetInstanceID());
            for (int id : colliders)
                if (Collider* collider = static_cast<Collider*>(Object::LookupInstanceIDNoLock(id)))
                    collider->Cleanup();
            scene->ReleaseActor(m_Actor);
        }
        // Cleared before the colliders are created again, so that GetActorScene gives null
        // meanwhile and no setter reaches the released actor.
        m_Actor = PhysicsActorHandle();
        if (reattach)
        {
            for (int id : colliders)
            {
                Collider* collider = static_cast<Collider*>(Object::LookupInstanceIDNoLock(id));
                if (collider && collider->IsActive() && collider->GetEnabled())
                    collider->CreateWithIgnoredBody(this);
            }
        }
        delete m_InterpolationRecord;
        m_InterpolationRecord = nullptr;
        // No shape is left that was made with an older mode, so nothing is outstanding.
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    m_DepthListNode.RemoveFromList();
}

// The order matters: the actor must exist before settings and pose can reach it, and the colliders
// are told to rebuild only after that.
void Rigidbody::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    Create(IsActive());
    // Outside a load from disk the actor may be older than the members, so all of them are passed
    // on again.
    if (!(mode & kDidLoadFromDisk))
        ApplySettingsToActor();
    UpdateInterpolationRecord();
    if (IsActive())
        SetPoseFromTransform();
    // SetPoseFromTransform sets the mark for a kinematic body only; for others an old mark is
    // cleared here.
    if (!IsKinematicOnActor())
        m_TransformDriven = false;
    if (mode & kActivateAwakeFromLoad)
    {
        if (Transform* transform = QueryComponent<Transform>())
        {
            MessageData data;
            transform->SendMessageToHierarchy(kForceRecreateCollider, data);
        }
    }
    UpdateDepthListEntry();
}

void Rigidbody::ApplySettingsToActor()
{
    SetIsKinematic(m_IsKinematic);
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    // No mode equals -1, so the call below cannot return early and the colliders are rebuilt even
    // if the mode is unchanged.
    m_AppliedCollisionDetection = -1;
    SetCollisionDetectionMode(m_CollisionDetection);
    SetConstraints(m_Constraints);
}

// Files the body under its transform's present depth, which lets the fixed step write poses back
// parents first. A body outside the main scene is on no list.
void Rigidbody::UpdateDepthListEntry()
{
    m_DepthListNode.RemoveFromList();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    Transform* transform = QueryComponent<Transform>();
    if (manager && transform && IsInMainScene())
        manager->AddToDepthList(transform->GetDepth(), m_DepthListNode);
}

// Mode 3 leaves the actor where it is; other modes move it to the inactive scene. The depth list
// entry goes in both cases, so no pose is written back.
void Rigidbody::Deactivate(int mode)
{
    Super::Deactivate(mode);
    if (mode != 3)
        Create(false);
    m_DepthListNode.RemoveFromList();
}

// Create calls this too, so a new actor starts in the right group.
void Rigidbody::SupportedMessagesDidChange(uint32_t supported)
{
    if (PhysicsScene* scene = GetActorScene())
        scene->SetActorGroup(m_Actor, BodyActorGroupFor(supported));
}

void Rigidbody::Reset()
{
    Super::Reset();
    // With an actor the setters are used, so that members and actor change together; without one
    // the members are enough, since Create reads them later.
    if (m_Actor)
    {
        SetMass(1.0f);
        SetAngularDrag(0.05f);
        SetDrag(0.0f);
        SetConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1.0f;
        m_AngularDrag = 0.05f;
        m_Drag = 0.0f;
        m_Constraints = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_CollisionDetection = 0;
        m_AppliedCollisionDetection = 0;
    }
    // Only the member changes; an existing record is deleted by the next
    // UpdateInterpolationRecord, which AwakeObject calls.
    m_Interpolate = 0;
}

// --- settings ---

void Rigidbody::SetMass(float mass)
{
    // The kit refuses such a mass and would keep its own; the member keeps
    // the old value too, so the two never disagree.
    if (!(mass > 0.0f) || !std::isfinite(mass))
    {
        // The test is written as a negation so that NaN, which compares false with everything,
        // ends up here too; infinity is caught by isfinite.
        MIREL_LOG_REPORT("The mass of a rigidbody must be above 0; the old mass is kept.", kLogModeError,
                         GetInstanceID());
        return;
    }
    m_Mass = mass;
    // With automatic properties the inertia depends on the mass, so all of it is worked out again.
    // Values set by hand stay, and only the mass changes.
    if (m_AutomaticMassProperties)
        UpdateMassProperties();
    else if (PhysicsScene* scene = GetActorScene())
        scene->SetMass(m_Actor, mass);
}

// Reads the actor, so without one the result is 0, whatever m_Mass holds. The drag getters do the
// same.
float Rigidbody::GetMass() const
{
    PhysicsScene* scene = GetActorScene();
    return scene ? scene->GetMass(m_Actor) : 0.0f;
}

void Rigidbody::SetDrag(float drag)
{
    // Stored even without an actor; Create puts it into the description of the next one.
    m_Drag = drag;
    if (PhysicsScene* scene = GetActorScene())
        scene->SetLinearDamping(m_Actor, drag);
}

float Rigidbody::GetDrag() const
{
    PhysicsScene* scene = GetActorScene();
    return scene ? scene->GetLinearDamping(m_Actor) : 0.0f;
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (PhysicsScene* scene = GetActorScene())
        scene->SetAngularDamping(m_Actor, drag);
}

float Rigidbody::GetAngularDrag() const
{
    PhysicsScene* scene = GetActorScene();
    return scene ? scene->GetAngularDamping(m_Actor) : 0.0f;
}

void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use;
    PhysicsScene* scene = GetActorScene();
    if (!scene)
        return;
    // The current flags are read first and one bit is changed, so the kinematic and freeze bits
    // survive.
    const uint32_t flags = scene->GetBodyFlags(m_Actor);
    if (use)
    {
        scene->SetBodyFlags(m_Actor, flags & ~uint32_t(kPhysicsBodyDisableGravity));
        // A sleeping body is not simulated and would hang in place although gravity is back on.
        scene->WakeUp(m_Actor);
    }
    else
    {
        scene->SetBodyFlags(m_Actor, flags | kPhysicsBodyDisableGravity);
    }
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (PhysicsScene* scene = GetActorScene())
    {
        const uint32_t flags = scene->GetBodyFlags(m_Actor);
        scene->SetBodyFlags(m_Actor,
                            kinematic ? flags | kPhysicsBodyKinematic : flags & ~uint32_t(kPhysicsBodyKinematic));
    }
    UpdateInterpolationRecord();
    // The mark says that the kinematic target last came from the transform, which no longer holds
    // after a switch.
    m_TransformDriven = false;
}

void Rigidbody::SetInterpolation(int mode)
{
    m_Interpolate = uint8_t(mode);
    UpdateInterpolationRecord();
}

void Rigidbody::SetConstraints(int constraints)
{
    m_Constraints = constraints & int(kPhysicsBodyFrozen);
    if (PhysicsScene* scene = GetActorScene())
    {
        // All freeze bits are cleared before the new ones go in, otherwise a lifted constraint
        // would stay on the actor.
        const uint32_t flags = scene->GetBodyFlags(m_Actor) & ~uint32_t(kPhysicsBodyFrozen);
        scene->SetBodyFlags(m_Actor, flags | uint32_t(m_Constraints));
    }
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Compares with the mode the shapes were built with, not the one asked for; that is how
    // ApplySettingsToActor can force a rebuild.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    PhysicsScene* scene = GetActorScene();
    if (!scene)
        return;
    // Collected first because ReCreate replaces shapes on the actor this loop is walking.
    std::vector<int> colliders;
    const size_t count = scene->GetShapeCount(m_Actor);
    for (size_t i = 0; i < count; ++i)
        if (Collider* collider = static_cast<Collider*>(scene->GetShapeUserData(scene->GetShape(m_Actor, i))))
            colliders.push_back(collider->GetInstanceID());
    for (int id : colliders)
        if (Collider* collider = static_cast<Collider*>(Object::LookupInstanceIDNoLock(id)))
            collider->ReCreate();
}

// The kit's flag is the negative one, so detecting clears it. No member keeps the choice, and
// without an actor the call has no effect.
void Rigidbody::SetDetectCollisions(bool detect)
{
    if (PhysicsScene* scene = GetActorScene())
    {
        const uint32_t flags = scene->GetActorFlags(m_Actor);
        scene->SetActorFlags(m_Actor, detect ? flags & ~uint32_t(kPhysicsActorDisableCollision)
                                             : flags | kPhysicsActorDisableCollision);
    }
}

void Rigidbody::SetUseConeFriction(bool use)
{
    if (PhysicsScene* scene = GetActorScene())
    {
        const uint32_t flags = scene->GetActorFlags(m_Actor);
        scene->SetActorFlags(m_Actor, use ? flags & ~uint32_t(kPhysicsActorForceConeFriction)
                                          : flags | kPhysicsActorForceConeFriction);
    }
}

// Goes to the actor only, and no member remembers it, as with the two sleep thresholds below. A
// first Create starts from the manager's count.
void Rigidbody::SetSolverIterationCount(int count)
{
    if (PhysicsScene* scene = GetActorScene())
        scene->SetSolverIterationCount(m_Actor, count);
}

void Rigidbody::SetSleepVelocity(float velocity)
{
    if (PhysicsScene* scene = GetActorScene())
        scene->SetSleepLinearVelocity(m_Actor, velocity);
}

void Rigidbody::SetSleepAngularVelocity(float velocity)
{
    if (PhysicsScene* scene = GetActorScene())
        scene->SetSleepAngularVelocity(m_Actor, velocity);
}

// --- mass properties ---

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    // From now on UpdateMassProperties returns at once, so neither a new mass nor changed shapes
    // overwrite the value. The switch is made even without an actor.
    m_AutomaticMassProperties = false;
    if (PhysicsScene* scene = GetActorScene())
        scene->SetCenterOfMassLocalPosition(m_Actor, center);
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    PhysicsScene* scene = GetActorScene();
    return scene ? scene->GetCenterOfMassLocalPosition(m_Actor) : Vector3f();
}

void Rigidbody::SetInertiaTensor(const Vector3f& inertia)
{
    // Ends the automatic mass properties for the centre of mass as well, since one switch covers
    // both.
    m_AutomaticMassProperties = false;
    if (PhysicsScene* scene = GetActorScene())
        scene->SetMassSpaceInertiaTensor(m_Actor, inertia);
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    PhysicsScene* scene = GetActorScene();
    return scene ? scene->GetMassSpaceInertiaTensor(m_Actor) : Vector3f();
}

// Works out mass, centre of mass and inertia from the shapes, unless one of the latter two was set
// by hand.
void Rigidbody::UpdateMassProperties()
{
    PhysicsScene* scene = GetActorScene();
    if (!scene || !m_AutomaticMassProperties)
        return;
    // Trigger shapes do not count as solid, and one solid shape is enough to stop the search.
    bool solidShape = false;
    const size_t count = scene->GetShapeCount(m_Actor);
    for (size_t i = 0; i < count && !solidShape; ++i)
        solidShape = !(scene->GetShapeFlags(scene->GetShape(m_Actor, i)) & kPhysicsShapeTrigger);
    if (solidShape)
    {
        scene->UpdateMassFromShapes(m_Actor, 0.0f, m_Mass);
        return;
    }
    // Without a solid shape there is nothing to derive from. A body of mass 5 with just a trigger
    // gets mass 5, its centre at the origin and inertia 1, 1, 1.
    scene->SetMass(m_Actor, m_Mass);
    scene->SetCenterOfMassLocalPosition(m_Actor, Vector3f(0.0f, 0.0f, 0.0f));
    scene->SetMassSpaceInertiaTensor(m_Actor, Vector3f(1.0f, 1.0f, 1.0f));
}

// --- state ---

Vector3f Rigidbody::GetVelocity() const
{
    PhysicsScene* scene = GetActorScene();
    return scene ? scene->GetLinearVelocity(m_Actor) : Vector3f();
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (PhysicsScene* scene = GetActorScene())
        scene->SetLinearVelocity(m_Actor, velocity);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    PhysicsScene* scene = GetActorScene();
    return scene ? scene->GetAngularVelocity(m_Actor) : Vector3f();
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (PhysicsScene* scene = GetActorScene())
        scene->SetAngularVelocity(m_Actor, velocity);
}

// The simulated position, which can differ from the transform's while the transform is being
// interpolated.
Vector3f Rigidbody::GetPosition() const
{
    PhysicsScene* scene = GetActorScene();
    return scene ? scene->GetGlobalPose(m_Actor).position : Vector3f();
}

Quaternionf Rigidbody::GetRotation() const
{
    PhysicsScene* scene = GetActorScene();
    return scene ? scene->GetGlobalPose(m_Actor).rotation : Quaternionf::identity();
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    PhysicsScene* scene = GetActorScene();
    if (!scene)
        return;
    if (IsKinematicOnActor())
    {
        // The position is set for the jump, and the target is set as well, so that a target left
        // from an earlier move does not pull the body away again.
        scene->SetGlobalPosition(m_Actor, position);
        scene->MoveGlobalPosition(m_Actor, position);
        m_TransformDriven = false;
        return;
    }
    // Marks the jump in the record, so that it is not shown as a movement between two steps.
    if (m_InterpolationRecord)
        m_InterpolationRecord->skip = true;
    scene->SetGlobalPosition(m_Actor, position);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    PhysicsScene* scene = GetActorScene();
    if (!scene)
        return;
    if (IsKinematicOnActor())
    {
        // Pose and target together, for the same reason as in SetPosition.
        scene->SetGlobalOrientation(m_Actor, rotation);
        scene->MoveGlobalOrientation(m_Actor, rotation);
        m_TransformDriven = false;
        return;
    }
    if (m_InterpolationRecord)
        m_InterpolationRecord->skip = true;
    scene->SetGlobalOrientation(m_Actor, rotation);
}

// A kinematic body gets only a target and travels there in the step, where SetPosition would jump.
// Other bodies are placed at once, but the interpolation record is not told to skip.
void Rigidbody::MovePosition(const Vector3f& position)
{
    PhysicsScene* scene = GetActorScene();
    if (!scene)
        return;
    if (IsKinematicOnActor())
    {
        scene->MoveGlobalPosition(m_Actor, position);
        m_TransformDriven = false;
    }
    else
    {
        scene->SetGlobalPosition(m_Actor, position);
    }
}

void Rigidbody::SetPoseFromTransform()
{
    PhysicsScene* scene = GetActorScene();
    Transform* transform = QueryComponent<Transform>();
    if (!scene || !transform)
        return;
    PhysicsPose pose;
    transform->GetPositionAndRotation(pose.position, pose.rotation);
    scene->SetGlobalPose(m_Actor, pose);
    if (IsKinematicOnActor())
    {
        // The target must agree with the new pose, and the mark records that it came from the
        // transform.
        scene->MoveGlobalPose(m_Actor, pose);
        m_TransformDriven = true;
    }
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    PhysicsScene* scene = GetActorScene();
    // Forces are dropped for kinematic bodies, which follow their targets; the three methods below
    // do the same.
    if (scene && !IsKinematicOnActor())
        scene->AddForce(m_Actor, force, PhysicsForceMode(mode));
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    PhysicsScene* scene = GetActorScene();
    if (scene && !IsKinematicOnActor())
        scene->AddLocalForce(m_Actor, force, PhysicsForceMode(mode));
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    PhysicsScene* scene = GetActorScene();
    if (scene && !IsKinematicOnActor())
        scene->AddTorque(m_Actor, torque, PhysicsForceMode(mode));
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    PhysicsScene* scene = GetActorScene();
    if (scene && !IsKinematicOnActor())
        scene->AddLocalTorque(m_Actor, torque, PhysicsForceMode(mode));
}

bool Rigidbody::IsSleeping() const
{
    PhysicsScene* scene = GetActorScene();
    return scene && scene->IsSleeping(m_Actor);
}

void Rigidbody::Sleep()
{
    if (PhysicsScene* scene = GetActorScene())
        scene->PutToSleep(m_Actor);
}

void Rigidbody::WakeUp()
{
    if (PhysicsScene* scene = GetActorScene())
        scene->WakeUp(m_Actor, 0.4f);
}

// Carries a change of the transform over to the actor. A kinematic body gets a target, other
// bodies are placed directly.
void Rigidbody::TransformChanged(int flags)
{
    PhysicsScene* scene = GetActorScene();
    if (!scene)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool kinematic = IsKinematicOnActor();
    // While the messages are off, the transforms are being written from the simulation or
    // interpolation, and feeding that back would disturb an awake body. Kinematic and sleeping
    // bodies still follow their transforms.
    if (manager && !manager->GetColliderTransformMessages() && !kinematic && IsAwake())
        return;
    Transform* transform = QueryComponent<Transform>();
    if (!transform)
        return;

    PhysicsPose pose;
    transform->GetPositionAndRotation(pose.position, pose.rotation);
    // Reduces the flags to one case, so that an unchanged part of the actor's pose is not
    // overwritten: 3 (1 + 2) and 8 set the whole pose, 18 (2 + 16) only the rotation, 17 only the
    // position, and 16 alone does nothing.
    const bool both = ((flags & kPositionChanged) && (flags & kRotationChanged)) || (flags & kScaleChanged);
    const bool rotation = !both && (flags & kRotationChanged);
    const bool position = !both && !rotation && (flags & kPositionChanged);
    if (!both && !rotation && !position)
        return;

    // An animated change of a kinematic body skips the jump and sets only the target below, so the
    // body moves there during the step.
    if (!kinematic || !(flags & kAnimatedChanged))
    {
        if (both)
            scene->SetGlobalPose(m_Actor, pose);
        else if (rotation)
            scene->SetGlobalOrientation(m_Actor, pose.rotation);
        else
            scene->SetGlobalPosition(m_Actor, pose.position);
    }
    if (!kinematic)
    {
        // The body was placed, not simulated, to its new pose, so the record must not blend from
        // the old one.
        if (m_InterpolationRecord)
            m_InterpolationRecord->skip = true;
        return;
    }
    // Needed after a jump too: an older target would otherwise draw the body back in the next
    // step.
    if (both)
        scene->MoveGlobalPose(m_Actor, pose);
    else if (rotation)
        scene->MoveGlobalOrientation(m_Actor, pose.rotation);
    else
        scene->MoveGlobalPosition(m_Actor, pose.position);
    m_TransformDriven = true;
}

// Keeps one rule: a record exists only while interpolation is on and the actor is in the main
// scene. Call it after either changes.
void Rigidbody::UpdateInterpolationRecord()
{
    if (m_Interpolate == kNoInterpolation || !IsInMainScene())
    {
        delete m_InterpolationRecord;
        m_InterpolationRecord = nullptr;
        return;
    }
    // An existing record stays as it is, which also keeps it from being listed twice.
    if (m_InterpolationRecord)
        return;
    // The body owns the record and deletes it here or in ReleaseActor; the manager's list only
    // links its node.
    m_InterpolationRecord = new InterpolationRecord(this);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AddToInterpolationList(*m_InterpolationRecord);
}

} // namespace Mirel
