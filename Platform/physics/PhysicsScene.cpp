#include "Platform/physics/PhysicsScene.h"

#include "Platform/physics/PhysicsDynamicsWorld.h"
#include "Platform/physics/PhysicsSceneImpl.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace Mirel
{

#define MIREL_PHYSICS_REFUSE(code, message) m_Impl->Error(code, message, __FILE__, __LINE__)

namespace
{
bool ValidGroup(int group)
{
    return group >= 0 && group < kPhysicsGroupCount;
}

// Kit damping d is "the velocity loses 1 - e^(-d) of itself a second";
// Bullet's damping is the fraction lost a second.
float BulletDamping(float d)
{
    return 1.0f - std::exp(-d);
}

bool IsTrigger(const PhysicsShapeDesc& desc)
{
    return (desc.flags & kPhysicsShapeTrigger) != 0;
}
// Room for every contact pair of the tower (54 blocks, a few neighbours
// each) with plenty to spare.
constexpr int kManifoldPoolSize = 1024;
constexpr int kCollisionAlgorithmPoolSize = 1024;

} // namespace

// ---------------------------------------------------------------------------
// Impl

PhysicsScene::Impl::Impl(PhysicsKit& inKit)
    : kit(inKit)
{
    // Bullet's default pools (4,096 manifolds and algorithms) are laid out
    // and touched whole when the world is made: megabytes of page faults at
    // start-up for a scene of a few dozen bodies. Pairs beyond the pools
    // come from the heap, so the smaller pools change no result.
    btDefaultCollisionConstructionInfo poolSizes;
    poolSizes.m_defaultMaxPersistentManifoldPoolSize = kManifoldPoolSize;
    poolSizes.m_defaultMaxCollisionAlgorithmPoolSize = kCollisionAlgorithmPoolSize;
    configuration = std::make_unique<btDefaultCollisionConfiguration>(poolSizes);
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<PhysicsDynamicsWorld>(*this, dispatcher.get(), broadphase.get(), solver.get(),
                                                   configuration.get());
    pairFilter = std::make_unique<PhysicsPairFilter>(*this);
    world->getPairCache()->setOverlapFilterCallback(pairFilter.get());
    world->setGravity(ToBullet(gravity));
    btContactSolverInfo& info = world->getSolverInfo();
    // Without the randomised order an awake stack creeps; without two
    // friction directions nothing stands.
    info.m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_USE_2_FRICTION_DIRECTIONS |
                        SOLVER_ENABLE_FRICTION_DIRECTION_CACHING | SOLVER_RANDMIZE_ORDER;
    info.m_numIterations = solverIterations;
    for (int i = 0; i < kPhysicsGroupCount; ++i)
    {
        groupCollision[i] = 0xFFFFFFFFu;
        for (int j = 0; j < kPhysicsGroupCount; ++j)
            actorGroupPairFlags[i][j] = 0;
    }
    PhysicsMaterialRecord defaultMaterial;
    defaultMaterial.alive = true;
    defaultMaterial.desc.dynamicFriction = 0.5f;
    defaultMaterial.desc.staticFriction = 0.5f;
    materials.push_back(defaultMaterial);
}

PhysicsScene::Impl::~Impl()
{
    ReleaseGhosts();
    for (uint32_t i = 0; i < joints.size(); ++i)
        if (joints[i].alive)
            DropJointConstraint(joints[i]);
    for (PhysicsShapeRecord& shape : shapes)
        if (shape.alive && shape.triggerObject)
            world->removeCollisionObject(shape.triggerObject.get());
    for (PhysicsActorRecord& actor : actors)
        if (actor.alive)
            world->removeRigidBody(actor.body.get());
}

void PhysicsScene::Impl::Error(PhysicsErrorCode code, const char* message, const char* file, int line) const
{
    kit.ReportError(code, message, file, line);
}

PhysicsActorRecord* PhysicsScene::Impl::Actor(PhysicsActorHandle h, const char* what) const
{
    if (h.generation != 0 && h.index < actors.size() && actors[h.index].alive &&
        actors[h.index].generation == h.generation)
        return const_cast<PhysicsActorRecord*>(&actors[h.index]);
    Error(PhysicsErrorCode::InvalidOperation, (std::string(what) + ": the actor handle is null or released").c_str(),
          __FILE__, __LINE__);
    return nullptr;
}

PhysicsActorRecord* PhysicsScene::Impl::Body(PhysicsActorHandle h, const char* what) const
{
    PhysicsActorRecord* actor = Actor(h, what);
    if (actor && !actor->dynamic)
    {
        Error(PhysicsErrorCode::InvalidOperation, (std::string(what) + ": the actor is static").c_str(), __FILE__,
              __LINE__);
        return nullptr;
    }
    return actor;
}

PhysicsShapeRecord* PhysicsScene::Impl::Shape(PhysicsShapeHandle h, const char* what) const
{
    if (h.generation != 0 && h.index < shapes.size() && shapes[h.index].alive &&
        shapes[h.index].generation == h.generation)
        return const_cast<PhysicsShapeRecord*>(&shapes[h.index]);
    Error(PhysicsErrorCode::InvalidOperation, (std::string(what) + ": the shape handle is null or released").c_str(),
          __FILE__, __LINE__);
    return nullptr;
}

PhysicsJointRecord* PhysicsScene::Impl::Joint(PhysicsJointHandle h, const char* what) const
{
    if (h.generation != 0 && h.index < joints.size() && joints[h.index].alive &&
        joints[h.index].generation == h.generation)
        return const_cast<PhysicsJointRecord*>(&joints[h.index]);
    Error(PhysicsErrorCode::InvalidOperation, (std::string(what) + ": the joint handle is null or released").c_str(),
          __FILE__, __LINE__);
    return nullptr;
}

PhysicsActorHandle PhysicsScene::Impl::ActorHandle(uint32_t slot) const
{
    PhysicsActorHandle h;
    h.index = slot;
    h.generation = actors[slot].generation;
    return h;
}

PhysicsShapeHandle PhysicsScene::Impl::ShapeHandle(uint32_t slot) const
{
    PhysicsShapeHandle h;
    h.index = slot;
    h.generation = shapes[slot].generation;
    return h;
}

PhysicsJointHandle PhysicsScene::Impl::JointHandle(uint32_t slot) const
{
    PhysicsJointHandle h;
    h.index = slot;
    h.generation = joints[slot].generation;
    return h;
}

// Shapes rest the kit's skin width inside each other; Bullet pushes
// touching shapes apart, so its shapes are the skin width smaller and rest
// exactly where the kit's would.
std::unique_ptr<btCollisionShape> PhysicsScene::Impl::MakeCollisionShape(const PhysicsShapeDesc& desc) const
{
    const float skin = kit.GetParameter(PhysicsParameter::SkinWidth) * 0.5f;
    if (desc.type == PhysicsShapeType::Capsule)
    {
        const float radius = std::max(desc.capsuleRadius - skin, desc.capsuleRadius * 0.5f);
        return std::make_unique<btCapsuleShape>(radius, desc.capsuleHeight);
    }
    const Vector3f& h = desc.boxHalfExtents;
    const btVector3 half(std::max(h.x - skin, h.x * 0.5f), std::max(h.y - skin, h.y * 0.5f),
                         std::max(h.z - skin, h.z * 0.5f));
    auto box = std::make_unique<btBoxShape>(half);
    const float smallest = std::min(half.x(), std::min(half.y(), half.z()));
    if (smallest < 0.2f)
        box->setMargin(smallest * 0.2f);
    return box;
}

btTransform PhysicsScene::Impl::ActorTransform(const PhysicsActorRecord& actor) const
{
    return actor.body->getWorldTransform() * actor.massLocal.inverse();
}

void PhysicsScene::Impl::SetActorTransform(PhysicsActorRecord& actor, const btTransform& actorPose, bool teleport)
{
    const btTransform bodyPose = actorPose * actor.massLocal;
    actor.body->setWorldTransform(bodyPose);
    if (teleport)
        actor.body->setInterpolationWorldTransform(bodyPose);
    SyncTriggers(actor);
    if (actor.body->getBroadphaseHandle())
        world->updateSingleAabb(actor.body.get());
}

btTransform PhysicsScene::Impl::ShapeWorldTransform(const PhysicsShapeRecord& shape) const
{
    return ActorTransform(actors[shape.actor]) * ToBulletNormalised(shape.desc.localPose);
}

void PhysicsScene::Impl::SyncTriggers(PhysicsActorRecord& actor)
{
    for (uint32_t s : actor.shapes)
    {
        PhysicsShapeRecord& shape = shapes[s];
        if (!shape.triggerObject)
            continue;
        shape.triggerObject->setWorldTransform(ShapeWorldTransform(shape));
        if (shape.triggerObject->getBroadphaseHandle())
            world->updateSingleAabb(shape.triggerObject.get());
    }
}

int PhysicsScene::Impl::ShapeOfChild(const PhysicsActorRecord& actor, int childIndex) const
{
    if (actor.children.empty())
        return -1;
    if (!actor.compound)
        return int(actor.children[0]);
    if (childIndex < 0 || size_t(childIndex) >= actor.children.size())
        return -1;
    return int(actor.children[size_t(childIndex)]);
}

void PhysicsScene::Impl::RebuildCollision(PhysicsActorRecord& actor)
{
    btRigidBody* body = actor.body.get();
    const bool inWorld = body->getBroadphaseHandle() != nullptr;
    if (inWorld)
        world->removeRigidBody(body);
    actor.children.clear();
    actor.solidGroups = 0;
    for (uint32_t s : actor.shapes)
    {
        PhysicsShapeRecord& shape = shapes[s];
        if (IsTrigger(shape.desc))
        {
            shape.child = -1;
            if (!shape.triggerObject)
            {
                shape.triggerObject = std::make_unique<btCollisionObject>();
                shape.triggerObject->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                                       btCollisionObject::CF_KINEMATIC_OBJECT);
                shape.triggerObject->setActivationState(DISABLE_DEACTIVATION);
                shape.triggerObject->setUserIndex(int(s));
                shape.triggerObject->setUserIndex2(kPhysicsObjectTrigger);
            }
            shape.triggerObject->setCollisionShape(shape.shape.get());
            shape.triggerObject->setWorldTransform(ShapeWorldTransform(shape));
            if (!shape.triggerObject->getBroadphaseHandle())
                world->addCollisionObject(shape.triggerObject.get(), btBroadphaseProxy::DefaultFilter,
                                          btBroadphaseProxy::AllFilter);
            continue;
        }
        if (shape.triggerObject)
        {
            world->removeCollisionObject(shape.triggerObject.get());
            shape.triggerObject.reset();
        }
        shape.child = int(actor.children.size());
        actor.children.push_back(s);
        actor.solidGroups |= 1u << shape.desc.group;
    }
    const btTransform toMass = actor.massLocal.inverse();
    btCollisionShape* collision = nullptr;
    actor.compound.reset();
    if (actor.children.size() == 1)
    {
        const PhysicsShapeRecord& only = shapes[actor.children[0]];
        const btTransform child = toMass * ToBulletNormalised(only.desc.localPose);
        const bool identity =
            child.getOrigin().length2() < 1e-12f && std::fabs(std::fabs(child.getRotation().w()) - 1.0f) < 1e-7f;
        if (identity)
            collision = only.shape.get();
    }
    if (!collision && !actor.children.empty())
    {
        actor.compound = std::make_unique<btCompoundShape>(actor.children.size() > 8);
        for (uint32_t s : actor.children)
            actor.compound->addChildShape(toMass * ToBulletNormalised(shapes[s].desc.localPose), shapes[s].shape.get());
        collision = actor.compound.get();
    }
    if (!collision)
    {
        if (!actor.emptyShape)
            actor.emptyShape = std::make_unique<btEmptyShape>();
        collision = actor.emptyShape.get();
    }
    body->setCollisionShape(collision);
    if (inWorld)
    {
        world->addRigidBody(body);
        ApplyMassAndFlags(actor);
    }
    // Bullet sets the continuous-collision sweep per body.
    bool ccd = false;
    float smallest = 1e30f;
    for (uint32_t s : actor.children)
    {
        ccd = ccd || shapes[s].desc.continuousCollision;
        const PhysicsShapeDesc& d = shapes[s].desc;
        const float size = d.type == PhysicsShapeType::Box
                               ? std::min(d.boxHalfExtents.x, std::min(d.boxHalfExtents.y, d.boxHalfExtents.z))
                               : d.capsuleRadius;
        smallest = std::min(smallest, size);
    }
    if (ccd && actor.dynamic)
    {
        body->setCcdMotionThreshold(smallest * 0.5f);
        body->setCcdSweptSphereRadius(smallest * 0.5f);
    }
    else
    {
        body->setCcdMotionThreshold(0.0f);
        body->setCcdSweptSphereRadius(0.0f);
    }
}

