#pragma once

// A collider whose shape is a capsule that follows its transform: a ghost
// capsule of the physics kit, which meets the scene's shapes but neither
// pushes nor is pushed. After the scripts' Update of every frame the
// controllers' transforms are put where their capsules stand. This build
// offers no operation that moves a controller through the scene: slope
// limit, step offset, skin width and minimum move distance are kept for the
// data and for such a move.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/ListNode.h"

#include "Platform/physics/PhysicsGhostDesc.h"

namespace Mirel
{

class CharacterController : public Collider
{
    MIREL_DECLARE_OBJECT(CharacterController, Collider, kCharacterControllerClassID)
    MIREL_DECLARE_TRANSFER()

    CharacterController(BaseAllocator* allocator, ObjectCreationMode mode);
    ~CharacterController() override;

    void AwakeObject(int mode) override;
    void Reset() override;
    void ResetFromContext() override;

    void Create(Rigidbody* ignoredBody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int flags) override;
    void LayerChanged() override;

    // Moves every controller's transform so that its capsule's centre lands
    // on the capsule's position.
    static void SyncControllersToTransforms();

    // Radius and cylinder height of the capsule for the world scale.
    void GetCapsuleSize(float& radius, float& height) const;
    Vector3f GetWorldCenter() const;
    PhysicsGhostHandle GetGhost() const { return m_Ghost; }

    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // Degrees; kept for a move, which this build does not make.
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    // The slope limit as the kit takes it: its cosine, at least 0.
    float GetKitSlopeLimit() const;
    float GetStepOffset() const { return m_StepOffset; }
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }

private:
    void ApplyCapsuleSize();
    void Release();

    PhysicsGhostHandle m_Ghost;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions;
    ListNode<CharacterController> m_ControllerNode;
};

} // namespace Mirel
