#pragma once

// The abstract component that makes a game object drawable: the component
// half (serialized fields, enable flag, reactions to activation, transform
// and layer changes, the material list) over the rendering half
// BaseRenderer. A renderer is drawn only while it is in the scene; changes
// that bring it in wait on one pending list that the player loop drains once
// a frame (UpdateAllDirtyRenderers), while leaving the scene is immediate.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/ListNode.h"

#include <cstdint>
#include <vector>

namespace Mirel
{

class Renderer;
class Transform;

// Whatever skips work while its renderers are unseen (an animation culled by
// the renderers below it). A renderer has at most one.
class RendererCullingOwner
{
public:
    // A renderer became visible.
    virtual void SetRenderersVisible(bool visible) = 0;
    // A renderer became invisible: the owner asks all of its renderers.
    virtual void UpdateRenderersVisible() = 0;
    // The renderer is being destroyed.
    virtual void RemoveCullingRenderer(Renderer& renderer) = 0;

protected:
    ~RendererCullingOwner() {}
};

class Renderer : public Component, public BaseRenderer
{
    MIREL_DECLARE_ABSTRACT_OBJECT(Renderer, Component, kRendererClassID)
    MIREL_DECLARE_TRANSFER()

    Renderer(int rendererType, BaseAllocator* allocator, ObjectCreationMode mode);
    ~Renderer() override;

    // Registers the transform and layer change handlers.
    static void InitializeClass();

    void AwakeObject(int mode) override;
    void CheckConsistency() override;
    // A renderer added at run time starts with one material slot.
    void ResetFromContext() override;
    void SupportedMessagesDidChange(uint32_t supported) override;
    void Deactivate(int mode) override;
    // The renderer's local bounds (BaseRenderer::ComputeLocalBounds).
    bool GetLocalAABB(AABB& bounds) override;

    // --- BaseRenderer ---
    void GetWorldPositionRotation(Vector3f& position, Quaternionf& rotation) override;
    void GetWorldAndInverseRigidMatrix(Matrix4x4f& world, Matrix4x4f& inverseRigid) override;
    void GetCachedWorldMatrix(Matrix4x4f& matrix) override;
    void ComputeWorldBounds(AABB& bounds) override;
    void UpdateVisibleInfo(VisibleNode& node, int flags) override;
    void NotifyBecameVisible() override;
    void NotifyBecameInvisible() override;
    int GetLayer() override;
    int GetMaterialCount() override { return int(m_Materials.size()); }
    PPtr<Material> GetMaterial(int index) override { return m_Materials[index]; }
    int GetSubsetIndex(int index) override { return m_SubsetIndices.empty() ? index : int(m_SubsetIndices[index]); }
    int GetOwnerInstanceID() const override { return GetInstanceID(); }

    // Called for each renderer taken off the pending list.
    virtual void ApplyPendingSceneUpdate();

    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    bool ShouldBeInScene() const;
    void RefreshSceneMembership();
    // Links at the front of the pending list (once), or unlinks.
    void SetPending(bool add);
    bool IsPending() const { return m_PendingNode.IsInList(); }
    // Brings every pending renderer up to date; renderers made pending
    // meanwhile wait for the next drain.
    static void UpdateAllDirtyRenderers();

    // No range check: callers size the list first.
    void SetMaterial(PPtr<Material> material, int slot) { m_Materials[slot] = material; }
    void SetMaterialCount(int count);
    // The renderer's own copy of a slot's material (of the default material
    // for an empty slot), stored in the slot; the same copy on later calls.
    Material* GetMaterialInstanced(int slot, bool allowWithoutPlay);
    const std::vector<PPtr<Material>>& GetMaterials() const { return m_Materials; }
    void SetSubsetIndex(int slot, int subMesh);
    void SyncSubsetIndices();
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
    Transform* GetRenderingTransform();
    void SetLightmapIndexInt(int index) { SetLightmapIndex(index); }

    RendererCullingOwner* GetCullingOwner() const { return m_CullingOwner; }
    void SetCullingOwner(RendererCullingOwner* owner) { m_CullingOwner = owner; }

    bool IsBoundsChangePending() const { return m_BoundsChangePending; }
    bool IsLayerChangePending() const { return m_LayerChangePending; }

    void OnTransformChanged();
    void OnLayersChanged();
    void UpdateBoundsNowOrLater();
    void UpdateLayerNowOrLater();

private:
    ListNode<Renderer> m_PendingNode;
    RendererCullingOwner* m_CullingOwner = nullptr;

protected:
    std::vector<PPtr<Material>> m_Materials;
    // Empty: slot i draws sub-mesh i. Otherwise the renderer is statically
    // batched and slot i draws sub-mesh m_SubsetIndices[i] of a combined mesh.
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    bool m_BoundsChangePending;
    bool m_LayerChangePending;
    bool m_Enabled;
};

// Loads the matrix as the device's world matrix, with the normal handling
// and winding its transform type asks for.
void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);

} // namespace Mirel
