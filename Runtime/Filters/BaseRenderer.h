#pragma once

// The rendering side of everything the render loop can draw: the scene node,
// lightmap data, shadow flags and the interface through which culling, the
// scene, the light choice and the render loop talk to any renderer. Not an
// engine object: the Renderer component and the one-frame renderers inherit it.
// Its functions, the scene membership among them, are defined beside the
// scene (Runtime/Camera/BaseRenderer.cpp).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/SceneNode.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/Material.h"

#include <cstdint>

namespace Mirel
{

class ChannelAssigns;

enum RendererType
{
    kRendererMesh = 1,
    kRendererParticle = 2,
    kRendererIntermediate = 7,
};

enum LightmapIndex
{
    kLightmapIndexReserved = 254,
    kNoLightmapIndex = 255,
};

class BaseRenderer
{
public:
    explicit BaseRenderer(int rendererType);
    // Unlinks the scene node from its list.
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws one subset with the channels the pass needs.
    virtual void DrawSubset(int subsetIndex, const ChannelAssigns& channels) = 0;
    // Applies a per-renderer property override to a material; false when nothing was applied.
    virtual bool ApplyPropertyBlock(int materialIndex) { return false; }
    // Once the pass is set up with the override: gives the material back the
    // values the override replaced, so that it shows in this draw only.
    virtual void RevertPropertyBlock(int /*materialIndex*/) {}
    virtual void GetWorldPositionRotation(Vector3f& position, Quaternionf& rotation) = 0;
    // The visible node's world matrix, and the world-to-object matrix without scale.
    virtual void GetWorldAndInverseRigidMatrix(Matrix4x4f& world, Matrix4x4f& inverseRigid) = 0;
    // Valid only while the renderer is visible.
    virtual void GetCachedWorldMatrix(Matrix4x4f& matrix) = 0;
    virtual void ComputeWorldBounds(AABB& bounds) = 0;
    virtual void ComputeLocalBounds(AABB& bounds) = 0;
    // flags: VisibleNode::kTransformDirty for matrix, scale and type,
    // VisibleNode::kBoundsDirty for the bounds; the will-render flag always.
    virtual void UpdateVisibleInfo(VisibleNode& node, int flags) = 0;
    virtual void NotifyBecameVisible() {}
    virtual void NotifyBecameInvisible() {}
    virtual int GetLayer() = 0;
    virtual int GetMaterialCount() = 0;
    virtual PPtr<Material> GetMaterial(int index) = 0;
    virtual int GetSubsetIndex(int index) { return index; }
    // 0: not statically batched.
    virtual int GetStaticBatchIndex() { return 0; }
    // The component that hears the renderer's messages; 0 for none.
    virtual int GetOwnerInstanceID() const { return 0; }

    int GetRendererType() const { return m_RendererType; }
    bool IsVisible() const { return m_SceneNode.visibleNode != nullptr; }
    bool IsInScene() const { return m_SceneNode.listNode.IsInList(); }
    SceneNode& GetSceneNode() { return m_SceneNode; }
    // Leaves the scene when in it; a renderer that was visible hears
    // NotifyBecameInvisible once, afterwards.
    void RemoveFromScene();
    // The same without the notification: the visible node goes back to the
    // pool and the scene keeps no pointer to the renderer.
    void LeaveScene();
    // The level's scene: joining it (false without a scene), and taking the
    // renderer's world bounds or layer into its node again (false without a
    // scene, nothing done).
    bool JoinScene();
    bool RefreshSceneBounds();
    bool RefreshSceneLayer();

    // -1 for no lightmap (255).
    int GetLightmapIndex() const { return m_LightmapIndex == kNoLightmapIndex ? -1 : int(m_LightmapIndex); }
    int GetLightmapIndexRaw() const { return m_LightmapIndex; }
    bool IsLightmapped() const { return m_LightmapIndex < kLightmapIndexReserved; }
    // -1 and 0-255 are stored; anything else stores 255 and reports an error.
    void SetLightmapIndex(int index);
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const Vector4f& tilingOffset) { m_LightmapTilingOffset = tilingOffset; }
    bool GetCastShadows() const { return m_CastShadows; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }

protected:
    SceneNode m_SceneNode;
    // Scale x, scale y, offset x, offset y of the lightmap coordinates.
    Vector4f m_LightmapTilingOffset;
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex;
    bool m_CastShadows;
    bool m_ReceiveShadows;
};

} // namespace Mirel
