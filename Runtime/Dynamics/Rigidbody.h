#pragma once

// A simulated body: one dynamic actor of the kit, kept in step with the
// component's settings and its Transform. Colliders on the game object or
// below it add their shapes to the actor. While the game object is inactive
// the actor waits, with its state, in the kit's inactive scene.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/ListNode.h"

#include "Platform/physics/PhysicsTypes.h"

namespace Mirel
{

class PhysicsScene;
struct InterpolationRecord;

class Rigidbody : public Component
{
    MIREL_DECLARE_OBJECT(Rigidbody, Component, kRigidbodyClassID)
    MIREL_DECLARE_TRANSFER()

    enum Interpolation
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2
    };

    Rigidbody(BaseAllocator* allocator, ObjectCreationMode mode);
    ~Rigidbody() override;

    // Registers the OnTransformChanged handler.
    static void InitializeClass();

    void AwakeObject(int mode) override;
    void Reset() override;
    void Deactivate(int mode) override;
    void SupportedMessagesDidChange(uint32_t supported) override;

    // --- the actor ---
    // Makes sure the actor lives in the main scene (active) or in the
    // inactive scene, moving it with its state when it lives in the other.
    void Create(bool active);
    // Releases the actor; with reattach the colliders that had shapes on it
    // make them again elsewhere (static, or on a body higher up).
    void ReleaseActor(bool reattach);
    PhysicsActorHandle GetActor() const { return m_Actor; }
    // The scene the actor lives in, or null without an actor.
    PhysicsScene* GetActorScene() const;
    bool IsInMainScene() const { return m_Actor && m_InMainScene; }
    bool IsKinematicOnActor() const;
    bool IsAwake() const;
    bool IsTransformDriven() const { return m_TransformDriven; }
    InterpolationRecord* GetInterpolationRecord() const { return m_InterpolationRecord; }
    ListNode<Rigidbody>& GetDepthListNode() { return m_DepthListNode; }

    // --- settings ---
    // Refuses a mass that is not above 0 (or not finite) with an error and
    // keeps the old one.
    void SetMass(float mass);
    float GetMass() const;
    void SetDrag(float drag);
    float GetDrag() const;
    void SetAngularDrag(float drag);
    float GetAngularDrag() const;
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetInterpolation(int mode);
    int GetInterpolation() const { return m_Interpolate; }
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    void SetUseConeFriction(bool use);
    void SetSolverIterationCount(int count);
    void SetSleepVelocity(float velocity);
    void SetSleepAngularVelocity(float velocity);

    // --- mass properties ---
    // The two setters switch automatic mass properties off for good.
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetCenterOfMass() const;
    void SetInertiaTensor(const Vector3f& inertia);
    Vector3f GetInertiaTensor() const;
    bool HasAutomaticMassProperties() const { return m_AutomaticMassProperties; }
    void UpdateMassProperties();

    // --- state ---
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& position);
    Quaternionf GetRotation() const;
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void SetPoseFromTransform();

    // Mode: the kit's force mode number. Kinematic bodies ignore forces.
    void AddForce(const Vector3f& force, int mode = 0);
    void AddRelativeForce(const Vector3f& force, int mode = 0);
    void AddTorque(const Vector3f& torque, int mode = 0);
    void AddRelativeTorque(const Vector3f& torque, int mode = 0);
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void TransformChanged(int flags);
    void UpdateInterpolationRecord();
    void UpdateDepthListEntry();

private:
    void ApplySettingsToActor();

    ListNode<Rigidbody> m_DepthListNode;
    PhysicsActorHandle m_Actor;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_InMainScene;
    bool m_AutomaticMassProperties;
    bool m_UseGravity;
    bool m_IsKinematic;
    int m_Constraints;
    int m_CollisionDetection;
    int m_AppliedCollisionDetection;
    uint8_t m_Interpolate;
    bool m_TransformDriven;
    InterpolationRecord* m_InterpolationRecord;
};

} // namespace Mirel
