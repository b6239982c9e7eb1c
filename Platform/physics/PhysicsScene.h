#pragma once

// A physics scene: actors (static or with a dynamic or kinematic body) made
// of shapes, materials, joints, ray casts and the reports of a step.
//
// Every call that names a handle first checks it: a null or released handle,
// or one of the wrong kind of actor, is refused through the kit's error
// stream and the call does nothing (getters answer zero). Values that are NaN
// or infinite, negative masses or dampings and groups above 31 are refused
// the same way, and the old value is kept.
//
// Step(dt) advances the scene by exactly dt (one step, whatever its length;
// 0 runs collision detection and the reports only). The report callbacks run
// inside Step, after the bodies have moved, in this order: joint breaks,
// triggers, contacts. Inside a callback the scene may be read but not
// changed.

#include "Platform/physics/PhysicsActorDesc.h"
#include "Platform/physics/PhysicsGhostDesc.h"
#include "Platform/physics/PhysicsJointDesc.h"
#include "Platform/physics/PhysicsMaterialDesc.h"
#include "Platform/physics/PhysicsRaycastHit.h"
#include "Platform/physics/PhysicsShapeDesc.h"
#include "Platform/physics/PhysicsTypes.h"

#include <cstddef>
#include <memory>

namespace Mirel
{

class PhysicsKit;
class PhysicsContactReport;
class PhysicsTriggerReport;
class PhysicsJointBreakReport;

// The most pairs of bodies a scene keeps for the narrow phase (the tower's
// blocks make a few hundred). Each pair holds at most four contact points,
// so a step's contacts are bounded too; beyond it new pairs wait until
// others part, and the scene's error stream hears of it once.
constexpr int kMaxPhysicsPairs = 16384;

class PhysicsScene
{
public:
    explicit PhysicsScene(PhysicsKit& kit);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    PhysicsKit& GetKit() const;

    // --- Scene settings ---
    void SetGravity(const Vector3f& gravity);
    Vector3f GetGravity() const;
    // Whether shapes of groups a and b collide (both 0..31; all pairs collide at first).
    void SetGroupCollisionFlag(int a, int b, bool collide);
    bool GetGroupCollisionFlag(int a, int b) const;
    // Contact-report events (PhysicsContactEvent bits) for actors of groups a and b.
    void SetActorGroupPairFlags(int a, int b, uint32_t events);
    uint32_t GetActorGroupPairFlags(int a, int b) const;
    // Solver iterations per step: the scene's count, raised by the highest
    // count of an awake body. Default 20.
    void SetSolverIterationCount(int count);
    int GetSolverIterationCount() const;

    void SetContactReport(PhysicsContactReport* report);
    PhysicsContactReport* GetContactReport() const;
    void SetTriggerReport(PhysicsTriggerReport* report);
    PhysicsTriggerReport* GetTriggerReport() const;
    void SetJointBreakReport(PhysicsJointBreakReport* report);
    PhysicsJointBreakReport* GetJointBreakReport() const;

    // --- Simulation ---
    void Step(float dt);
    void FlushCaches();
    size_t GetActorCount() const;
    size_t GetStaticShapeCount() const;
    size_t GetJointCount() const;

    // --- Materials ---
    // Material 0 exists from the start (friction 0.5/0.5, restitution 0) and
    // cannot be released.
    PhysicsMaterialIndex CreateMaterial(const PhysicsMaterialDesc& desc);
    void ReleaseMaterial(PhysicsMaterialIndex index);
    bool IsMaterial(PhysicsMaterialIndex index) const;
    void LoadMaterial(PhysicsMaterialIndex index, const PhysicsMaterialDesc& desc);
    PhysicsMaterialDesc SaveMaterial(PhysicsMaterialIndex index) const;

    // --- Actors ---
    PhysicsActorHandle CreateActor(const PhysicsActorDesc& desc);
    void ReleaseActor(PhysicsActorHandle actor);
    bool IsActor(PhysicsActorHandle actor) const; // true while the handle is alive
    bool IsDynamic(PhysicsActorHandle actor) const;
    void SetActorUserData(PhysicsActorHandle actor, void* userData);
    void* GetActorUserData(PhysicsActorHandle actor) const;
    void SetActorGroup(PhysicsActorHandle actor, int group);
    int GetActorGroup(PhysicsActorHandle actor) const;
    void SetActorFlags(PhysicsActorHandle actor, uint32_t flags); // PhysicsActorFlag bits
    uint32_t GetActorFlags(PhysicsActorHandle actor) const;
    size_t GetShapeCount(PhysicsActorHandle actor) const;
    PhysicsShapeHandle GetShape(PhysicsActorHandle actor, size_t i) const;