void PhysicsScene::Impl::ApplyGravity(PhysicsActorRecord& actor)
{
    if (!actor.dynamic)
        return;
    btRigidBody* body = actor.body.get();
    if (actor.bodyFlags & kPhysicsBodyDisableGravity)
    {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(ToBullet(gravity));
    }
}

void PhysicsScene::Impl::ApplyMassAndFlags(PhysicsActorRecord& actor)
{
    btRigidBody* body = actor.body.get();
    if (!actor.dynamic)
        return;
    const bool kinematic = (actor.bodyFlags & kPhysicsBodyKinematic) != 0;
    int flags = body->getCollisionFlags();
    if (kinematic)
    {
        // The solver must see a kinematic body as immovable.
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->forceActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        body->setMassProps(actor.mass, ToBullet(actor.inertia));
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (body->getActivationState() == DISABLE_DEACTIVATION)
            body->forceActivationState(ACTIVE_TAG);
    }
    flags &= ~btCollisionObject::CF_STATIC_OBJECT;
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    body->setCollisionFlags(flags);
    body->updateInertiaTensor();
    const uint32_t f = actor.bodyFlags;
    body->setLinearFactor(btVector3((f & kPhysicsBodyFrozenPositionX) ? 0.0f : 1.0f,
                                    (f & kPhysicsBodyFrozenPositionY) ? 0.0f : 1.0f,
                                    (f & kPhysicsBodyFrozenPositionZ) ? 0.0f : 1.0f));
    body->setAngularFactor(btVector3((f & kPhysicsBodyFrozenRotationX) ? 0.0f : 1.0f,
                                     (f & kPhysicsBodyFrozenRotationY) ? 0.0f : 1.0f,
                                     (f & kPhysicsBodyFrozenRotationZ) ? 0.0f : 1.0f));
    ApplyGravity(actor);
    body->setDamping(BulletDamping(actor.linearDamping), BulletDamping(actor.angularDamping));
}

uint32_t PhysicsScene::Impl::AddShape(uint32_t actorSlot, const PhysicsShapeDesc& desc)
{
    uint32_t slot;
    if (!freeShapes.empty())
    {
        slot = freeShapes.back();
        freeShapes.pop_back();
    }
    else
    {
        slot = uint32_t(shapes.size());
        shapes.emplace_back();
    }
    PhysicsShapeRecord& shape = shapes[slot];
    shape.generation = shape.generation + 1 == 0 ? 1 : shape.generation + 1;
    shape.alive = true;
    shape.actor = actorSlot;
    shape.desc = desc;
    shape.shape = MakeCollisionShape(desc);
    shape.child = -1;
    actors[actorSlot].shapes.push_back(slot);
    return slot;
}

void PhysicsScene::Impl::RemoveShape(uint32_t slot)
{
    PhysicsShapeRecord& shape = shapes[slot];
    if (shape.triggerObject)
    {
        world->removeCollisionObject(shape.triggerObject.get());
        shape.triggerObject.reset();
    }
    // Forget the trigger overlaps this shape was part of: nothing is reported.
    overlappingTriggers.erase(std::remove_if(overlappingTriggers.begin(), overlappingTriggers.end(),
                                             [slot](uint64_t key)
                                             { return uint32_t(key >> 32) == slot || uint32_t(key) == slot; }),
                              overlappingTriggers.end());
    PhysicsActorRecord& actor = actors[shape.actor];
    actor.shapes.erase(std::find(actor.shapes.begin(), actor.shapes.end(), slot));
    shape.alive = false;
    shape.desc = PhysicsShapeDesc();
    freeShapes.push_back(slot);
    RebuildCollision(actor);
    shape.shape.reset();
}

