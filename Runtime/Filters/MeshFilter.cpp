/*
 * Keeps the mesh renderer of a game object pointed at the mesh referenced here. Waking up and the
 * arrival of a component both go through AssignMeshToRenderer, which compares references first, so
 * an unchanged mesh causes no second hand-over. SetSharedMesh skips that comparison and forwards
 * what it is given.
 */
#include "Runtime/Filters/MeshFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderer.h"

namespace Mirel
{

namespace
{

void OnDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

} // namespace

void MeshFilter::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, kOnDidAddComponent, OnDidAddComponent, 0);
}

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 2050);
}
MIREL_IMPLEMENT_TRANSFER(MeshFilter)

void MeshFilter::AwakeObject(int mode)
{
    Component::AwakeObject(mode);
    AssignMeshToRenderer();
}

bool MeshFilter::GetLocalAABB(AABB& bounds)
{
    Mesh* mesh = m_Mesh;
    if (!mesh)
        return false;
    bounds = mesh->GetBounds();
    return true;
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    // Without a renderer the reference is just stored; the add-component handler passes it on once
    // one joins.
    if (MeshRenderer* renderer = QueryComponent<MeshRenderer>())
        renderer->SetSharedMesh(m_Mesh);
}

void MeshFilter::AssignMeshToRenderer()
{
    MeshRenderer* renderer = QueryComponent<MeshRenderer>();
    if (renderer && renderer->GetSharedMeshReference() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
}

} // namespace Mirel
