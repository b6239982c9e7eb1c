#pragma once

// The engine's connection to the physics kit. The kit starts when the class
// registers (InitializePhysics) and stops at engine shut-down
// (CleanupPhysics); in between there is a main scene, in which everything
// is simulated, and an inactive scene that only keeps the actors of bodies
// whose game object is inactive. The manager keeps the project's physics
// settings and runs the physics phases of the player's frame:
//
//   time scale zero   TimeScaleZeroFrame   a zero-length step, no messages
//   before the steps  BeforeFixedSteps     interpolated bodies back on their true poses
//   each fixed step   FixedStep            simulate, write poses back parents first,
//                                          then the trigger, collision and joint messages
//   after the steps   AfterFixedSteps      interpolate or extrapolate, before Update
//   after Update      AfterBehaviourUpdate the character controllers' transforms follow their capsules
//   level unloaded    CleanupLevel         an empty scene is made anew
//
// Without a kit (start-up failed) every operation does nothing.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/InterpolationRecord.h"
#include "Runtime/Dynamics/PhysicsMessageRecords.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/ListNode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirel
{

class PhysicsKit;
class PhysicsScene;
class PhysicMaterial;
class Rigidbody;
struct RaycastHit;

class PhysicsManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(PhysicsManager, GlobalGameManager, kPhysicsManagerClassID)
    MIREL_DECLARE_TRANSFER()

    enum
    {
        kDepthListCount = 64,
        kMaxDepth = 62
    };

    PhysicsManager(BaseAllocator* allocator, ObjectCreationMode mode);
    ~PhysicsManager() override;

    // Class hooks: start and stop the kit.
    static void InitializePhysics();
    static void CleanupPhysics();

    void AwakeObject(int mode) override;
    void Reset() override;

    // --- phases of the player's frame (InstallPhysics fills them) ---
    void TimeScaleZeroFrame() { SimulateZeroStep(); }
    void BeforeFixedSteps() { ResetInterpolatedTransforms(); }
    void FixedStep();
    void AfterFixedSteps() { Interpolate(); }
    void AfterBehaviourUpdate();
    void CleanupLevel() override { ResetEmptyScene(); }

    void SimulateZeroStep();
    void ResetInterpolatedTransforms();
    void Interpolate();
    // Re-creates an empty main scene when the unloaded level left nothing in
    // it; the materials are carried over.
    void ResetEmptyScene();

    // --- settings ---
    void SetGravity(const Vector3f& gravity);
    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetBounceThreshold(float value);
    float GetBounceThreshold() const;
    void SetSleepVelocity(float value);
    float GetSleepVelocity() const;
    void SetSleepAngularVelocity(float value);
    float GetSleepAngularVelocity() const;
    void SetMaxAngularVelocity(float value);
    float GetMaxAngularVelocity() const;
    void SetMinPenetrationForPenalty(float value);
    float GetMinPenetrationForPenalty() const;
    // Clamped to 1..100.
    void SetSolverIterationCount(int count);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    // Bit j of word i: layers i and j collide (only the lower layer's word counts).
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    void SetLayerCollisionMatrix(const std::vector<uint32_t>& matrix);
    void SetDefaultMaterial(PhysicMaterial* material);
    PPtr<PhysicMaterial> GetDefaultMaterialPPtr() const { return m_DefaultMaterial; }
    // The resolved default material, or null.
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }

    void ApplyDefaultMaterial();
    void ApplyLayerCollisionMatrix();

    // --- ray casts (layer mask: the layers hit) ---
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float distance, RaycastHit& hit, int layerMask);
    bool RaycastAny(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask);

    // --- what the components use ---
    // While false (pose write-back and interpolation) the colliders ignore
    // their transforms' changes.
    bool GetColliderTransformMessages() const { return m_ColliderTransformMessages; }
    void SetColliderTransformMessages(bool on) { m_ColliderTransformMessages = on; }
    void AddToDepthList(int depth, ListNode<Rigidbody>& node);
    void AddToInterpolationList(InterpolationRecord& record) { m_InterpolationList.PushBack(record.node); }
    const std::vector<int>& GetColliderClassIDs() const { return m_ColliderClassIDs; }

    // The queues the scene callbacks fill during a step.
    std::vector<TriggerRecord>& GetTriggerQueue() { return m_TriggerQueue; }
    std::vector<CollisionRecord>& GetContactQueue() { return m_ContactQueue; }
    std::vector<BrokenJointRecord>& GetBrokenJointQueue() { return m_BrokenJointQueue; }
    // A body whose actor, or a collider whose shape, leaves the main scene
    // (released, deactivated, moved to another body, destroyed): the reports
    // queued for it, and those of the step being delivered, are dropped, so
    // that none reaches a component that went. A contact point on the
    // collider keeps its record with the collider null.
    void ForgetQueuedReports(const Rigidbody& body) { ForgetQueuedReports(&body, nullptr); }
    void ForgetQueuedReports(const Collider& collider) { ForgetQueuedReports(nullptr, &collider); }

    void InstallSceneCallbacks();
    void RemoveSceneCallbacks();

private:
    void DispatchQueuedMessages();
    void ForgetQueuedReports(const Rigidbody* body, const Collider* collider);

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_CachedDefaultMaterial;
    bool m_RaycastsHitTriggers;
    bool m_ColliderTransformMessages;
    std::vector<TriggerRecord> m_TriggerQueue;
    std::vector<CollisionRecord> m_ContactQueue;
    std::vector<BrokenJointRecord> m_BrokenJointQueue;
    // The records being delivered (moved out of the queues), or null.
    std::vector<TriggerRecord>* m_DeliveringTriggers = nullptr;
    std::vector<CollisionRecord>* m_DeliveringContacts = nullptr;
    int m_SolverIterationCount;
    std::vector<int> m_ColliderClassIDs;
    List<InterpolationRecord> m_InterpolationList;
    List<Rigidbody> m_DepthLists[kDepthListCount];
    std::vector<uint32_t> m_LayerCollisionMatrix;
};

PhysicsManager* GetPhysicsManagerPtr();
PhysicsManager& GetPhysicsManager();
// Null when the kit did not start.
PhysicsKit* GetPhysicsSDK();
PhysicsScene* GetPhysicsScene();
PhysicsScene* GetInactivePhysicsScene();

// Where the kit comes from at start-up; a factory that gives null stands for
// a kit that failed to start. Tests install one before InitializePhysics.
typedef std::unique_ptr<PhysicsKit> (*PhysicsKitFactory)();
void SetPhysicsKitFactory(PhysicsKitFactory factory);

} // namespace Mirel
