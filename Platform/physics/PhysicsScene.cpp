/*
 * Builds and tears down the Bullet world behind a scene, turns handles into records, and keeps the
 * scene-wide settings. A handle is a slot index plus a generation, and a lookup that fails reports
 * to the kit and yields null, so callers just stop there. Slots of released records go to a free
 * list and are used again, which is why the counts subtract that list. Gravity and group collision
 * changes reach Bullet at once, while the event flags, the iteration count and the report pointers
 * are only stored by their setters.
 */
#include "Platform/physics/PhysicsScene.h"

#include "Platform/physics/PhysicsConstraintSolver.h"
#include "Platform/physics/PhysicsDynamicsWorld.h"
#include "Platform/physics/PhysicsSceneImpl.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Mirel
{

namespace
{
// Room for the standing tower's pairs (54 blocks, a few neighbours each);
// the pairs of a collapse beyond them come from the heap. Each pool is
// cleared whole when the scene is made, at every start.
constexpr int kManifoldPoolSize = 256;
constexpr int kCollisionAlgorithmPoolSize = 256;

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
    // From here each part is given bare pointers to parts made before it: the dispatcher needs the
    // configuration, and the world needs all four. The order cannot be changed freely.
    configuration = std::make_unique<btDefaultCollisionConfiguration>(poolSizes);
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<PhysicsBroadphase>(kMaxPhysicsPairs, pairCapReported);
    solver = std::make_unique<PhysicsConstraintSolver>();
    world = std::make_unique<PhysicsDynamicsWorld>(*this, dispatcher.get(), broadphase.get(), solver.get(),
                                                   configuration.get());
    // The pair cache belongs to the world's broad phase and keeps only a pointer to the filter, so
    // the filter must exist for as long as pairs can be found.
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
        // One bit for each other group. All 32 bits set means the group collides with everything
        // until SetGroupCollisionFlag clears a bit; the event flags below start at 0, so no
        // contact is reported until asked for.
        groupCollision[i] = 0xFFFFFFFFu;
        for (int j = 0; j < kPhysicsGroupCount; ++j)
            actorGroupPairFlags[i][j] = 0;
    }
    // Pushed first, so it takes index 0, the material that is there from the start.
    PhysicsMaterialRecord defaultMaterial;
    defaultMaterial.alive = true;
    defaultMaterial.desc.dynamicFriction = 0.5f;
    defaultMaterial.desc.staticFriction = 0.5f;
    materials.push_back(defaultMaterial);
}

// Takes everything out of the world while the objects still exist, because the world holds bare
// pointers to them. Joints go before bodies, since a constraint refers to the bodies it ties
// together.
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

// Resolves a handle, with what naming the calling method in the error text. Generation 0 is the
// null handle. If slot 3 was given out with generation 5, then released and reused, the slot now
// has generation 6 and the old handle no longer matches. Do not keep the returned pointer: a
// released slot is cleared and given to another actor.
PhysicsActorRecord* PhysicsScene::Impl::Actor(PhysicsActorHandle h, const char* what) const
{
    if (h.generation != 0 && h.index < actors.size() && actors[h.index].alive &&
        actors[h.index].generation == h.generation)
        return const_cast<PhysicsActorRecord*>(&actors[h.index]);
    Error(PhysicsErrorCode::InvalidOperation, (std::string(what) + ": the actor handle is null or released").c_str(),
          __FILE__, __LINE__);
    return nullptr;
}

// Like Actor, but also refuses static actors. A dead handle gives one error, not two, because the
// second test runs only when the first lookup succeeded.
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

// Reads the slot's current generation without checking that the slot is in range or alive; the
// caller must pass a live slot.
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

// ---------------------------------------------------------------------------
// Scene

PhysicsScene::PhysicsScene(PhysicsKit& kit)
    : m_Impl(std::make_unique<Impl>(kit))
{
}

// Defined here, where Impl is a complete type, because the unique_ptr has to be able to delete it.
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
    // Bullet's own setGravity passes over sleeping bodies and those that opted out of world
    // gravity, so each live actor is brought up to date here. This does not wake a sleeper.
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
    // Changes one direction only; calling it for (a, b) and (b, a) keeps the table symmetric, so
    // either row can be asked. Clearing 1 and 3 removes bit 3 from row 1 and bit 1 from row 3. The
    // unsigned 1u keeps the shift by 31 defined.
    auto set = [this, collide](int i, int j)
    {
        if (collide)
            m_Impl->groupCollision[i] |= 1u << j;
        else
            m_Impl->groupCollision[i] &= ~(1u << j);
    };
    // Read before the table changes, so that a call which changes nothing skips the walk over the
    // pairs.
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
            // Returning true makes the cache drop the pair, false keeps it.
            bool processOverlap(btBroadphasePair& pair) override
            {
                if (filter->Wanted(pair.m_pProxy0, pair.m_pProxy1))
                    return false;
                if (pair.m_algorithm)
                {
                    // The algorithm lives in memory from the dispatcher, so it is destroyed by
                    // hand and its memory handed back there. The pointer is then cleared so that
                    // the cache does not free it a second time when it removes the pair.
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

// A group outside the range answers false without an error.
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
    // Bits other than these three events are dropped silently.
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
    // The same range that CheckBodyDesc demands of a body's own count.
    if (count < 1 || count > 255)
        return MIREL_PHYSICS_REFUSE(PhysicsErrorCode::InvalidParameter, "SetSolverIterationCount: outside 1..255");
    m_Impl->solverIterations = count;
}

int PhysicsScene::GetSolverIterationCount() const
{
    return m_Impl->solverIterations;
}

// The scene keeps the bare pointer and does not own it, so the report object must outlive its use
// or be replaced, for instance by null. The trigger and joint break reports work the same way.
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

// With 10 slots of which 3 are on the free list, 7 actors are alive.
size_t PhysicsScene::GetActorCount() const
{
    return m_Impl->actors.size() - m_Impl->freeActors.size();
}

// Trigger shapes count too, since an actor's list holds both solid shapes and triggers.
size_t PhysicsScene::GetStaticShapeCount() const
{
    size_t count = 0;
    for (const PhysicsActorRecord& actor : m_Impl->actors)
        if (actor.alive && !actor.dynamic)
            count += actor.shapes.size();
    return count;
}

// Joints left unbound by the release of an actor still count, as their slots are not freed then.
size_t PhysicsScene::GetJointCount() const
{
    return m_Impl->joints.size() - m_Impl->freeJoints.size();
}

} // namespace Mirel
