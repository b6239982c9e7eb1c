#pragma once

// The private half of PhysicsScene: the records behind the handles and the
// Bullet world. Only the kit's own sources include this.

#include "Platform/physics/BulletConversions.h"
#include "Platform/physics/PhysicsKit.h"
#include "Platform/physics/PhysicsScene.h"

#include "Platform/physics/PhysicsBroadphase.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Mirel
{

class PhysicsContactReport;
class PhysicsTriggerReport;
class PhysicsJointBreakReport;

// What a Bullet collision object stands for (its user index 2).
enum PhysicsObjectKind
{
    kPhysicsObjectActor = 1,   // user index: the actor's slot
    kPhysicsObjectTrigger = 2, // user index: the trigger shape's slot
    kPhysicsObjectGhost = 3    // user index: the ghost's slot
};

struct PhysicsShapeRecord
{
    uint32_t generation = 0;
    bool alive = false;
    uint32_t actor = 0;
    PhysicsShapeDesc desc;
    std::unique_ptr<btCollisionShape> shape;          // the collision geometry, less the skin width
    std::unique_ptr<btCollisionObject> triggerObject; // trigger shapes: an object of their own
    int child = -1;                                   // solid shapes: index among the actor's children
};

struct PhysicsActorRecord
{
    uint32_t generation = 0;
    bool alive = false;
    bool dynamic = false;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> emptyShape;
    std::vector<uint32_t> shapes;                       // every shape, in creation order
    std::vector<uint32_t> children;                     // the solid shapes, in child order
    uint32_t solidGroups = 0;                           // bit g: a solid shape of group g
    btTransform massLocal = btTransform::getIdentity(); // centre-of-mass frame in actor space
    float mass = 1.0f;
    Vector3f inertia = Vector3f(1.0f, 1.0f, 1.0f);
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    uint32_t bodyFlags = 0;
    uint32_t actorFlags = 0;
    int group = 0;
    void* userData = nullptr;
    float sleepLinear = -1.0f;
    float sleepAngular = -1.0f;
    int solverIterations = 4;
    std::vector<uint32_t> joints;
    // The pose a kinematic body reaches in the next step.
    bool hasTarget = false;
    btTransform target = btTransform::getIdentity();
};

struct PhysicsJointRecord
{
    uint32_t generation = 0;
    bool alive = false;
    PhysicsJointDesc desc;
    PhysicsJointState state = PhysicsJointState::Unbound;
    std::unique_ptr<btTypedConstraint> constraint; // fixed and hinge joints
    float lastForce = 0.0f;                        // spring joints: the force of the last step
};

struct PhysicsGhostRecord
{
    uint32_t generation = 0;
    bool alive = false;
    PhysicsGhostDesc desc;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btPairCachingGhostObject> object;
};

struct PhysicsMaterialRecord
{
    bool alive = false;
    PhysicsMaterialDesc desc;
};

class PhysicsDynamicsWorld;
class PhysicsPairFilter;

// A refusal of a scene call, reported under the caller's place.
#define MIREL_PHYSICS_REFUSE(code, message) m_Impl->Error(code, message, __FILE__, __LINE__)

inline bool ValidGroup(int group)
{
    return group >= 0 && group < kPhysicsGroupCount;
}

// Kit damping d is "the velocity loses 1 - e^(-d) of itself a second";
// Bullet's damping is the fraction lost a second.
inline float BulletDamping(float d)
{
    return 1.0f - std::exp(-d);
}

inline bool IsTrigger(const PhysicsShapeDesc& desc)
{
    return (desc.flags & kPhysicsShapeTrigger) != 0;
}

// Why a shape description cannot be used in the scene, or null.
const char* CheckShapeDesc(const PhysicsShapeDesc& d, const PhysicsScene& scene);

struct PhysicsScene::Impl
{
    explicit Impl(PhysicsKit& kit);
    ~Impl();

    PhysicsKit& kit;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<PhysicsPairFilter> pairFilter;
    std::unique_ptr<PhysicsDynamicsWorld> world;

    std::vector<PhysicsActorRecord> actors;
    std::vector<PhysicsShapeRecord> shapes;
    std::vector<PhysicsJointRecord> joints;
    std::vector<PhysicsMaterialRecord> materials;
    std::vector<uint32_t> freeActors, freeShapes, freeJoints;
    // Ghost capsules (PhysicsSceneGhosts.cpp).
    std::vector<PhysicsGhostRecord> ghosts;
    std::vector<uint32_t> freeGhosts;
    std::unique_ptr<btGhostPairCallback> ghostPairCallback;

    Vector3f gravity = Vector3f(0.0f, -9.81f, 0.0f);
    uint32_t groupCollision[kPhysicsGroupCount];
    uint32_t actorGroupPairFlags[kPhysicsGroupCount][kPhysicsGroupCount];
    int solverIterations = 20;
    float lastDt = 0.02f;
    bool inReports = false;
    // The pair cap was met and said so (once a scene).
    mutable bool pairCapReported = false;
    // Tells the kit's error stream, once, that the cap of pairs was reached.
    void ReportPairCap() const;

    PhysicsContactReport* contactReport = nullptr;
    PhysicsTriggerReport* triggerReport = nullptr;
    PhysicsJointBreakReport* jointBreakReport = nullptr;

    // Pairs that touched (contacts) or overlapped (triggers) in the last step.
    struct ContactPairState
    {
        uint64_t key; // lower actor slot << 32 | higher actor slot
        uint32_t flags;
    };
    std::vector<ContactPairState> touchingPairs;
    std::vector<uint64_t> overlappingTriggers; // trigger shape slot << 32 | other shape slot

    // --- errors ---
    void Error(PhysicsErrorCode code, const char* message, const char* file, int line) const;

    // --- handles ---
    PhysicsActorRecord* Actor(PhysicsActorHandle h, const char* what) const;
    PhysicsActorRecord* Body(PhysicsActorHandle h, const char* what) const; // a dynamic actor
    PhysicsShapeRecord* Shape(PhysicsShapeHandle h, const char* what) const;
    PhysicsJointRecord* Joint(PhysicsJointHandle h, const char* what) const;
    PhysicsActorHandle ActorHandle(uint32_t slot) const;
    PhysicsShapeHandle ShapeHandle(uint32_t slot) const;
    PhysicsJointHandle JointHandle(uint32_t slot) const;

    // --- actors and shapes ---
    std::unique_ptr<btCollisionShape> MakeCollisionShape(const PhysicsShapeDesc& desc) const;
    uint32_t AddShape(uint32_t actorSlot, const PhysicsShapeDesc& desc);
    void RemoveShape(uint32_t shapeSlot);
    void RebuildCollision(PhysicsActorRecord& actor);
    void ApplyMassAndFlags(PhysicsActorRecord& actor);
    void ApplyGravity(PhysicsActorRecord& actor);
    btTransform ActorTransform(const PhysicsActorRecord& actor) const; // actor frame in world
    void SetActorTransform(PhysicsActorRecord& actor, const btTransform& actorPose, bool teleport);
    btTransform ShapeWorldTransform(const PhysicsShapeRecord& shape) const;
    void SyncTriggers(PhysicsActorRecord& actor);
    // The shape a contact point's part index names on an actor.
    int ShapeOfChild(const PhysicsActorRecord& actor, int childIndex) const;
    void ReleaseActorSlot(uint32_t slot);

    // --- joints ---
    void BuildJoint(uint32_t slot);
    void DropJointConstraint(PhysicsJointRecord& joint);
    void ApplyJointForces(float dt, std::vector<uint32_t>& broken);
    void ReleaseJointSlot(uint32_t slot);
    // Broad-phase pairs are filtered when they appear: a joint that starts or
    // stops joining two actors makes their pair be found again.
    void RefilterJointedPair(const PhysicsJointRecord& joint);

    // --- ghosts ---
    PhysicsGhostRecord* Ghost(PhysicsGhostHandle h, const char* what) const;
    // Whether a ghost and the other object of a broad-phase pair meet.
    bool GhostPairWanted(const btCollisionObject* ghost, const btCollisionObject* other) const;
    void ReleaseGhosts();

    // --- stepping ---
    void PrepareStep(float dt);
    void CombineMaterials();
    void Report(float dt, const std::vector<uint32_t>& brokenJoints);
    void ReportTriggers();
    void ReportContacts(float dt);
    float CombineValues(float a, float b, PhysicsCombineMode mode) const;
    const PhysicsMaterialDesc& MaterialOf(int shapeSlot) const;
};

} // namespace Mirel
