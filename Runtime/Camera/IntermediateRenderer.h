#pragma once

// A one-frame renderer: a mesh drawn with one material at a given matrix,
// without a game object. Scripts' mesh-drawing calls make one and queue it
// for one camera (drawn at that camera's next render) or for every camera
// (drawn by each camera that renders in the frame, dropped at its end).
// Culling and the render loop treat it like any other renderer.

#include "Runtime/Camera/Culler.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/VisibleNode.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

#include <cstddef>

namespace Mirel
{

class Camera;
class Mesh;

class IntermediateRenderer : public BaseRenderer
{
public:
    // A layer of 32 or more becomes 0; a sub-mesh index outside the mesh's
    // sub-meshes becomes 0. The mesh may be null (nothing is drawn).
    IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, int materialInstanceID, int layer, bool castShadows,
                         bool receiveShadows, int subMeshIndex);
    ~IntermediateRenderer() override;

    // One-frame renderers come from a process-wide pool, not the heap, so
    // scripts may draw many a frame; deleting one returns it there.
    static void* operator new(size_t size);
    static void operator delete(void* memory);

    // Copies the block's entries; the renderer lays them over its material
    // before drawing.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    bool HasPropertyBlock() const { return m_HasPropertyBlock; }
    const MaterialPropertyBlock& GetPropertyBlock() const { return m_PropertyBlock; }

    // Draws the stored sub-mesh whatever subset is asked for; nothing once
    // the mesh is gone.
    void DrawSubset(int subsetIndex, const ChannelAssigns& channels) override;
    // Keeps the material's values that the block replaces; RevertPropertyBlock
    // puts them back, so other draws of a shared material never see the block.
    bool ApplyPropertyBlock(int materialIndex) override;
    void RevertPropertyBlock(int materialIndex) override;
    void GetWorldPositionRotation(Vector3f& position, Quaternionf& rotation) override;
    void GetWorldAndInverseRigidMatrix(Matrix4x4f& world, Matrix4x4f& inverseRigid) override;
    void GetCachedWorldMatrix(Matrix4x4f& matrix) override;
    void ComputeWorldBounds(AABB& bounds) override;
    // The mesh's bounds; an all-zero box once the mesh is gone.
    void ComputeLocalBounds(AABB& bounds) override;
    // The world matrix never changes; only the bounds are refreshed.
    void UpdateVisibleInfo(VisibleNode& node, int flags) override;
    int GetLayer() override { return m_Layer; }
    int GetMaterialCount() override { return 1; }
    PPtr<Material> GetMaterial(int) override { return m_Material; }

    // The mesh while it lives; null after it was destroyed.
    Mesh* GetMesh() const;
    int GetSubMeshIndex() const { return m_SubMeshIndex; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    const Matrix4x4f& GetMatrix() const { return m_VisibleNode.worldMatrix; }

private:
    VisibleNode m_VisibleNode;
    // Kept by instance ID: the mesh may be destroyed while the renderer waits
    // in a queue.
    int m_MeshInstanceID;
    PPtr<Material> m_Material;
    int m_Layer;
    int m_SubMeshIndex;
    bool m_HasPropertyBlock;
    MaterialPropertyBlock m_PropertyBlock;
    // The material's own values of the properties the block sets, while the
    // block is applied.
    bool m_HasDisplaced;
    MaterialPropertyBlock m_Displaced;
};

// Queues the renderer for the camera, or for every camera (the scene's
// queue) when camera is null. Without a scene a renderer for every camera is
// deleted at once: nothing would ever draw or free it.
void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera);
// Deletes the queue's renderers from the first index on and shortens it.
void ClearIntermediateRenderers(IntermediateRenderers& queue, size_t firstIndex = 0);
// One-frame renderers alive (pool blocks handed out).
int GetIntermediateRendererCountForTests();

} // namespace Mirel