    // Poses (teleports: no velocity results).
    void SetGlobalPose(PhysicsActorHandle actor, const PhysicsPose& pose);
    void SetGlobalPosition(PhysicsActorHandle actor, const Vector3f& position);
    void SetGlobalOrientation(PhysicsActorHandle actor, const Quaternionf& rotation);
    PhysicsPose GetGlobalPose(PhysicsActorHandle actor) const;
    // Kinematic targets: the body travels there during the next step and has
    // the matching velocity in it. Refused for a body that is not kinematic.
    void MoveGlobalPose(PhysicsActorHandle actor, const PhysicsPose& pose);
    void MoveGlobalPosition(PhysicsActorHandle actor, const Vector3f& position);
    void MoveGlobalOrientation(PhysicsActorHandle actor, const Quaternionf& rotation);

    // --- Bodies (refused for static actors) ---
    void SetMass(PhysicsActorHandle actor, float mass); // > 0
    float GetMass(PhysicsActorHandle actor) const;
    void SetCenterOfMassLocalPosition(PhysicsActorHandle actor, const Vector3f& position);
    Vector3f GetCenterOfMassLocalPosition(PhysicsActorHandle actor) const;
    void SetMassSpaceInertiaTensor(PhysicsActorHandle actor, const Vector3f& inertia); // each >= 0
    Vector3f GetMassSpaceInertiaTensor(PhysicsActorHandle actor) const;
    // Mass from totalMass (> 0) or, when it is 0, from density (> 0) and the
    // shapes' volume; centre of mass and inertia from the non-trigger shapes.
    // Without such a shape: refused, the old values kept.
    void UpdateMassFromShapes(PhysicsActorHandle actor, float density, float totalMass);
    void SetLinearDamping(PhysicsActorHandle actor, float damping); // >= 0; velocity loses 1 - e^(-damping) a second
    float GetLinearDamping(PhysicsActorHandle actor) const;
    void SetAngularDamping(PhysicsActorHandle actor, float damping);
    float GetAngularDamping(PhysicsActorHandle actor) const;
    void SetLinearVelocity(PhysicsActorHandle actor, const Vector3f& velocity);
    Vector3f GetLinearVelocity(PhysicsActorHandle actor) const;
    void SetAngularVelocity(PhysicsActorHandle actor, const Vector3f& velocity); // radians per second
    Vector3f GetAngularVelocity(PhysicsActorHandle actor) const;
    // Forces wake the body; kinematic bodies ignore them.
    void AddForce(PhysicsActorHandle actor, const Vector3f& force, PhysicsForceMode mode = PhysicsForceMode::Force);
    void AddLocalForce(PhysicsActorHandle actor, const Vector3f& force,
                       PhysicsForceMode mode = PhysicsForceMode::Force);
    void AddForceAtPosition(PhysicsActorHandle actor, const Vector3f& force, const Vector3f& worldPosition,
                            PhysicsForceMode mode = PhysicsForceMode::Force);
    void AddTorque(PhysicsActorHandle actor, const Vector3f& torque, PhysicsForceMode mode = PhysicsForceMode::Force);
    void AddLocalTorque(PhysicsActorHandle actor, const Vector3f& torque,
                        PhysicsForceMode mode = PhysicsForceMode::Force);
    bool IsSleeping(PhysicsActorHandle actor) const;
    void WakeUp(PhysicsActorHandle actor, float wakeCounter = 0.4f);
    void PutToSleep(PhysicsActorHandle actor);
    void SetSleepLinearVelocity(PhysicsActorHandle actor, float velocity); // below 0: the kit's default
    float GetSleepLinearVelocity(PhysicsActorHandle actor) const;
    void SetSleepAngularVelocity(PhysicsActorHandle actor, float velocity);
    float GetSleepAngularVelocity(PhysicsActorHandle actor) const;
    void SetBodyFlags(PhysicsActorHandle actor, uint32_t flags); // PhysicsBodyFlag bits
    uint32_t GetBodyFlags(PhysicsActorHandle actor) const;
    void SetSolverIterationCount(PhysicsActorHandle actor, int count); // 1..255
    int GetSolverIterationCount(PhysicsActorHandle actor) const;
    // The body's state: velocities, damping, mass properties, flags, sleep settings.
    bool SaveBody(PhysicsActorHandle actor, PhysicsBodyDesc& desc) const;

