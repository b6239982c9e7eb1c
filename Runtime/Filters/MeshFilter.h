#pragma once

// Holds the reference to a game object's mesh and hands it to the game
// object's mesh renderer.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace Mirel
{

class Mesh;

class MeshFilter : public Component
{
    MIREL_DECLARE_OBJECT(MeshFilter, Component, kMeshFilterClassID)
    MIREL_DECLARE_TRANSFER()

    MeshFilter(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
    {
    }

    // Hands the mesh over whenever a component joins the game object.
    static void InitializeClass();

    void AwakeObject(int mode) override;
    // The mesh's bounds; false without a mesh.
    bool GetLocalAABB(AABB& bounds) override;

    PPtr<Mesh> GetSharedMeshReference() const { return m_Mesh; }
    // Stores the mesh and hands it to the mesh renderer, even when unchanged.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // Hands the mesh to the mesh renderer when that holds another one.
    void AssignMeshToRenderer();

private:
    PPtr<Mesh> m_Mesh;
};

} // namespace Mirel