bool PhysicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const PhysicsScene::Impl& scene = m_Scene;
    if (a->getUserIndex2() == kPhysicsObjectGhost)
        return scene.GhostPairWanted(a, b);
    if (b->getUserIndex2() == kPhysicsObjectGhost)
        return scene.GhostPairWanted(b, a);
    auto describe =
        [&scene](const btCollisionObject* o, const PhysicsActorRecord*& actor, uint32_t& groups, bool& trigger)
    {
        if (o->getUserIndex2() == kPhysicsObjectTrigger)
        {
            const PhysicsShapeRecord& shape = scene.shapes[size_t(o->getUserIndex())];
            actor = &scene.actors[shape.actor];
            groups = 1u << shape.desc.group;
            trigger = true;
        }
        else
        {
            actor = &scene.actors[size_t(o->getUserIndex())];
            groups = actor->solidGroups;
            trigger = false;
        }
    };
    const PhysicsActorRecord* actorA;
    const PhysicsActorRecord* actorB;
    uint32_t groupsA, groupsB;
    bool triggerA, triggerB;
    describe(a, actorA, groupsA, triggerA);
    describe(b, actorB, groupsB, triggerB);
    if (actorA == actorB || (triggerA && triggerB))
        return false;
    if (!actorA->dynamic && !actorB->dynamic)
        return false;
    if ((actorA->actorFlags | actorB->actorFlags) & kPhysicsActorDisableCollision)
        return false;
    // Jointed actors do not collide with each other.
    for (uint32_t j : actorA->joints)
    {
        const PhysicsJointDesc& joint = scene.joints[j].desc;
        for (const PhysicsActorHandle& h : joint.actors)
            if (!h.IsNull() && &scene.actors[h.index] == actorB &&
                scene.joints[j].state == PhysicsJointState::Simulating)
                return false;
    }
    for (uint32_t g = groupsA; g != 0; g &= g - 1)
    {
        const int group = __builtin_ctz(g);
        if (scene.groupCollision[group] & groupsB)
        {
            // The matrix is kept symmetric by SetGroupCollisionFlag.
            return true;
        }
    }
    return false;
}

void PhysicsScene::Impl::ReleaseActorSlot(uint32_t slot)
{
    PhysicsActorRecord& actor = actors[slot];
    // Joints of the actor stay, unbound, until the engine releases them.
    for (uint32_t j : actor.joints)
    {
        PhysicsJointRecord& joint = joints[j];
        DropJointConstraint(joint);
        joint.state = PhysicsJointState::Unbound;
        for (PhysicsActorHandle& h : joint.desc.actors)
            if (h.index == slot && h.generation == actor.generation)
                h = PhysicsActorHandle();
    }
    actor.joints.clear();
    world->removeRigidBody(actor.body.get());
    for (uint32_t s : std::vector<uint32_t>(actor.shapes))
    {
        PhysicsShapeRecord& shape = shapes[s];
        if (shape.triggerObject)
            world->removeCollisionObject(shape.triggerObject.get());
        shape.triggerObject.reset();
        shape.shape.reset();
        shape.alive = false;
        shape.desc = PhysicsShapeDesc();
        freeShapes.push_back(s);
        overlappingTriggers.erase(std::remove_if(overlappingTriggers.begin(), overlappingTriggers.end(),
                                                 [s](uint64_t key)
                                                 { return uint32_t(key >> 32) == s || uint32_t(key) == s; }),
                                  overlappingTriggers.end());
    }
    // Pairs of a released actor end without a report.
    touchingPairs.erase(std::remove_if(touchingPairs.begin(), touchingPairs.end(),
                                       [slot](const ContactPairState& p)
                                       { return uint32_t(p.key >> 32) == slot || uint32_t(p.key) == slot; }),
                        touchingPairs.end());
    const uint32_t generation = actor.generation;
    actor = PhysicsActorRecord();
    actor.generation = generation;
    freeActors.push_back(slot);
}

// ---------------------------------------------------------------------------
// Scene

PhysicsScene::PhysicsScene(PhysicsKit& kit)
    : m_Impl(std::make_unique<Impl>(kit))
{
}

PhysicsScene::~PhysicsScene() = default;

PhysicsKit& PhysicsScene::GetKit() const
{
    return m_Impl->kit;
}

void PhysicsScene::SetGravity(const Vector3f& gravity)
{
    if (!IsWithin(gravity, kPhysicsMaxAcceleration))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetGravity: gravity is not finite or a component is beyond 1e8");
    m_Impl->gravity = gravity;
    m_Impl->world->setGravity(ToBullet(gravity));
    for (PhysicsActorRecord& actor : m_Impl->actors)
        if (actor.alive)
            m_Impl->ApplyGravity(actor);
}

Vector3f PhysicsScene::GetGravity() const
{
    return m_Impl->gravity;
}

void PhysicsScene::SetGroupCollisionFlag(int a, int b, bool collide)
{
    if (!ValidGroup(a) || !ValidGroup(b))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetGroupCollisionFlag: group above 31");
    auto set = [this, collide](int i, int j)
    {
        if (collide)
            m_Impl->groupCollision[i] |= 1u << j;
        else
            m_Impl->groupCollision[i] &= ~(1u << j);
    };
    const bool was = GetGroupCollisionFlag(a, b);
    set(a, b);
    set(b, a);
    if (was != collide)
    {
        // Pairs already found by the broad phase are filtered again.
        btOverlappingPairCache* cache = m_Impl->world->getPairCache();
        struct Refilter : btOverlapCallback
        {
            const PhysicsPairFilter* filter;
            btDispatcher* dispatcher;
            bool processOverlap(btBroadphasePair& pair) override
            {
                if (filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1))
                    return false;
                if (pair.m_algorithm)
                {
                    pair.m_algorithm->~btCollisionAlgorithm();
                    dispatcher->freeCollisionAlgorithm(pair.m_algorithm);
                    pair.m_algorithm = nullptr;
                }
                return true;
            }
        } refilter;
        refilter.filter = m_Impl->pairFilter.get();
        refilter.dispatcher = m_Impl->dispatcher.get();
        cache->processAllOverlappingPairs(&refilter, m_Impl->dispatcher.get());
    }
}

bool PhysicsScene::GetGroupCollisionFlag(int a, int b) const
{
    if (!ValidGroup(a) || !ValidGroup(b))
        return false;
    return (m_Impl->groupCollision[a] >> b) & 1u;
}

void PhysicsScene::SetActorGroupPairFlags(int a, int b, uint32_t events)
{
    if (!ValidGroup(a) || !ValidGroup(b))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetActorGroupPairFlags: group above 31");
    events &= kPhysicsContactStartTouch | kPhysicsContactEndTouch | kPhysicsContactTouch;
    m_Impl->actorGroupPairFlags[a][b] = events;
    m_Impl->actorGroupPairFlags[b][a] = events;
}

uint32_t PhysicsScene::GetActorGroupPairFlags(int a, int b) const
{
    if (!ValidGroup(a) || !ValidGroup(b))
        return 0;
    return m_Impl->actorGroupPairFlags[a][b];
}

void PhysicsScene::SetSolverIterationCount(int count)
{
    if (count < 1 || count > 255)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetSolverIterationCount: outside 1..255");
    m_Impl->solverIterations = count;
}

int PhysicsScene::GetSolverIterationCount() const
{
    return m_Impl->solverIterations;
}

