#pragma once

// Draws the mesh that the game object's mesh filter hands over: one sub-mesh
// per material slot, through a private scaled copy of the mesh while the
// object is scaled non-uniformly. It listens to the mesh's change messages
// through the mesh's user list.

#include "Runtime/Filters/BatchInstance.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <memory>

namespace Mirel
{

class Mesh;

class MeshRenderer : public Renderer
{
    MIREL_DECLARE_OBJECT(MeshRenderer, Renderer, kMeshRendererClassID)

    MeshRenderer(BaseAllocator* allocator, ObjectCreationMode mode);
    // Destroys the scaled copy and leaves the mesh's user list.
    ~MeshRenderer() override;

    // Registers the mesh and transform message handlers.
    static void InitializeClass();

    void AwakeObject(int mode) override;

    // --- BaseRenderer ---
    void DrawSubset(int subsetIndex, const ChannelAssigns& channels) override;
    void ComputeLocalBounds(AABB& bounds) override;
    int GetStaticBatchIndex() override;

    // Draws what the batch renderer gathered for one pass: runs of one static
    // batch as one index list, runs of small meshes through one dynamic
    // vertex buffer chunk, and everything else one by one.
    static void DrawInstanceBatch(const BatchInstance* instances, int count, const ChannelAssigns& channels);

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMeshReference() const { return m_Mesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // Resolves the reference and joins the new mesh's user list.
    void UpdateCachedMesh();
    // The cached mesh, or the scaled copy under non-uniform scale (made or
    // refreshed here when the scale or the mesh changed).
    Mesh* GetMeshForRendering();
    // The scaled copy, when there is one.
    Mesh* GetScaledMeshForTests() const { return m_ScaledMesh ? m_ScaledMesh->mesh : nullptr; }

    void OnTransformChanged(int changeMask);
    void OnMeshDeleted() { m_CachedMesh = nullptr; }
    void OnMeshModified()
    {
        m_MeshChanged = true;
        m_ScaledMeshDirty = true;
    }

private:
    struct ScaledMesh
    {
        Matrix4x4f matrix;
        Mesh* mesh = nullptr;
    };
    void DestroyScaledMesh();

    ListNode<Object> m_MeshNode;
    Mesh* m_CachedMesh;
    PPtr<Mesh> m_Mesh;
    std::unique_ptr<ScaledMesh> m_ScaledMesh;
    bool m_ScaledMeshDirty;
    bool m_MeshChanged;
};

} // namespace Mirel