    // --- Shapes ---
    PhysicsShapeHandle CreateShape(PhysicsActorHandle actor, const PhysicsShapeDesc& desc);
    void ReleaseShape(PhysicsShapeHandle shape); // mass properties stay as they were
    bool IsShape(PhysicsShapeHandle shape) const;
    PhysicsActorHandle GetShapeActor(PhysicsShapeHandle shape) const;
    PhysicsShapeType GetShapeType(PhysicsShapeHandle shape) const;
    void SetShapeUserData(PhysicsShapeHandle shape, void* userData);
    void* GetShapeUserData(PhysicsShapeHandle shape) const;
    void SetShapeGroup(PhysicsShapeHandle shape, int group);
    int GetShapeGroup(PhysicsShapeHandle shape) const;
    void SetShapeFlags(PhysicsShapeHandle shape, uint32_t flags); // PhysicsShapeFlag bits
    uint32_t GetShapeFlags(PhysicsShapeHandle shape) const;
    void SetShapeMaterial(PhysicsShapeHandle shape, PhysicsMaterialIndex material);
    PhysicsMaterialIndex GetShapeMaterial(PhysicsShapeHandle shape) const;
    void SetShapeLocalPose(PhysicsShapeHandle shape, const PhysicsPose& pose);
    PhysicsPose GetShapeLocalPose(PhysicsShapeHandle shape) const;
    // For a shape of a static actor this moves the actor; for a body's shape
    // it sets the local pose that puts the shape there.
    void SetShapeGlobalPose(PhysicsShapeHandle shape, const PhysicsPose& pose);
    PhysicsPose GetShapeGlobalPose(PhysicsShapeHandle shape) const;
    void GetShapeWorldBounds(PhysicsShapeHandle shape, Vector3f& outMin, Vector3f& outMax) const;
    void SetBoxDimensions(PhysicsShapeHandle shape, const Vector3f& halfExtents); // each > 0
    Vector3f GetBoxDimensions(PhysicsShapeHandle shape) const;
    void SetCapsuleDimensions(PhysicsShapeHandle shape, float radius, float height);
    // The closest hit of the ray on this one shape within maxDistance.
    bool RaycastShape(PhysicsShapeHandle shape, const PhysicsRay& ray, float maxDistance, PhysicsRaycastHit& hit) const;

    // --- Ray casts against the scene ---
    // Shapes whose group bit is clear in groupMask, and shapes flagged
    // kPhysicsShapeDisableRaycasting, are not hit.
    bool RaycastClosestShape(const PhysicsRay& ray, PhysicsShapesType types, PhysicsRaycastHit& hit,
                             uint32_t groupMask = 0xFFFFFFFFu, float maxDistance = kPhysicsInfinity) const;
    bool RaycastAnyShape(const PhysicsRay& ray, PhysicsShapesType types, uint32_t groupMask = 0xFFFFFFFFu,
                         float maxDistance = kPhysicsInfinity) const;

    // --- Joints ---
    // Actor 0 must be a body; actor 1 a body, a static actor or null (the world).
    PhysicsJointHandle CreateJoint(const PhysicsJointDesc& desc);
    void ReleaseJoint(PhysicsJointHandle joint);
    bool IsJoint(PhysicsJointHandle joint) const;
    PhysicsJointState GetJointState(PhysicsJointHandle joint) const;
    // Saving and loading keep the joint's kind: a descriptor of another kind is refused.
    bool SaveJoint(PhysicsJointHandle joint, PhysicsJointDesc& desc) const;
    void LoadJoint(PhysicsJointHandle joint, const PhysicsJointDesc& desc);
    void SetJointUserData(PhysicsJointHandle joint, void* userData);
    void* GetJointUserData(PhysicsJointHandle joint) const;
    // The joint's current angle about its axis (hinges) or anchor distance
    // (distance joints); 0 for others.
    float GetJointValue(PhysicsJointHandle joint) const;

    // --- Ghost capsules (PhysicsSceneGhosts.cpp) ---
    // Ray casts and contact and trigger reports do not see ghosts; the pair
    // filter lets a ghost meet the solid shapes of the groups its group
    // collides with, and GetGhostOverlapCount tells how many actors it meets.
    PhysicsGhostHandle CreateGhost(const PhysicsGhostDesc& desc);
    void ReleaseGhost(PhysicsGhostHandle ghost);
    bool IsGhost(PhysicsGhostHandle ghost) const;
    size_t GetGhostCount() const;
    void SetGhostPosition(PhysicsGhostHandle ghost, const Vector3f& position);
    Vector3f GetGhostPosition(PhysicsGhostHandle ghost) const;
    void SetGhostCapsule(PhysicsGhostHandle ghost, float radius, float height); // each > 0
    float GetGhostRadius(PhysicsGhostHandle ghost) const;
    float GetGhostHeight(PhysicsGhostHandle ghost) const;
    void SetGhostGroup(PhysicsGhostHandle ghost, int group);
    int GetGhostGroup(PhysicsGhostHandle ghost) const;
    void SetGhostCollisions(PhysicsGhostHandle ghost, bool collisions);
    bool GetGhostCollisions(PhysicsGhostHandle ghost) const;
    void* GetGhostUserData(PhysicsGhostHandle ghost) const;
    // The actors whose shapes overlapped the ghost in the last step.
    size_t GetGhostOverlapCount(PhysicsGhostHandle ghost) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_Impl;
};

} // namespace Mirel