void PhysicsScene::SetContactReport(PhysicsContactReport* report)
{
    m_Impl->contactReport = report;
}
PhysicsContactReport* PhysicsScene::GetContactReport() const
{
    return m_Impl->contactReport;
}
void PhysicsScene::SetTriggerReport(PhysicsTriggerReport* report)
{
    m_Impl->triggerReport = report;
}
PhysicsTriggerReport* PhysicsScene::GetTriggerReport() const
{
    return m_Impl->triggerReport;
}
void PhysicsScene::SetJointBreakReport(PhysicsJointBreakReport* report)
{
    m_Impl->jointBreakReport = report;
}
PhysicsJointBreakReport* PhysicsScene::GetJointBreakReport() const
{
    return m_Impl->jointBreakReport;
}

void PhysicsScene::FlushCaches()
{
}

size_t PhysicsScene::GetActorCount() const
{
    return m_Impl->actors.size() - m_Impl->freeActors.size();
}

size_t PhysicsScene::GetStaticShapeCount() const
{
    size_t count = 0;
    for (const PhysicsActorRecord& actor : m_Impl->actors)
        if (actor.alive && !actor.dynamic)
            count += actor.shapes.size();
    return count;
}

size_t PhysicsScene::GetJointCount() const
{
    return m_Impl->joints.size() - m_Impl->freeJoints.size();
}

// ---------------------------------------------------------------------------
// Materials

namespace
{
bool ValidMaterialDesc(const PhysicsMaterialDesc& d)
{
    auto mode = [](PhysicsCombineMode m) { return int(m) >= 0 && int(m) <= 3; };
    return IsFinite(d.dynamicFriction) && IsFinite(d.staticFriction) && IsFinite(d.restitution) &&
           IsFinite(d.dynamicFrictionV) && IsFinite(d.staticFrictionV) && IsFinite(d.dirOfAnisotropy) &&
           d.dynamicFriction >= 0.0f && d.staticFriction >= 0.0f && d.dynamicFrictionV >= 0.0f &&
           d.staticFrictionV >= 0.0f && d.restitution >= 0.0f && d.restitution <= 1.0f && mode(d.frictionCombineMode) &&
           mode(d.restitutionCombineMode);
}
} // namespace

PhysicsMaterialIndex PhysicsScene::CreateMaterial(const PhysicsMaterialDesc& desc)
{
    if (!ValidMaterialDesc(desc))
    {
        MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                             "CreateMaterial: negative or non-finite friction, restitution outside 0..1 or an "
                             "unknown combine mode");
        return -1;
    }
    auto& materials = m_Impl->materials;
    for (size_t i = 1; i < materials.size(); ++i)
        if (!materials[i].alive)
        {
            materials[i].alive = true;
            materials[i].desc = desc;
            return PhysicsMaterialIndex(i);
        }
    PhysicsMaterialRecord record;
    record.alive = true;
    record.desc = desc;
    materials.push_back(record);
    return PhysicsMaterialIndex(materials.size() - 1);
}

bool PhysicsScene::IsMaterial(PhysicsMaterialIndex index) const
{
    return index >= 0 && size_t(index) < m_Impl->materials.size() && m_Impl->materials[size_t(index)].alive;
}

void PhysicsScene::ReleaseMaterial(PhysicsMaterialIndex index)
{
    if (index == 0)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation, "ReleaseMaterial: material 0 stays");
    if (!IsMaterial(index))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation, "ReleaseMaterial: no such material");
    m_Impl->materials[size_t(index)].alive = false;
    // Shapes that used it fall back to the default material.
    for (PhysicsShapeRecord& shape : m_Impl->shapes)
        if (shape.alive && shape.desc.material == index)
            shape.desc.material = 0;
}

void PhysicsScene::LoadMaterial(PhysicsMaterialIndex index, const PhysicsMaterialDesc& desc)
{
    if (!IsMaterial(index))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation, "LoadMaterial: no such material");
    if (!ValidMaterialDesc(desc))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "LoadMaterial: negative or non-finite friction, restitution outside 0..1 or an "
                                    "unknown combine mode");
    m_Impl->materials[size_t(index)].desc = desc;
}

PhysicsMaterialDesc PhysicsScene::SaveMaterial(PhysicsMaterialIndex index) const
{
    if (!IsMaterial(index))
    {
        MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation, "SaveMaterial: no such material");
        return PhysicsMaterialDesc();
    }
    return m_Impl->materials[size_t(index)].desc;
}

// ---------------------------------------------------------------------------
// Actors

namespace
{
const char* CheckShapeDesc(const PhysicsShapeDesc& d, const PhysicsScene& scene)
{
    if (d.group < 0 || d.group >= kPhysicsGroupCount)
        return "the shape group is outside 0..31";
    if (!IsUsablePose(d.localPose))
        return "the shape's local pose is not finite";
    if (d.type == PhysicsShapeType::Box)
    {
        if (!IsWithin(d.boxHalfExtents, kPhysicsMaxLength) || d.boxHalfExtents.x <= 0.0f ||
            d.boxHalfExtents.y <= 0.0f || d.boxHalfExtents.z <= 0.0f)
            return "the box's half extents must be above 0 and at most 1e8";
    }
    else if (d.type == PhysicsShapeType::Capsule)
    {
        if (!IsWithin(d.capsuleRadius, kPhysicsMaxLength) || !IsWithin(d.capsuleHeight, kPhysicsMaxLength) ||
            d.capsuleRadius <= 0.0f || d.capsuleHeight < 0.0f)
            return "the capsule's radius must be above 0 and its height not below 0, both at most 1e8";
    }
    else
        return "unknown shape type";
    if (!scene.IsMaterial(d.material))
        return "the shape's material does not exist";
    return nullptr;
}

const char* CheckBodyDesc(const PhysicsBodyDesc& b)
{
    if (!IsWithin(b.mass, kPhysicsMaxMass) || b.mass <= 0.0f)
        return "the body's mass must be above 0 and at most 1e12";
    if (!IsFinite(b.massSpaceInertia) || b.massSpaceInertia.x < 0.0f || b.massSpaceInertia.y < 0.0f ||
        b.massSpaceInertia.z < 0.0f)
        return "the body's inertia must be finite and not negative";
    if (!IsUsablePose(b.massLocalPose) || !IsFinite(b.linearVelocity) || !IsFinite(b.angularVelocity))
        return "the body's mass frame or velocities are not finite";
    if (!IsFinite(b.linearDamping) || !IsFinite(b.angularDamping) || b.linearDamping < 0.0f || b.angularDamping < 0.0f)
        return "the body's damping must be finite and not negative";
    if (!IsFinite(b.sleepLinearVelocity) || !IsFinite(b.sleepAngularVelocity) || !IsFinite(b.wakeUpCounter))
        return "the body's sleep settings are not finite";
    if (b.solverIterationCount < 1 || b.solverIterationCount > 255)
        return "the body's solver iteration count is outside 1..255";
    return nullptr;
}
} // namespace

