#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

// A box around m_Center (in the game object's space) with edges m_Size,
// scaled by the transform's world scale.
class BoxCollider : public Collider
{
    MIREL_DECLARE_OBJECT(BoxCollider, Collider, kBoxColliderClassID)
    MIREL_DECLARE_TRANSFER()

    BoxCollider(BaseAllocator* allocator, ObjectCreationMode mode);
    ~BoxCollider() override;

    void AwakeObject(int mode) override;
    void Reset() override;
    void ResetFromContext() override;

    void Create(Rigidbody* ignoredBody) override;
    void ScaleChanged() override;
    bool ComputeLocalPose(const Transform& colliderTransform, const Transform& bodyTransform,
                          PhysicsPose& pose) const override;
    void TransformChanged(int flags) override;
    void SetGlobalPoseFromTransform() override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // |world scale x size x 0.5| per axis.
    Vector3f GetHalfExtents() const;

private:
    Vector3f m_Size;
    Vector3f m_Center;
};

} // namespace Mirel
