#pragma once

// A collision shape in the kit's main scene. A collider whose game object or
// an ancestor carries an active Rigidbody adds its shape to that body's actor
// (several make a compound body); otherwise it owns a static actor.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialize/TransferUtility.h"

#include "Platform/physics/PhysicsShapeDesc.h"

namespace Mirel
{

class PhysicMaterial;
class Rigidbody;
class Transform;
struct RaycastHit;

class Collider : public Component
{
    MIREL_DECLARE_ABSTRACT_OBJECT(Collider, Component, kColliderClassID)
    MIREL_DECLARE_TRANSFER()

    Collider(BaseAllocator* allocator, ObjectCreationMode mode);
    ~Collider() override;

    // Registers the layer, re-creation and transform handlers.
    static void InitializeClass();

    void AwakeObject(int mode) override;
    void Deactivate(int mode) override;
    void SupportedMessagesDidChange(uint32_t supported) override;

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    virtual AABB GetWorldBounds() const;
    // Makes the shape, not on the ignored body.
    virtual void Create(Rigidbody* ignoredBody) = 0;
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void ReCreate();
    virtual bool ComputeLocalPose(const Transform& colliderTransform, const Transform& bodyTransform,
                                  PhysicsPose& pose) const;
    virtual void TransformChanged(int flags);
    virtual void SetGlobalPoseFromTransform();
    // The shape's group becomes the game object's layer.
    virtual void LayerChanged();

    // The shape, made on demand while the collider is active and enabled.
    PhysicsShapeHandle GetShape();
    PhysicsShapeHandle GetShapeIfExists() const { return m_Shape; }
    // The body whose actor holds the shape; null for a static collider.
    Rigidbody* GetAttachedRigidbody() const;
    Rigidbody* FindRigidbody(Rigidbody* ignoredBody) const;
    void CreateWithIgnoredBody(Rigidbody* body) { Create(body); }

    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetMaterialPPtr() const { return m_Material; }
    // The material of this collider alone (copied on the first call).
    PhysicMaterial* GetMaterialInstance();
    int GetMaterialIndex() const;
    void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }

    bool Raycast(const Vector3f& origin, const Vector3f& direction, float distance, RaycastHit& hit);
    Vector3f ClosestPointOnBounds(const Vector3f& position) const;
    void UpdateBodyMass();

protected:
    void CreateShape(PhysicsShapeDesc desc, bool setMaterial, Rigidbody* ignoredBody);
    Transform* GetTransformPtr() const;

    PPtr<PhysicMaterial> m_Material;
    PhysicsShapeHandle m_Shape;
    bool m_IsTrigger;
    bool m_Enabled;
};

} // namespace Mirel