PhysicsActorHandle PhysicsScene::CreateActor(const PhysicsActorDesc& desc)
{
    const char* problem = nullptr;
    if (!IsUsablePose(desc.globalPose))
        problem = "the pose is not finite";
    else if (desc.group < 0 || desc.group >= kPhysicsGroupCount)
        problem = "the actor group is outside 0..31";
    else if (desc.hasBody)
        problem = CheckBodyDesc(desc.body);
    for (const PhysicsShapeDesc& shape : desc.shapes)
        if (!problem)
            problem = CheckShapeDesc(shape, *this);
    if (problem)
    {
        m_Impl->Error(PhysicsErrorCode::InvalidParameter, (std::string("CreateActor: ") + problem).c_str(), __FILE__,
                      __LINE__);
        return PhysicsActorHandle();
    }
    Impl& impl = *m_Impl;
    uint32_t slot;
    if (!impl.freeActors.empty())
    {
        slot = impl.freeActors.back();
        impl.freeActors.pop_back();
    }
    else
    {
        slot = uint32_t(impl.actors.size());
        impl.actors.emplace_back();
    }
    PhysicsActorRecord& actor = impl.actors[slot];
    actor.generation = actor.generation + 1 == 0 ? 1 : actor.generation + 1;
    actor.alive = true;
    actor.dynamic = desc.hasBody;
    actor.group = desc.group;
    actor.actorFlags = desc.flags;
    actor.userData = desc.userData;
    actor.emptyShape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, actor.emptyShape.get());
    actor.body = std::make_unique<btRigidBody>(info);
    actor.body->setUserIndex(int(slot));
    actor.body->setUserIndex2(kPhysicsObjectActor);
    actor.body->setRestitution(0.0f);
    actor.body->setFriction(0.5f);
    if (desc.hasBody)
    {
        const PhysicsBodyDesc& b = desc.body;
        actor.mass = b.mass;
        actor.inertia = b.massSpaceInertia;
        actor.massLocal = ToBulletNormalised(b.massLocalPose);
        actor.linearDamping = b.linearDamping;
        actor.angularDamping = b.angularDamping;
        actor.bodyFlags = b.flags & (kPhysicsBodyFrozen | kPhysicsBodyDisableGravity | kPhysicsBodyKinematic);
        actor.sleepLinear = b.sleepLinearVelocity;
        actor.sleepAngular = b.sleepAngularVelocity;
        actor.solverIterations = b.solverIterationCount;
        actor.body->setLinearVelocity(ToBullet(b.linearVelocity));
        actor.body->setAngularVelocity(ToBullet(b.angularVelocity));
    }
    else
    {
        actor.body->setCollisionFlags(actor.body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT |
                                      btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    }
    const btTransform pose = ToBulletNormalised(desc.globalPose) * actor.massLocal;
    actor.body->setWorldTransform(pose);
    actor.body->setInterpolationWorldTransform(pose);
    for (const PhysicsShapeDesc& shape : desc.shapes)
        impl.AddShape(slot, shape);
    impl.RebuildCollision(actor);
    // A body must not look static when it enters the world, or Bullet never moves it.
    impl.ApplyMassAndFlags(actor);
    impl.world->addRigidBody(actor.body.get());
    impl.ApplyMassAndFlags(actor);
    if (desc.hasBody && desc.body.wakeUpCounter <= 0.0f && !(actor.bodyFlags & kPhysicsBodyKinematic))
        actor.body->setActivationState(ISLAND_SLEEPING);
    return impl.ActorHandle(slot);
}

void PhysicsScene::ReleaseActor(PhysicsActorHandle h)
{
    if (!m_Impl->Actor(h, "ReleaseActor"))
        return;
    if (m_Impl->inReports)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation,
                                    "ReleaseActor: the scene cannot change inside a report");
    m_Impl->ReleaseActorSlot(h.index);
}

bool PhysicsScene::IsActor(PhysicsActorHandle h) const
{
    return h.generation != 0 && h.index < m_Impl->actors.size() && m_Impl->actors[h.index].alive &&
           m_Impl->actors[h.index].generation == h.generation;
}

bool PhysicsScene::IsDynamic(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "IsDynamic");
    return actor && actor->dynamic;
}

void PhysicsScene::SetActorUserData(PhysicsActorHandle h, void* userData)
{
    if (PhysicsActorRecord* actor = m_Impl->Actor(h, "SetActorUserData"))
        actor->userData = userData;
}

void* PhysicsScene::GetActorUserData(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetActorUserData");
    return actor ? actor->userData : nullptr;
}

void PhysicsScene::SetActorGroup(PhysicsActorHandle h, int group)
{
    PhysicsActorRecord* actor = m_Impl->Actor(h, "SetActorGroup");
    if (!actor)
        return;
    if (!ValidGroup(group))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetActorGroup: group above 31");
    actor->group = group;
}

int PhysicsScene::GetActorGroup(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetActorGroup");
    return actor ? actor->group : 0;
}

void PhysicsScene::SetActorFlags(PhysicsActorHandle h, uint32_t flags)
{
    PhysicsActorRecord* actor = m_Impl->Actor(h, "SetActorFlags");
    if (!actor)
        return;
    const uint32_t old = actor->actorFlags;
    actor->actorFlags = flags & (kPhysicsActorDisableCollision | kPhysicsActorForceConeFriction);
    if ((old ^ actor->actorFlags) & kPhysicsActorDisableCollision)
        m_Impl->RebuildCollision(*actor); // re-enters the broad phase, filtered anew
}

uint32_t PhysicsScene::GetActorFlags(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetActorFlags");
    return actor ? actor->actorFlags : 0;
}

size_t PhysicsScene::GetShapeCount(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetShapeCount");
    return actor ? actor->shapes.size() : 0;
}

PhysicsShapeHandle PhysicsScene::GetShape(PhysicsActorHandle h, size_t i) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetShape");
    if (!actor || i >= actor->shapes.size())
        return PhysicsShapeHandle();
    return m_Impl->ShapeHandle(actor->shapes[i]);
}

void PhysicsScene::SetGlobalPose(PhysicsActorHandle h, const PhysicsPose& pose)
{
    PhysicsActorRecord* actor = m_Impl->Actor(h, "SetGlobalPose");
    if (!actor)
        return;
    if (!IsUsablePose(pose))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetGlobalPose: the pose is not finite");
    m_Impl->SetActorTransform(*actor, ToBulletNormalised(pose), true);
    if (actor->dynamic)
        actor->hasTarget = false;
}

void PhysicsScene::SetGlobalPosition(PhysicsActorHandle h, const Vector3f& position)
{
    PhysicsActorRecord* actor = m_Impl->Actor(h, "SetGlobalPosition");
    if (!actor)
        return;
    if (!IsFinite(position))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetGlobalPosition: the position is not finite");
    btTransform t = m_Impl->ActorTransform(*actor);
    t.setOrigin(ToBullet(position));
    m_Impl->SetActorTransform(*actor, t, true);
}

void PhysicsScene::SetGlobalOrientation(PhysicsActorHandle h, const Quaternionf& rotation)
{
    PhysicsActorRecord* actor = m_Impl->Actor(h, "SetGlobalOrientation");
    if (!actor)
        return;
    if (!IsUsableRotation(rotation))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetGlobalOrientation: the rotation is not finite");
    btTransform t = m_Impl->ActorTransform(*actor);
    btQuaternion q = ToBullet(rotation);
    q.normalize();
    t.setRotation(q);
    m_Impl->SetActorTransform(*actor, t, true);
}

PhysicsPose PhysicsScene::GetGlobalPose(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetGlobalPose");
    if (!actor)
        return PhysicsPose();
    return FromBullet(m_Impl->ActorTransform(*actor));
}

void PhysicsScene::MoveGlobalPose(PhysicsActorHandle h, const PhysicsPose& pose)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "MoveGlobalPose");
    if (!actor)
        return;
    if (!(actor->bodyFlags & kPhysicsBodyKinematic))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation, "MoveGlobalPose: the body is not kinematic");
    if (!IsUsablePose(pose))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "MoveGlobalPose: the pose is not finite");
    actor->target = ToBulletNormalised(pose);
    actor->hasTarget = true;
}

void PhysicsScene::MoveGlobalPosition(PhysicsActorHandle h, const Vector3f& position)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "MoveGlobalPosition");
    if (!actor)
        return;
    PhysicsPose pose = FromBullet(actor->hasTarget ? actor->target : m_Impl->ActorTransform(*actor));
    pose.position = position;
    MoveGlobalPose(h, pose);
}

void PhysicsScene::MoveGlobalOrientation(PhysicsActorHandle h, const Quaternionf& rotation)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "MoveGlobalOrientation");
    if (!actor)
        return;
    PhysicsPose pose = FromBullet(actor->hasTarget ? actor->target : m_Impl->ActorTransform(*actor));
    pose.rotation = rotation;
    MoveGlobalPose(h, pose);
}

// ---------------------------------------------------------------------------
// Bodies

void PhysicsScene::SetMass(PhysicsActorHandle h, float mass)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetMass");
    if (!actor)
        return;
    if (!IsWithin(mass, kPhysicsMaxMass) || mass <= 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetMass: the mass must be above 0 and at most 1e12");
    actor->mass = mass;
    m_Impl->ApplyMassAndFlags(*actor);
}

float PhysicsScene::GetMass(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetMass");
    return actor && actor->dynamic ? actor->mass : 0.0f;
}

