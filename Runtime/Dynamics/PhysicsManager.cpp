/*
 * Runs the physics kit for the engine: it creates the kit and two scenes, steps the main one,
 * copies body poses to transforms and turns scene reports into script messages. During a step the
 * report objects fill three queues owned by the manager, and DispatchQueuedMessages empties them
 * after the poses are written. Kit, scenes and report objects live in gPhysicsState, so the
 * reports have to come off before the manager whose queues they fill is gone. InitializePhysics
 * must come before the manager's construction, or the constructor installs nothing.
 * ResetEmptyScene replaces the main scene and puts materials, reports and settings back.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsErrorLog.h"
#include "Runtime/Dynamics/PhysicsState.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Platform/physics/PhysicsContactReport.h"
#include "Platform/physics/PhysicsJointBreakReport.h"
#include "Platform/physics/PhysicsKit.h"
#include "Platform/physics/PhysicsScene.h"
#include "Platform/physics/PhysicsTriggerReport.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

namespace
{

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr float kDefaultSkinWidth = 0.01f;

std::unique_ptr<PhysicsKit> DefaultKitFactory()
{
    return std::unique_ptr<PhysicsKit>(new PhysicsKit(&gPhysicsState->errorLog));
}

// Infinity and anything above kPhysicsInfinity become kPhysicsInfinity, the longest ray used here;
// other distances pass through unchanged.
float InfiniteToKit(float distance)
{
    return std::isinf(distance) || distance > kPhysicsInfinity ? kPhysicsInfinity : distance;
}

} // namespace

// The scene callbacks: they only queue what the step reports; the messages
// go out once the bodies' poses are written back. They are held by the
// physics state's callback record, which has external linkage, so they do
// too.
class TriggerMessage : public PhysicsTriggerReport
{
public:
    explicit TriggerMessage(std::vector<TriggerRecord>& queue)
        : m_Queue(queue)
    {
    }
    void OnTrigger(PhysicsShapeHandle, void* triggerUserData, PhysicsShapeHandle, void* otherUserData,
                   PhysicsTriggerStatus status) override
    {
        // The record keeps raw collider pointers until delivery, so a collider that leaves the
        // scene has to be taken out through ForgetQueuedReports.
        m_Queue.push_back(
            TriggerRecord{int(status), static_cast<Collider*>(triggerUserData), static_cast<Collider*>(otherUserData)});
    }

private:
    // Refers to a queue inside the manager, not a copy, so this object must not be used after that
    // manager is destroyed.
    std::vector<TriggerRecord>& m_Queue;
};

class ContactMessage : public PhysicsContactReport
{
public:
    explicit ContactMessage(std::vector<CollisionRecord>& queue)
        : m_Queue(queue)
    {
    }
    void OnContactNotify(const PhysicsContactPair& pair, uint32_t events) override
    {
        PhysicsScene* scene = GetPhysicsScene();
        CollisionRecord record;
        record.events = events;
        Vector3f velocity[2];
        for (int side = 0; side < 2; ++side)
        {
            // An actor without a body leaves null here; DeliverCollision then sends to the
            // collider on that side instead.
            record.body[side] = static_cast<Rigidbody*>(pair.actorUserData[side]);
            record.collider[side] = static_cast<Collider*>(pair.firstShapeUserData[side]);
            if (pair.actorIsDynamic[side] && scene)
                velocity[side] = scene->GetLinearVelocity(pair.actors[side]);
        }
        record.normalForce = pair.sumNormalForce;
        record.frictionForce = pair.sumFrictionForce;
        // Side 0 minus side 1, whichever side later receives the record: 3 and -1 along one axis
        // give 4.
        record.relativeVelocity = velocity[0] - velocity[1];
        record.contacts.reserve(pair.points.size());
        for (const PhysicsContactPoint& point : pair.points)
        {
            ContactPointRecord contact;
            contact.collider[0] = static_cast<Collider*>(point.shapeUserData[0]);
            contact.collider[1] = static_cast<Collider*>(point.shapeUserData[1]);
            contact.point = point.point;
            contact.normal = point.normal;
            record.contacts.push_back(contact);
        }
        m_Queue.push_back(std::move(record));
    }

    // Compares addresses, not contents, so it tells which manager's queue this report was built
    // for even when both queues are empty.
    bool Feeds(const std::vector<CollisionRecord>& queue) const { return &m_Queue == &queue; }

private:
    std::vector<CollisionRecord>& m_Queue;
};

class BrokenJointMessage : public PhysicsJointBreakReport
{
public:
    explicit BrokenJointMessage(std::vector<BrokenJointRecord>& queue)
        : m_Queue(queue)
    {
    }
    // The joint's user data is its component; the kit releases the joint
    // (the answer is true), so the component forgets its handle here.
    bool OnJointBreak(float breakingImpulse, PhysicsJointHandle, void* userData) override
    {
        Object* object = static_cast<Object*>(userData);
        if (Joint* joint = ObjectCast<Joint>(object))
            joint->ForgetBrokenKitJoint();
        // Stores the instance ID rather than the pointer, since the joint may be destroyed before
        // the message goes out; delivery looks it up again. A null object is stored as 0.
        m_Queue.push_back(BrokenJointRecord{breakingImpulse, object ? object->GetInstanceID() : 0});
        return true;
    }

private:
    std::vector<BrokenJointRecord>& m_Queue;
};

namespace
{

// Actor groups ask for contact reports by what their game objects' scripts
// handle: group 1 start and end of touch, group 2 also touching.
void SetContactReportGroups(PhysicsScene& scene)
{
    const uint32_t groupFlags[3] = {0, kPhysicsContactStartTouch | kPhysicsContactEndTouch,
                                    kPhysicsContactStartTouch | kPhysicsContactEndTouch | kPhysicsContactTouch};
    // A pair reports what either group asks for, because the flags are combined with OR: groups 0
    // and 2 give start, end and touching, while 0 with 0 gives no reports.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            scene.SetActorGroupPairFlags(a, b, groupFlags[a] | groupFlags[b]);
}

// Needs state.kit. Also called by ResetEmptyScene, when the inactive scene still exists and is
// kept, so only the main scene is new. The gravity set here holds until a manager applies its own.
void CreateScenes()
{
    PhysicsState& state = *gPhysicsState;
    if (!state.inactiveScene)
        state.inactiveScene = state.kit->CreateScene();
    state.mainScene = state.kit->CreateScene();
    state.mainScene->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    SetContactReportGroups(*state.mainScene);
}

// Names the material by instance ID, so that a material that has gone by the time it is restored
// is found missing rather than reached through an old pointer.
struct StashedMaterial
{
    int instanceID;
    PhysicsMaterialDesc desc;
};

// Makes the materials give up their scene materials, which must happen while the old scene still
// exists. Only materials whose StashSceneMaterial returns true are listed, so the others are not
// given a new one afterwards.
std::vector<StashedMaterial> StashMaterials()
{
    std::vector<int> materials;
    Object::FindAllDerivedObjects(PhysicMaterial::kClassID, &materials);
    std::vector<StashedMaterial> stashed;
    for (int instanceID : materials)
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::LookupInstanceIDNoLock(instanceID));
        StashedMaterial entry{instanceID, PhysicsMaterialDesc()};
        if (material && material->StashSceneMaterial(entry.desc))
            stashed.push_back(entry);
    }
    return stashed;
}

// Any status other than enter and leave counts as stay.
MessageIdentifier const& TriggerMessageFor(int status)
{
    if (status == kPhysicsTriggerEnter)
        return kOnTriggerEnter;
    if (status == kPhysicsTriggerLeave)
        return kOnTriggerExit;
    return kOnTriggerStay;
}

// A dropped record (see ForgetQueuedReports) has no events left.
void DeliverCollision(const MessageIdentifier& message, CollisionRecord& record)
{
    for (int side = 0; side < 2; ++side)
    {
        // Tested for each side, because the handler of side 0 may empty the record through
        // ForgetQueuedReports, and side 1 must then get nothing.
        if (record.events == 0)
            return;
        // Both receivers are handed the same record, so the side has to be set before each send.
        // The body is preferred; the collider gets the message only when its side has no body.
        record.receivingSide = uint8_t(side);
        MessageData data;
        data.SetRecord(&record, kCollisionMessageParameter);
        if (record.body[side])
            record.body[side]->SendMessageAny(message, data);
        else if (record.collider[side])
            record.collider[side]->SendMessageAny(message, data);
    }
}

} // namespace

// Owns the report objects while the scene is given plain pointers to them, so the scene's pointers
// have to be cleared before these are reset.
struct PhysicsSceneCallbacks
{
    std::unique_ptr<TriggerMessage> trigger;
    std::unique_ptr<ContactMessage> contact;
    std::unique_ptr<BrokenJointMessage> brokenJoint;
};

// Placed after PhysicsSceneCallbacks because new needs the complete type.
PhysicsState::PhysicsState()
    : callbacks(new PhysicsSceneCallbacks())
{
}

PhysicsState::~PhysicsState() = default;

LayerState<PhysicsState> gPhysicsState("physics");

PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(kPhysicsManagerSlot));
}

// Requires a manager in the context, as the pointer is dereferenced without a test; use
// GetPhysicsManagerPtr where there may be none.
PhysicsManager& GetPhysicsManager()
{
    return *GetPhysicsManagerPtr();
}

PhysicsKit* GetPhysicsSDK()
{
    return gPhysicsState->kit.get();
}

PhysicsScene* GetPhysicsScene()
{
    return gPhysicsState->mainScene.get();
}

PhysicsScene* GetInactivePhysicsScene()
{
    return gPhysicsState->inactiveScene.get();
}

// InitializePhysics reads the factory at the moment it creates the kit, so it has to be set before
// that; a kit that already exists is not replaced.
void SetPhysicsKitFactory(PhysicsKitFactory factory)
{
    gPhysicsState->kitFactory = factory;
}

void PhysicsManager::InitializePhysics()
{
    PhysicsState& state = *gPhysicsState;
    // A second call keeps the existing kit and scenes.
    if (state.kit)
        return;
    state.kit = state.kitFactory ? state.kitFactory() : DefaultKitFactory();
    // A factory may return null. No scenes are made then, which is why the methods below test the
    // kit or the scene before using it.
    if (!state.kit)
    {
        ReportLogMessage("Couldn't load physics", 0, MIREL_SOURCE_FILE, __LINE__, kLogModeFatal, 0, 0);
        return;
    }
    // The kit has one spring solver; the engine asks for the plain one.
    state.kit->SetParameter(PhysicsParameter::ImprovedSpringSolver, 0.0f);
    CreateScenes();
}

void PhysicsManager::CleanupPhysics()
{
    PhysicsState& state = *gPhysicsState;
    if (!state.kit)
        return;
    // Called only for its effect on the materials: they forget their scene materials before the
    // scene is destroyed, and the returned descriptors are dropped.
    StashMaterials();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveSceneCallbacks();
    // The scenes go before the kit that created them, and after the reports have been taken off
    // the main scene.
    state.mainScene.reset();
    state.inactiveScene.reset();
    state.kit.reset();
}

PhysicsManager::PhysicsManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
    , m_Gravity(0.0f, -9.81f, 0.0f)
    , m_CachedDefaultMaterial(nullptr)
    , m_RaycastsHitTriggers(true)
    , m_ColliderTransformMessages(true)
    , m_SolverIterationCount(6)
    , m_LayerCollisionMatrix(32, kAllLayers)
{
    // Without a kit the manager still holds its default settings, but nothing is applied and no
    // reports are installed.
    if (!GetPhysicsSDK())
        return;
    GetPhysicsSDK()->SetParameter(PhysicsParameter::SkinWidth, kDefaultSkinWidth);
    ApplyDefaultMaterial();
    InstallSceneCallbacks();
    Object::FindAllDerivedClasses(Collider::kClassID, m_ColliderClassIDs, true);
}

PhysicsManager::~PhysicsManager()
{
    // The report objects refer to this manager's queues, so they have to go before its members do.
    RemoveSceneCallbacks();
}

// Points the scene's reports at this manager's queues. If a second manager does the same, it takes
// the scene over, and RemoveSceneCallbacks on the first one then finds that the reports are not
// its own and leaves them.
void PhysicsManager::InstallSceneCallbacks()
{
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene)
        return;
    PhysicsSceneCallbacks& callbacks = *gPhysicsState->callbacks;
    callbacks.trigger.reset(new TriggerMessage(m_TriggerQueue));
    callbacks.contact.reset(new ContactMessage(m_ContactQueue));
    callbacks.brokenJoint.reset(new BrokenJointMessage(m_BrokenJointQueue));
    scene->SetTriggerReport(callbacks.trigger.get());
    scene->SetContactReport(callbacks.contact.get());
    scene->SetJointBreakReport(callbacks.brokenJoint.get());
}

void PhysicsManager::RemoveSceneCallbacks()
{
    PhysicsSceneCallbacks& callbacks = *gPhysicsState->callbacks;
    // Only the manager that installed them takes them off.
    if (!callbacks.contact || !callbacks.contact->Feeds(m_ContactQueue))
        return;
    // The scene lets go of the reports before they are destroyed below, so it is never left
    // pointing at freed objects here.
    if (PhysicsScene* scene = GetPhysicsScene())
    {
        scene->SetTriggerReport(nullptr);
        scene->SetContactReport(nullptr);
        scene->SetJointBreakReport(nullptr);
    }
    callbacks.trigger.reset();
    callbacks.contact.reset();
    callbacks.brokenJoint.reset();
}

// Reading and writing share this code. Gravity, the default material and the layer matrix only
// land in the members; AwakeObject passes them to the scene.
template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", 0x800);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 0x800);

    // Five settings live in the kit: written from it, read into it.
    float bounceThreshold = GetBounceThreshold();
    float sleepVelocity = GetSleepVelocity();
    float sleepAngularVelocity = GetSleepAngularVelocity();
    float maxAngularVelocity = GetMaxAngularVelocity();
    float minPenetration = GetMinPenetrationForPenalty();
    // A local copy, so that a value read from data goes through SetSolverIterationCount and its
    // limits instead of straight into the member.
    int solverIterationCount = m_SolverIterationCount;
    transfer.Transfer(bounceThreshold, "m_BounceThreshold");
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
    transfer.Transfer(solverIterationCount, "m_SolverIterationCount");
    // Only a reading transfer may write to the kit; otherwise saving would push values through the
    // setters for nothing.
    if constexpr (TransferFunction::IsReading())
    {
        SetBounceThreshold(bounceThreshold);
        SetSleepVelocity(sleepVelocity);
        SetSleepAngularVelocity(sleepAngularVelocity);
        SetMaxAngularVelocity(maxAngularVelocity);
        SetMinPenetrationForPenalty(minPenetration);
        SetSolverIterationCount(solverIterationCount);
    }
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
}
MIREL_IMPLEMENT_TRANSFER(PhysicsManager)

void PhysicsManager::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene)
        return;
    // The members may just have been read from data, and this is where they reach the scene.
    // ResetEmptyScene also calls this method to set up a new scene.
    scene->SetGravity(m_Gravity);
    ApplyLayerCollisionMatrix();
    // Scene material 0 is shared by the whole scene, so only the manager in the context slot may
    // load it; another instance leaves it alone.
    if (GetManagerPtrFromContext(kPhysicsManagerSlot) == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (!GetPhysicsSDK())
        return;
    // Gravity and the matrix change only in the members here and reach the scene with the next
    // AwakeObject, whereas the penetration is written to the kit at once.
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_LayerCollisionMatrix.assign(32, kAllLayers);
    m_SolverIterationCount = 6;
    SetMinPenetrationForPenalty(kDefaultSkinWidth);
}

// --- settings ---

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    if (PhysicsScene* scene = GetPhysicsScene())
        scene->SetGravity(gravity);
}

void PhysicsManager::SetBounceThreshold(float value)
{
    // The kit holds the threshold with the opposite sign: 2 is stored as -2, and the getter
    // negates it back to 2.
    if (PhysicsKit* kit = GetPhysicsSDK())
        kit->SetParameter(PhysicsParameter::BounceThreshold, -value);
}

float PhysicsManager::GetBounceThreshold() const
{
    PhysicsKit* kit = GetPhysicsSDK();
    return kit ? -kit->GetParameter(PhysicsParameter::BounceThreshold) : 0.0f;
}

void PhysicsManager::SetSleepVelocity(float value)
{
    // The kit holds the square of the speed: 0.5 is stored as 0.25, and the getter's square root
    // gives 0.5 again. The sign is lost, so -0.5 also reads back as 0.5.
    if (PhysicsKit* kit = GetPhysicsSDK())
        kit->SetParameter(PhysicsParameter::DefaultSleepLinearVelocity2, value * value);
}

float PhysicsManager::GetSleepVelocity() const
{
    PhysicsKit* kit = GetPhysicsSDK();
    return kit ? std::sqrt(kit->GetParameter(PhysicsParameter::DefaultSleepLinearVelocity2)) : 0.0f;
}

void PhysicsManager::SetSleepAngularVelocity(float value)
{
    // Squared like the linear sleep velocity, with the getter taking the root.
    if (PhysicsKit* kit = GetPhysicsSDK())
        kit->SetParameter(PhysicsParameter::DefaultSleepAngularVelocity2, value * value);
}

float PhysicsManager::GetSleepAngularVelocity() const
{
    PhysicsKit* kit = GetPhysicsSDK();
    return kit ? std::sqrt(kit->GetParameter(PhysicsParameter::DefaultSleepAngularVelocity2)) : 0.0f;
}

void PhysicsManager::SetMaxAngularVelocity(float value)
{
    if (PhysicsKit* kit = GetPhysicsSDK())
        kit->SetParameter(PhysicsParameter::MaxAngularVelocity, value);
}

float PhysicsManager::GetMaxAngularVelocity() const
{
    PhysicsKit* kit = GetPhysicsSDK();
    return kit ? kit->GetParameter(PhysicsParameter::MaxAngularVelocity) : 0.0f;
}

void PhysicsManager::SetMinPenetrationForPenalty(float value)
{
    if (PhysicsKit* kit = GetPhysicsSDK())
        kit->SetParameter(PhysicsParameter::SkinWidth, value);
}

float PhysicsManager::GetMinPenetrationForPenalty() const
{
    PhysicsKit* kit = GetPhysicsSDK();
    // Without a kit this answers 1, unlike the other kit settings, which answer 0.
    return kit ? kit->GetParameter(PhysicsParameter::SkinWidth) : 1.0f;
}

void PhysicsManager::SetSolverIterationCount(int count)
{
    if (!GetPhysicsSDK())
        return;
    // Keeps the count within 1 to 100: 0 becomes 1 and 250 becomes 100. Without a kit the old
    // count stays.
    m_SolverIterationCount = std::min(std::max(count, 1), 100);
}

void PhysicsManager::SetLayerCollisionMatrix(const std::vector<uint32_t>& matrix)
{
    m_LayerCollisionMatrix = matrix;
    ApplyLayerCollisionMatrix();
}

void PhysicsManager::SetDefaultMaterial(PhysicMaterial* material)
{
    m_DefaultMaterial = PPtr<PhysicMaterial>(material);
    ApplyDefaultMaterial();
}

// Fills scene material 0 from the chosen default material, or with friction 0.6 when there is none
// that can be used. The reference is resolved and cached even when there is no scene.
void PhysicsManager::ApplyDefaultMaterial()
{
    m_CachedDefaultMaterial = m_DefaultMaterial;
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene)
        return;
    // A material that has no scene material yet has index -1 and cannot be copied from, so it is
    // treated like no material at all.
    if (m_CachedDefaultMaterial && m_CachedDefaultMaterial->GetMaterialIndex() >= 0)
    {
        m_CachedDefaultMaterial->CopyToSceneDefault();
        return;
    }
    PhysicsMaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    scene->LoadMaterial(0, desc);
}

void PhysicsManager::ApplyLayerCollisionMatrix()
{
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene)
        return;
    // Data may carry fewer or more than 32 rows. Missing rows are added with all bits set, so
    // those layers collide with everything, and extra rows are cut off.
    m_LayerCollisionMatrix.resize(32, kAllLayers);
    // Each pair is read once, from the row of the lower layer: layers 3 and 8 use bit 8 of row 3,
    // and bit 3 of row 8 is ignored. A change to the matrix has to set the lower layer's row to
    // take effect.
    for (int i = 0; i < 32; ++i)
        for (int j = i; j < 32; ++j)
            scene->SetGroupCollisionFlag(i, j, (m_LayerCollisionMatrix[i] >> j) & 1u);
}

// --- ray casts ---

bool PhysicsManager::Raycast(const Vector3f& origin, const Vector3f& direction, float distance, RaycastHit& hit,
                             int layerMask)
{
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene)
        return false;
    PhysicsRaycastHit kitHit;
    // The mask is reinterpreted as unsigned, so -1 selects all 32 layers. On a miss the method
    // returns before touching hit, which keeps whatever the caller had in it.
    if (!scene->RaycastClosestShape(PhysicsRay{origin, direction}, PhysicsShapesType::All, kitHit, uint32_t(layerMask),
                                    InfiniteToKit(distance)))
        return false;
    hit.point = kitHit.point;
    hit.normal = kitHit.normal;
    hit.faceID = kitHit.faceID;
    hit.distance = kitHit.distance;
    hit.barycentricCoordinate = Vector2f(kitHit.u, kitHit.v);
    hit.collider = static_cast<Collider*>(kitHit.shapeUserData);
    return true;
}

bool PhysicsManager::RaycastAny(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask)
{
    PhysicsScene* scene = GetPhysicsScene();
    // Answers only whether something is hit; a missing scene counts as no hit.
    return scene && scene->RaycastAnyShape(PhysicsRay{origin, direction}, PhysicsShapesType::All, uint32_t(layerMask),
                                           InfiniteToKit(distance));
}

// --- bodies ---

void PhysicsManager::AddToDepthList(int depth, ListNode<Rigidbody>& node)
{
    // Bodies nested too deep all share the last list, where they stand in the order they were
    // added, so a parent is no longer sure to come before its child. A negative depth goes into
    // list 0.
    if (depth > kMaxDepth)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kDepthListCount - 1;
    }
    m_DepthLists[std::max(depth, 0)].PushBack(node);
}

// --- phases ---

void PhysicsManager::SimulateZeroStep()
{
    // Steps without advancing time, and unlike FixedStep neither writes poses nor delivers
    // messages; whatever is reported stays queued until the next DispatchQueuedMessages.
    if (PhysicsScene* scene = GetPhysicsScene())
        scene->Step(0.0f);
}

// Puts the simulated pose back into transforms where Interpolate has left a blended or predicted
// one. Bodies that are not awake are left as they are.
void PhysicsManager::ResetInterpolatedTransforms()
{
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene)
        return;
    for (ListNode<InterpolationRecord>& node : m_InterpolationList)
    {
        Rigidbody& body = *node.GetData()->body;
        if (!body.IsAwake())
            continue;
        const PhysicsPose pose = scene->GetGlobalPose(body.GetActor());
        if (Transform* transform = body.QueryComponent<Transform>())
            transform->SetPositionAndRotationSilently(pose.position, pose.rotation);
    }
}

void PhysicsManager::FixedStep()
{
    PhysicsScene* scene = GetPhysicsScene();
    if (!scene)
        return;

    // Has to run before the step: the pose read here is the start point that Interpolate blends
    // from, and after the step it would equal the end point. Clearing skip lets Interpolate handle
    // the record again.
    for (ListNode<InterpolationRecord>& node : m_InterpolationList)
    {
        InterpolationRecord& record = *node.GetData();
        record.skip = false;
        if (record.body->GetInterpolation() == Rigidbody::kInterpolate)
        {
            const PhysicsPose pose = scene->GetGlobalPose(record.body->GetActor());
            record.previousPosition = pose.position;
            record.previousRotation = pose.rotation;
        }
    }

    if (PhysicsScene* inactive = GetInactivePhysicsScene())
        inactive->FlushCaches();
    TimeManager* time = GetTimeManager();
    // Without a time manager the step is 0.02 seconds.
    scene->Step(time ? time->GetFixedDeltaTime() : 0.02f);

    // Parents before children: a child body's world pose is final.
    SetColliderTransformMessages(false);
    for (List<Rigidbody>& list : m_DepthLists)
    {
        for (ListNode<Rigidbody>& node : list)
        {
            Rigidbody& body = *node.GetData();
            // Bodies that are asleep or driven by their transform get no pose from the kit.
            if (!body.IsAwake() || body.IsTransformDriven())
                continue;
            const PhysicsPose pose = scene->GetGlobalPose(body.GetActor());
            if (Transform* transform = body.QueryComponent<Transform>())
                transform->SetPositionAndRotation(pose.position, pose.rotation);
        }
    }
    // Turned on again before the handlers run, so that transform changes made by scripts are
    // reported to colliders as usual.
    SetColliderTransformMessages(true);

    // Comes last, so handlers see every transform already at its pose for this step.
    DispatchQueuedMessages();
}

// Delivers triggers, then collisions, then broken joints. Destruction is put off meanwhile,
// because the records hold raw pointers that a handler could otherwise invalidate.
void PhysicsManager::DispatchQueuedMessages()
{
    SetDisableImmediateDestruction(true);

    // A handler may step nothing but may send more messages: the queues are
    // moved out before delivery. A handler may also take a component out of
    // the scene (deactivate it, move its collider to another body): the
    // records still to come are reached through m_Delivering* and dropped.
    std::vector<TriggerRecord> triggers;
    // The swap leaves the member queue empty, so reports that arrive during delivery wait for the
    // next dispatch instead of growing the list being walked.
    triggers.swap(m_TriggerQueue);
    // Saved and restored so that a dispatch nested inside a handler hands the outer list back;
    // ForgetQueuedReports reaches the list through this pointer.
    std::vector<TriggerRecord>* outerTriggers = m_DeliveringTriggers;
    m_DeliveringTriggers = &triggers;
    for (size_t i = 0; i < triggers.size(); ++i)
    {
        const TriggerRecord& record = triggers[i];
        const MessageIdentifier& message = TriggerMessageFor(record.status);
        if (record.trigger)
        {
            MessageData data;
            data.SetObject(record.other, Collider::kClassID);
            record.trigger->SendMessageAny(message, data);
        }
        // Read again after the first send, since that handler may have cleared both pointers of
        // this record. The trigger's own collider is messaged directly, while the other side's
        // message goes to its attached body if it has one.
        if (record.other)
        {
            MessageData data;
            data.SetObject(record.trigger, Collider::kClassID);
            if (Rigidbody* body = record.other->GetAttachedRigidbody())
                body->SendMessageAny(message, data);
            else
                record.other->SendMessageAny(message, data);
        }
    }
    m_DeliveringTriggers = outerTriggers;

    std::vector<CollisionRecord> contacts;
    contacts.swap(m_ContactQueue);
    std::vector<CollisionRecord>* outerContacts = m_DeliveringContacts;
    m_DeliveringContacts = &contacts;
    for (size_t i = 0; i < contacts.size(); ++i)
    {
        CollisionRecord& record = contacts[i];
        // One record can carry several events, sent in the order enter, exit, stay. If a handler
        // drops the record, its events become 0 and the remaining tests fail.
        if (record.events & kPhysicsContactStartTouch)
            DeliverCollision(kOnCollisionEnter, record);
        if (record.events & kPhysicsContactEndTouch)
            DeliverCollision(kOnCollisionExit, record);
        if (record.events & kPhysicsContactTouch)
            DeliverCollision(kOnCollisionStay, record);
    }
    m_DeliveringContacts = outerContacts;

    std::vector<BrokenJointRecord> brokenJoints;
    brokenJoints.swap(m_BrokenJointQueue);
    for (const BrokenJointRecord& record : brokenJoints)
    {
        Component* joint = ObjectCast<Component>(PPtrToObject(record.jointInstanceID));
        // An inactive joint gets no message but is still destroyed below.
        if (joint && joint->IsActive())
        {
            MessageData data;
            data.SetFloat(record.breakingImpulse);
            joint->GetGameObject().SendMessageAny(kOnJointBreak, data);
        }
        // Looked up a second time because the handler may have destroyed the joint, which would
        // leave the first pointer stale.
        joint = ObjectCast<Component>(PPtrToObject(record.jointInstanceID));
        if (joint && joint->GetGameObjectPtr())
        {
            // Immediate destruction is allowed just for this joint and blocked again before the
            // next handler runs.
            SetDisableImmediateDestruction(false);
            DestroyObjectHighLevel(joint, true);
            SetDisableImmediateDestruction(true);
        }
    }

    SetDisableImmediateDestruction(false);
}

// Drops the reports that name the given body or collider. Either argument may be null and then
// matches nothing; the tests below check this first, or null would match every record with an
// empty side. Trigger records hold only colliders, so a body alone does not remove them.
void PhysicsManager::ForgetQueuedReports(const Rigidbody* body, const Collider* collider)
{
    // Records being delivered keep their places (a handler may hold one):
    // they are emptied; queued ones are removed.
    auto forgetTriggers = [collider](std::vector<TriggerRecord>& records)
    {
        for (TriggerRecord& record : records)
        {
            if (collider && (record.trigger == collider || record.other == collider))
            {
                record.trigger = nullptr;
                record.other = nullptr;
            }
        }
    };
    auto forgetContacts = [body, collider](std::vector<CollisionRecord>& records)
    {
        for (CollisionRecord& record : records)
        {
            bool names = false;
            for (int side = 0; side < 2; ++side)
                names = names || (body && record.body[side] == body) || (collider && record.collider[side] == collider);
            if (names)
            {
                // Zero events mark the record as dropped, for the erase below as well as for
                // DeliverCollision. Both sides are cleared even if only one matched, so the
                // partner gets no message either.
                record.events = 0;
                record.body[0] = record.body[1] = nullptr;
                record.collider[0] = record.collider[1] = nullptr;
            }
            // A contact point may name a collider other than the record's two. If only such a
            // collider is forgotten, its entry becomes null and the record is still delivered.
            for (ContactPointRecord& point : record.contacts)
            {
                for (int side = 0; side < 2; ++side)
                {
                    if (names || (collider && point.collider[side] == collider))
                        point.collider[side] = nullptr;
                }
            }
        }
    };
    forgetTriggers(m_TriggerQueue);
    // Forgetting clears both pointers together, so a record with both null is one to remove.
    m_TriggerQueue.erase(std::remove_if(m_TriggerQueue.begin(), m_TriggerQueue.end(),
                                        [](const TriggerRecord& r) { return !r.trigger && !r.other; }),
                         m_TriggerQueue.end());
    forgetContacts(m_ContactQueue);
    m_ContactQueue.erase(std::remove_if(m_ContactQueue.begin(), m_ContactQueue.end(),
                                        [](const CollisionRecord& r) { return r.events == 0; }),
                         m_ContactQueue.end());
    if (m_DeliveringTriggers)
        forgetTriggers(*m_DeliveringTriggers);
    if (m_DeliveringContacts)
        forgetContacts(*m_DeliveringContacts);
}

void PhysicsManager::AfterBehaviourUpdate()
{
    CharacterController::SyncControllersToTransforms();
}

// Moves transforms between fixed steps without changing the simulation: kInterpolate blends the
// last two poses, and kExtrapolate runs ahead of the latest one.
void PhysicsManager::Interpolate()
{
    PhysicsScene* scene = GetPhysicsScene();
    TimeManager* time = GetTimeManager();
    if (!scene || !time)
        return;
    SetColliderTransformMessages(false);
    const float now = float(time->GetCurTime());
    const float fixed = float(time->GetFixedTime());
    const float sinceStep = now - fixed;
    const float step = time->GetFixedDeltaTime();
    for (ListNode<InterpolationRecord>& node : m_InterpolationList)
    {
        InterpolationRecord& record = *node.GetData();
        Rigidbody& body = *record.body;
        // A record marked skip is left alone until the next FixedStep clears the mark and takes a
        // new previous pose.
        if (record.skip || !body.IsAwake())
            continue;
        Transform* transform = body.QueryComponent<Transform>();
        if (!transform)
            continue;
        const PhysicsPose pose = scene->GetGlobalPose(body.GetActor());
        if (body.GetInterpolation() == Rigidbody::kInterpolate)
        {
            // With a step of 0.02 and 0.005 seconds since it, t is 0.25, so the position is three
            // quarters previous and one quarter current. The clamp stops it from passing the
            // current pose, and a zero step shows the current pose.
            const float t = step > 0.0f ? std::min(std::max(sinceStep / step, 0.0f), 1.0f) : 1.0f;
            const Vector3f position = (1.0f - t) * record.previousPosition + t * pose.position;
            transform->SetPositionAndRotation(position, Slerp(record.previousRotation, pose.rotation, t));
        }
        else if (body.GetInterpolation() == Rigidbody::kExtrapolate)
        {
            // At speed 10 and 0.005 seconds after the step, the body is shown 0.05 ahead of its
            // simulated position.
            const Vector3f position = pose.position + sinceStep * scene->GetLinearVelocity(body.GetActor());
            const Vector3f spin = scene->GetAngularVelocity(body.GetActor());
            const float speed = Magnitude(spin);
            Quaternionf turn = Quaternionf::identity();
            // The axis has to be of unit length, hence the division by speed; a spin too small to
            // divide by leaves the rotation unchanged.
            if (speed > 1e-5f)
                turn = NormalizeSafe(AxisAngleToQuaternion(spin / speed, speed * sinceStep));
            transform->SetPositionAndRotation(position, turn * pose.rotation);
        }
    }
    SetColliderTransformMessages(true);
}

// Replaces the main scene with a new one, but only while it holds no actors, static shapes or
// joints, since their handles would be lost with it.
void PhysicsManager::ResetEmptyScene()
{
    PhysicsState& state = *gPhysicsState;
    PhysicsScene* scene = state.mainScene.get();
    if (!scene || scene->GetActorCount() != 0 || scene->GetStaticShapeCount() != 0 || scene->GetJointCount() != 0)
        return;

    const std::vector<StashedMaterial> stashed = StashMaterials();
    // The reports come off while the old scene still exists, and InstallSceneCallbacks puts new
    // ones on its successor.
    RemoveSceneCallbacks();
    state.mainScene.reset();
    CreateScenes();
    InstallSceneCallbacks();
    for (const StashedMaterial& entry : stashed)
    {
        if (PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::LookupInstanceIDNoLock(entry.instanceID)))
            material->AdoptSceneMaterial(entry.desc);
    }
    // Must follow the return of the materials: ApplyDefaultMaterial accepts the default material
    // only once it has an index in the new scene, and would otherwise load the 0.6 fallback.
    AwakeObject(0);

    // Data made for 2.7 and later simulate fast bodies continuously.
    BuildSettings* settings = GetBuildSettingsIfExists();
    // Older data, or no build settings at all, leaves both kit parameters as they are.
    if (settings && settings->GetVersionNumber() >= VersionStringToNumber("2.7a1"))
    {
        state.kit->SetParameter(PhysicsParameter::ContinuousCollision, 1.0f);
        state.kit->SetParameter(PhysicsParameter::ContinuousCollisionEpsilon, 0.01f);
    }
}

} // namespace Mirel