void PhysicsScene::SetCenterOfMassLocalPosition(PhysicsActorHandle h, const Vector3f& position)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetCenterOfMassLocalPosition");
    if (!actor)
        return;
    if (!IsFinite(position))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetCenterOfMassLocalPosition: the position is not finite");
    const btTransform actorPose = m_Impl->ActorTransform(*actor);
    actor->massLocal.setOrigin(ToBullet(position));
    m_Impl->SetActorTransform(*actor, actorPose, true);
    m_Impl->RebuildCollision(*actor);
}

Vector3f PhysicsScene::GetCenterOfMassLocalPosition(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetCenterOfMassLocalPosition");
    return actor && actor->dynamic ? FromBullet(actor->massLocal.getOrigin()) : Vector3f();
}

void PhysicsScene::SetMassSpaceInertiaTensor(PhysicsActorHandle h, const Vector3f& inertia)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetMassSpaceInertiaTensor");
    if (!actor)
        return;
    if (!IsFinite(inertia) || inertia.x < 0.0f || inertia.y < 0.0f || inertia.z < 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetMassSpaceInertiaTensor: the inertia must be finite and not negative");
    actor->inertia = inertia;
    m_Impl->ApplyMassAndFlags(*actor);
}

Vector3f PhysicsScene::GetMassSpaceInertiaTensor(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetMassSpaceInertiaTensor");
    return actor && actor->dynamic ? actor->inertia : Vector3f();
}

void PhysicsScene::UpdateMassFromShapes(PhysicsActorHandle h, float density, float totalMass)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "UpdateMassFromShapes");
    if (!actor)
        return;
    if (!IsWithin(density, kPhysicsMaxMass) || !IsWithin(totalMass, kPhysicsMaxMass) || density < 0.0f ||
        totalMass < 0.0f || (density <= 0.0f && totalMass <= 0.0f))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "UpdateMassFromShapes: needs a density or a total mass above 0 and at most 1e12");
    Impl& impl = *m_Impl;
    struct Part
    {
        btTransform pose;
        float volume;
        btVector3 unitInertia; // inertia of the part at mass 1, about its centre
    };
    std::vector<Part> parts;
    float volume = 0.0f;
    for (uint32_t s : actor->children)
    {
        const PhysicsShapeDesc& d = impl.shapes[s].desc;
        Part part;
        part.pose = ToBulletNormalised(d.localPose);
        if (d.type == PhysicsShapeType::Box)
        {
            const Vector3f& e = d.boxHalfExtents;
            part.volume = 8.0f * e.x * e.y * e.z;
            part.unitInertia = btVector3(e.y * e.y + e.z * e.z, e.x * e.x + e.z * e.z, e.x * e.x + e.y * e.y) / 3.0f;
        }
        else
        {
            const float r = d.capsuleRadius, l = d.capsuleHeight;
            part.volume = float(M_PI) * r * r * (l + 4.0f / 3.0f * r);
            btCapsuleShape capsule(r, l);
            capsule.calculateLocalInertia(1.0f, part.unitInertia);
        }
        volume += part.volume;
        parts.push_back(part);
    }
    if (parts.empty() || volume <= 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation,
                                    "UpdateMassFromShapes: the actor has no solid shape");
    const float mass = totalMass > 0.0f ? totalMass : density * volume;
    btVector3 centre(0, 0, 0);
    for (const Part& p : parts)
        centre += p.pose.getOrigin() * (mass * p.volume / volume);
    centre /= mass;
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Part& p : parts)
    {
        const float m = mass * p.volume / volume;
        const btMatrix3x3& r = p.pose.getBasis();
        btMatrix3x3 local(m * p.unitInertia.x(), 0, 0, 0, m * p.unitInertia.y(), 0, 0, 0, m * p.unitInertia.z());
        btMatrix3x3 rotated = r * local * r.transpose();
        const btVector3 d = p.pose.getOrigin() - centre;
        const float d2 = d.length2();
        btMatrix3x3 shift(m * (d2 - d.x() * d.x()), -m * d.x() * d.y(), -m * d.x() * d.z(), -m * d.y() * d.x(),
                          m * (d2 - d.y() * d.y()), -m * d.y() * d.z(), -m * d.z() * d.x(), -m * d.z() * d.y(),
                          m * (d2 - d.z() * d.z()));
        for (int i = 0; i < 3; ++i)
            tensor[i] = tensor[i] + rotated[i] + shift[i];
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    tensor.diagonalize(axes, 1e-6f, 32);
    const btTransform actorPose = impl.ActorTransform(*actor);
    actor->mass = mass;
    actor->inertia = Vector3f(tensor[0][0], tensor[1][1], tensor[2][2]);
    actor->massLocal = btTransform(axes, centre);
    impl.SetActorTransform(*actor, actorPose, true);
    impl.RebuildCollision(*actor);
    impl.ApplyMassAndFlags(*actor);
}

void PhysicsScene::SetLinearDamping(PhysicsActorHandle h, float damping)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetLinearDamping");
    if (!actor)
        return;
    if (!IsFinite(damping) || damping < 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetLinearDamping: the damping must be finite and not negative");
    actor->linearDamping = damping;
    actor->body->setDamping(BulletDamping(actor->linearDamping), BulletDamping(actor->angularDamping));
}

float PhysicsScene::GetLinearDamping(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetLinearDamping");
    return actor && actor->dynamic ? actor->linearDamping : 0.0f;
}

void PhysicsScene::SetAngularDamping(PhysicsActorHandle h, float damping)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetAngularDamping");
    if (!actor)
        return;
    if (!IsFinite(damping) || damping < 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetAngularDamping: the damping must be finite and not negative");
    actor->angularDamping = damping;
    actor->body->setDamping(BulletDamping(actor->linearDamping), BulletDamping(actor->angularDamping));
}

float PhysicsScene::GetAngularDamping(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetAngularDamping");
    return actor && actor->dynamic ? actor->angularDamping : 0.0f;
}

void PhysicsScene::SetLinearVelocity(PhysicsActorHandle h, const Vector3f& velocity)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetLinearVelocity");
    if (!actor)
        return;
    if (!IsFinite(velocity))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetLinearVelocity: the velocity is not finite");
    actor->body->setLinearVelocity(ToBullet(velocity));
    if (velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f)
        actor->body->activate(true);
}

Vector3f PhysicsScene::GetLinearVelocity(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetLinearVelocity");
    return actor && actor->dynamic ? FromBullet(actor->body->getLinearVelocity()) : Vector3f();
}

void PhysicsScene::SetAngularVelocity(PhysicsActorHandle h, const Vector3f& velocity)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetAngularVelocity");
    if (!actor)
        return;
    if (!IsFinite(velocity))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetAngularVelocity: the velocity is not finite");
    actor->body->setAngularVelocity(ToBullet(velocity));
    if (velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f)
        actor->body->activate(true);
}

Vector3f PhysicsScene::GetAngularVelocity(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Actor(h, "GetAngularVelocity");
    return actor && actor->dynamic ? FromBullet(actor->body->getAngularVelocity()) : Vector3f();
}

namespace
{
bool ValidForceMode(PhysicsForceMode mode)
{
    return int(mode) >= 0 && int(mode) <= 5;
}
} // namespace

void PhysicsScene::AddForceAtPosition(PhysicsActorHandle h, const Vector3f& force, const Vector3f& worldPosition,
                                      PhysicsForceMode mode)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "AddForce");
    if (!actor)
        return;
    if (!IsFinite(force) || !IsFinite(worldPosition) || !ValidForceMode(mode))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "AddForce: the force is not finite or the mode unknown");
    if (actor->bodyFlags & kPhysicsBodyKinematic)
        return;
    btRigidBody* body = actor->body.get();
    const btVector3 f = ToBullet(force);
    const btVector3 arm = ToBullet(worldPosition) - body->getCenterOfMassPosition();
    const float dt = m_Impl->lastDt > 0.0f ? m_Impl->lastDt : 0.02f;
    switch (mode)
    {
    case PhysicsForceMode::Force:
        body->applyForce(f, arm);
        break;
    case PhysicsForceMode::Acceleration:
        body->applyForce(f * actor->mass, arm);
        break;
    case PhysicsForceMode::Impulse:
        body->applyImpulse(f, arm);
        break;
    case PhysicsForceMode::VelocityChange:
        body->applyImpulse(f * actor->mass, arm);
        break;
    case PhysicsForceMode::SmoothImpulse:
        body->applyForce(f / dt, arm);
        break;
    case PhysicsForceMode::SmoothVelocityChange:
        body->applyForce(f * actor->mass / dt, arm);
        break;
    }
    body->activate(true);
}

void PhysicsScene::AddForce(PhysicsActorHandle h, const Vector3f& force, PhysicsForceMode mode)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "AddForce");
    if (!actor)
        return;
    AddForceAtPosition(h, force, FromBullet(actor->body->getCenterOfMassPosition()), mode);
}

void PhysicsScene::AddLocalForce(PhysicsActorHandle h, const Vector3f& force, PhysicsForceMode mode)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "AddLocalForce");
    if (!actor)
        return;
    if (!IsFinite(force))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "AddLocalForce: the force is not finite");
    const btVector3 world = m_Impl->ActorTransform(*actor).getBasis() * ToBullet(force);
    AddForce(h, FromBullet(world), mode);
}

void PhysicsScene::AddTorque(PhysicsActorHandle h, const Vector3f& torque, PhysicsForceMode mode)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "AddTorque");
    if (!actor)
        return;
    if (!IsFinite(torque) || !ValidForceMode(mode))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "AddTorque: the torque is not finite or the mode unknown");
    if (actor->bodyFlags & kPhysicsBodyKinematic)
        return;
    btRigidBody* body = actor->body.get();
    const btVector3 t = ToBullet(torque);
    const float dt = m_Impl->lastDt > 0.0f ? m_Impl->lastDt : 0.02f;
    // The world inertia tensor turns an angular acceleration into a torque.
    auto inertiaTimes = [body](const btVector3& a)
    {
        const btMatrix3x3& r = body->getWorldTransform().getBasis();
        const btVector3 local = r.transpose() * a;
        const btVector3& inv = body->getInvInertiaDiagLocal();
        const btVector3 scaled(inv.x() > 0 ? local.x() / inv.x() : 0.0f, inv.y() > 0 ? local.y() / inv.y() : 0.0f,
                               inv.z() > 0 ? local.z() / inv.z() : 0.0f);
        return r * scaled;
    };
    switch (mode)
    {
    case PhysicsForceMode::Force:
        body->applyTorque(t);
        break;
    case PhysicsForceMode::Acceleration:
        body->applyTorque(inertiaTimes(t));
        break;
    case PhysicsForceMode::Impulse:
        body->applyTorqueImpulse(t);
        break;
    case PhysicsForceMode::VelocityChange:
        body->applyTorqueImpulse(inertiaTimes(t));
        break;
    case PhysicsForceMode::SmoothImpulse:
        body->applyTorque(t / dt);
        break;
    case PhysicsForceMode::SmoothVelocityChange:
        body->applyTorque(inertiaTimes(t) / dt);
        break;
    }
    body->activate(true);
}

void PhysicsScene::AddLocalTorque(PhysicsActorHandle h, const Vector3f& torque, PhysicsForceMode mode)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "AddLocalTorque");
    if (!actor)
        return;
    if (!IsFinite(torque))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "AddLocalTorque: the torque is not finite");
    const btVector3 world = m_Impl->ActorTransform(*actor).getBasis() * ToBullet(torque);
    AddTorque(h, FromBullet(world), mode);
}

bool PhysicsScene::IsSleeping(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Body(h, "IsSleeping");
    return actor && actor->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsScene::WakeUp(PhysicsActorHandle h, float wakeCounter)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "WakeUp");
    if (!actor)
        return;
    if (!IsFinite(wakeCounter))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "WakeUp: the wake counter is not finite");
    if (actor->bodyFlags & kPhysicsBodyKinematic)
        return;
    actor->body->activate(true);
}

void PhysicsScene::PutToSleep(PhysicsActorHandle h)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "PutToSleep");
    if (!actor || (actor->bodyFlags & kPhysicsBodyKinematic))
        return;
    actor->body->setLinearVelocity(btVector3(0, 0, 0));
    actor->body->setAngularVelocity(btVector3(0, 0, 0));
    actor->body->setActivationState(ISLAND_SLEEPING);
}

void PhysicsScene::SetSleepLinearVelocity(PhysicsActorHandle h, float velocity)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetSleepLinearVelocity");
    if (!actor)
        return;
    if (!IsFinite(velocity))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetSleepLinearVelocity: the velocity is not finite");
    actor->sleepLinear = velocity;
}

float PhysicsScene::GetSleepLinearVelocity(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Body(h, "GetSleepLinearVelocity");
    return actor ? actor->sleepLinear : 0.0f;
}

void PhysicsScene::SetSleepAngularVelocity(PhysicsActorHandle h, float velocity)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetSleepAngularVelocity");
    if (!actor)
        return;
    if (!IsFinite(velocity))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetSleepAngularVelocity: the velocity is not finite");
    actor->sleepAngular = velocity;
}

float PhysicsScene::GetSleepAngularVelocity(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Body(h, "GetSleepAngularVelocity");
    return actor ? actor->sleepAngular : 0.0f;
}

void PhysicsScene::SetBodyFlags(PhysicsActorHandle h, uint32_t flags)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetBodyFlags");
    if (!actor)
        return;
    const uint32_t old = actor->bodyFlags;
    actor->bodyFlags = flags & (kPhysicsBodyFrozen | kPhysicsBodyDisableGravity | kPhysicsBodyKinematic);
    if ((old ^ actor->bodyFlags) & kPhysicsBodyKinematic)
    {
        actor->hasTarget = false;
        // A body that stops being kinematic starts from rest where it is.
        actor->body->setInterpolationWorldTransform(actor->body->getWorldTransform());
        if (!(actor->bodyFlags & kPhysicsBodyKinematic))
        {
            actor->body->setLinearVelocity(btVector3(0, 0, 0));
            actor->body->setAngularVelocity(btVector3(0, 0, 0));
        }
    }
    m_Impl->ApplyMassAndFlags(*actor);
    if ((old & kPhysicsBodyDisableGravity) && !(actor->bodyFlags & kPhysicsBodyDisableGravity))
        actor->body->activate(true);
}

uint32_t PhysicsScene::GetBodyFlags(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Body(h, "GetBodyFlags");
    return actor ? actor->bodyFlags : 0;
}

void PhysicsScene::SetSolverIterationCount(PhysicsActorHandle h, int count)
{
    PhysicsActorRecord* actor = m_Impl->Body(h, "SetSolverIterationCount");
    if (!actor)
        return;
    if (count < 1 || count > 255)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetSolverIterationCount: outside 1..255");
    actor->solverIterations = count;
}

int PhysicsScene::GetSolverIterationCount(PhysicsActorHandle h) const
{
    const PhysicsActorRecord* actor = m_Impl->Body(h, "GetSolverIterationCount");
    return actor ? actor->solverIterations : 0;
}

bool PhysicsScene::SaveBody(PhysicsActorHandle h, PhysicsBodyDesc& desc) const
{
    const PhysicsActorRecord* actor = m_Impl->Body(h, "SaveBody");
    if (!actor)
        return false;
    desc.mass = actor->mass;
    desc.massSpaceInertia = actor->inertia;
    desc.massLocalPose = FromBullet(actor->massLocal);
    desc.linearVelocity = FromBullet(actor->body->getLinearVelocity());
    desc.angularVelocity = FromBullet(actor->body->getAngularVelocity());
    desc.linearDamping = actor->linearDamping;
    desc.angularDamping = actor->angularDamping;
    desc.flags = actor->bodyFlags;
    desc.sleepLinearVelocity = actor->sleepLinear;
    desc.sleepAngularVelocity = actor->sleepAngular;
    desc.solverIterationCount = actor->solverIterations;
    desc.wakeUpCounter = actor->body->getActivationState() == ISLAND_SLEEPING ? 0.0f : 0.4f;
    return true;
}

// ---------------------------------------------------------------------------
// Shapes

PhysicsShapeHandle PhysicsScene::CreateShape(PhysicsActorHandle h, const PhysicsShapeDesc& desc)
{
    PhysicsActorRecord* actor = m_Impl->Actor(h, "CreateShape");
    if (!actor)
        return PhysicsShapeHandle();
    if (const char* problem = CheckShapeDesc(desc, *this))
    {
        m_Impl->Error(PhysicsErrorCode::InvalidParameter, (std::string("CreateShape: ") + problem).c_str(), __FILE__,
                      __LINE__);
        return PhysicsShapeHandle();
    }
    const uint32_t slot = m_Impl->AddShape(h.index, desc);
    m_Impl->RebuildCollision(m_Impl->actors[h.index]);
    return m_Impl->ShapeHandle(slot);
}

void PhysicsScene::ReleaseShape(PhysicsShapeHandle h)
{
    if (!m_Impl->Shape(h, "ReleaseShape"))
        return;
    if (m_Impl->inReports)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation,
                                    "ReleaseShape: the scene cannot change inside a report");
    m_Impl->RemoveShape(h.index);
}

bool PhysicsScene::IsShape(PhysicsShapeHandle h) const
{
    return h.generation != 0 && h.index < m_Impl->shapes.size() && m_Impl->shapes[h.index].alive &&
           m_Impl->shapes[h.index].generation == h.generation;
}

PhysicsActorHandle PhysicsScene::GetShapeActor(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeActor");
    return shape ? m_Impl->ActorHandle(shape->actor) : PhysicsActorHandle();
}

PhysicsShapeType PhysicsScene::GetShapeType(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeType");
    return shape ? shape->desc.type : PhysicsShapeType::Box;
}

void PhysicsScene::SetShapeUserData(PhysicsShapeHandle h, void* userData)
{
    if (PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetShapeUserData"))
        shape->desc.userData = userData;
}

void* PhysicsScene::GetShapeUserData(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeUserData");
    return shape ? shape->desc.userData : nullptr;
}

void PhysicsScene::SetShapeGroup(PhysicsShapeHandle h, int group)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetShapeGroup");
    if (!shape)
        return;
    if (!ValidGroup(group))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetShapeGroup: group above 31");
    if (shape->desc.group == group)
        return;
    shape->desc.group = group;
    m_Impl->RebuildCollision(m_Impl->actors[shape->actor]);
}

int PhysicsScene::GetShapeGroup(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeGroup");
    return shape ? shape->desc.group : 0;
}

void PhysicsScene::SetShapeFlags(PhysicsShapeHandle h, uint32_t flags)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetShapeFlags");
    if (!shape)
        return;
    flags &= kPhysicsShapeTrigger | kPhysicsShapeDisableRaycasting | kPhysicsShapeDynamicDynamicCCD;
    const bool wasTrigger = IsTrigger(shape->desc);
    shape->desc.flags = flags;
    if (wasTrigger != IsTrigger(shape->desc))
        m_Impl->RebuildCollision(m_Impl->actors[shape->actor]);
}

uint32_t PhysicsScene::GetShapeFlags(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeFlags");
    return shape ? shape->desc.flags : 0;
}

void PhysicsScene::SetShapeMaterial(PhysicsShapeHandle h, PhysicsMaterialIndex material)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetShapeMaterial");
    if (!shape)
        return;
    if (!IsMaterial(material))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetShapeMaterial: no such material");
    shape->desc.material = material;
}

PhysicsMaterialIndex PhysicsScene::GetShapeMaterial(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeMaterial");
    return shape ? shape->desc.material : 0;
}

void PhysicsScene::SetShapeLocalPose(PhysicsShapeHandle h, const PhysicsPose& pose)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetShapeLocalPose");
    if (!shape)
        return;
    if (!IsUsablePose(pose))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetShapeLocalPose: the pose is not finite");
    shape->desc.localPose = FromBullet(ToBulletNormalised(pose));
    m_Impl->RebuildCollision(m_Impl->actors[shape->actor]);
}

PhysicsPose PhysicsScene::GetShapeLocalPose(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeLocalPose");
    return shape ? shape->desc.localPose : PhysicsPose();
}

void PhysicsScene::SetShapeGlobalPose(PhysicsShapeHandle h, const PhysicsPose& pose)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetShapeGlobalPose");
    if (!shape)
        return;
    if (!IsUsablePose(pose))
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetShapeGlobalPose: the pose is not finite");
    PhysicsActorRecord& actor = m_Impl->actors[shape->actor];
    const btTransform local = ToBulletNormalised(shape->desc.localPose);
    if (!actor.dynamic)
        m_Impl->SetActorTransform(actor, ToBulletNormalised(pose) * local.inverse(), true);
    else
    {
        shape->desc.localPose = FromBullet(m_Impl->ActorTransform(actor).inverse() * ToBulletNormalised(pose));
        m_Impl->RebuildCollision(actor);
    }
}

PhysicsPose PhysicsScene::GetShapeGlobalPose(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeGlobalPose");
    return shape ? FromBullet(m_Impl->ShapeWorldTransform(*shape)) : PhysicsPose();
}

void PhysicsScene::GetShapeWorldBounds(PhysicsShapeHandle h, Vector3f& outMin, Vector3f& outMax) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetShapeWorldBounds");
    if (!shape)
    {
        outMin = outMax = Vector3f();
        return;
    }
    // The bounds of the shape as given, skin width included.
    std::unique_ptr<btCollisionShape> exact;
    if (shape->desc.type == PhysicsShapeType::Box)
        exact = std::make_unique<btBoxShape>(ToBullet(shape->desc.boxHalfExtents));
    else
        exact = std::make_unique<btCapsuleShape>(shape->desc.capsuleRadius, shape->desc.capsuleHeight);
    exact->setMargin(0.0f);
    btVector3 lo, hi;
    exact->getAabb(m_Impl->ShapeWorldTransform(*shape), lo, hi);
    outMin = FromBullet(lo);
    outMax = FromBullet(hi);
}

void PhysicsScene::SetBoxDimensions(PhysicsShapeHandle h, const Vector3f& halfExtents)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetBoxDimensions");
    if (!shape)
        return;
    if (shape->desc.type != PhysicsShapeType::Box)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation, "SetBoxDimensions: the shape is no box");
    if (!IsWithin(halfExtents, kPhysicsMaxLength) || halfExtents.x <= 0.0f || halfExtents.y <= 0.0f ||
        halfExtents.z <= 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetBoxDimensions: the half extents must be above 0 and at most 1e8");
    shape->desc.boxHalfExtents = halfExtents;
    std::unique_ptr<btCollisionShape> old = std::move(shape->shape);
    shape->shape = m_Impl->MakeCollisionShape(shape->desc);
    m_Impl->RebuildCollision(m_Impl->actors[shape->actor]);
}

Vector3f PhysicsScene::GetBoxDimensions(PhysicsShapeHandle h) const
{
    const PhysicsShapeRecord* shape = m_Impl->Shape(h, "GetBoxDimensions");
    return shape && shape->desc.type == PhysicsShapeType::Box ? shape->desc.boxHalfExtents : Vector3f();
}

void PhysicsScene::SetCapsuleDimensions(PhysicsShapeHandle h, float radius, float height)
{
    PhysicsShapeRecord* shape = m_Impl->Shape(h, "SetCapsuleDimensions");
    if (!shape)
        return;
    if (shape->desc.type != PhysicsShapeType::Capsule)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidOperation,
                                    "SetCapsuleDimensions: the shape is no capsule");
    if (!IsWithin(radius, kPhysicsMaxLength) || !IsWithin(height, kPhysicsMaxLength) || radius <= 0.0f || height < 0.0f)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter,
                                    "SetCapsuleDimensions: radius above 0 and height not below 0, both at most 1e8");
    shape->desc.capsuleRadius = radius;
    shape->desc.capsuleHeight = height;
    std::unique_ptr<btCollisionShape> old = std::move(shape->shape);
    shape->shape = m_Impl->MakeCollisionShape(shape->desc);
    m_Impl->RebuildCollision(m_Impl->actors[shape->actor]);
}

} // namespace Mirel
