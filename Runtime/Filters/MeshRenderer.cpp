#include "Runtime/Filters/MeshRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Mirel
{

namespace
{

void OnTransformChangedHandler(Object* receiver, int, MessageData& data)
{
    static_cast<MeshRenderer*>(receiver)->OnTransformChanged(data.GetInt());
}

void OnDidModifyMeshBounds(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->UpdateBoundsNowOrLater();
}

void OnDidModifyMeshDelete(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted();
}

void OnDidModifyMesh(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshModified();
}

bool MatricesWithin(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) < epsilon))
            return false;
    return true;
}

} // namespace

void MeshRenderer::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, kOnTransformChanged, OnTransformChangedHandler, kIntMessageParameter);
    GameObject::RegisterMessageHandler(kClassID, kOnDidModifyMeshBounds, OnDidModifyMeshBounds, 0);
    GameObject::RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, OnDidModifyMeshDelete, 0);
    GameObject::RegisterMessageHandler(kClassID, kOnDidModifyMesh, OnDidModifyMesh, 0);
}

MeshRenderer::MeshRenderer(BaseAllocator* allocator, ObjectCreationMode mode)
    : Renderer(kRendererMesh, allocator, mode)
    , m_MeshNode(this)
    , m_CachedMesh(nullptr)
    , m_ScaledMeshDirty(true)
    , m_MeshChanged(false)
{
}

MeshRenderer::~MeshRenderer()
{
    DestroyScaledMesh();
    m_MeshNode.RemoveFromList();
}

void MeshRenderer::AwakeObject(int mode)
{
    Renderer::AwakeObject(mode);
    UpdateCachedMesh();
}

void MeshRenderer::OnTransformChanged(int changeMask)
{
    Renderer::OnTransformChanged();
    if (changeMask & Transform::kScaleChanged)
        m_ScaledMeshDirty = true;
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh == m_CachedMesh)
        return;
    m_CachedMesh = mesh;
    m_ScaledMeshDirty = true;
    m_MeshChanged = true;
    m_MeshNode.RemoveFromList();
    if (mesh)
        mesh->AddUser(m_MeshNode);
}

void MeshRenderer::DestroyScaledMesh()
{
    if (!m_ScaledMesh)
        return;
    if (m_ScaledMesh->mesh)
        DestroySingleObject(m_ScaledMesh->mesh);
    m_ScaledMesh.reset();
}

Mesh* MeshRenderer::GetMeshForRendering()
{
    if (!m_CachedMesh)
        return nullptr;
    if (!m_ScaledMeshDirty || !m_SubsetIndices.empty())
        return m_ScaledMesh ? m_ScaledMesh->mesh : m_CachedMesh;

    m_ScaledMeshDirty = false;
    Transform* transform = GetRenderingTransform();
    Matrix4x4f scaleDelta;
    const int scaleKind = transform ? transform->CalculateTransformMatrixScaleDelta(scaleDelta) : 0;
    if ((scaleKind & Transform::kNonUniformScaleTransform) == 0)
    {
        DestroyScaledMesh();
        m_MeshChanged = false;
        return m_CachedMesh;
    }
    if (m_ScaledMesh && MatricesWithin(m_ScaledMesh->matrix, scaleDelta, 1.0e-5f) && !m_MeshChanged)
        return m_ScaledMesh->mesh;

    if (!m_ScaledMesh)
        m_ScaledMesh.reset(new ScaledMesh());
    if (!m_ScaledMesh->mesh)
    {
        Mesh* copy = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
        if (!copy)
        {
            m_ScaledMesh.reset();
            return m_CachedMesh;
        }
        copy->Reset();
        copy->AwakeObject(4);
        copy->SetObjectFlags(kHideAndDontSaveFlags);
        m_ScaledMesh->mesh = copy;
    }
    m_MeshChanged = false;
    m_ScaledMesh->matrix = scaleDelta;
    m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scaleDelta);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::DrawSubset(int subsetIndex, const ChannelAssigns& channels)
{
    // Sub-mesh drawing through the mesh's vertex buffer joins here with the
    // mesh upload; until then there is nothing to draw with.
    (void)subsetIndex;
    (void)channels;
}

void MeshRenderer::ComputeLocalBounds(AABB& bounds)
{
    if (!m_CachedMesh)
    {
        bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    if (m_SubsetIndices.empty())
    {
        bounds = m_CachedMesh->GetBounds();
        return;
    }
    const int subMeshCount = m_CachedMesh->GetSubMeshCount();
    if (subMeshCount == 0)
    {
        bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    auto subMeshBounds = [&](int slot) -> const AABB&
    { return m_CachedMesh->GetSubMesh(std::min(GetSubsetIndex(slot), subMeshCount - 1)).localAABB; };
    if (GetMaterialCount() <= 1)
    {
        bounds = subMeshBounds(0);
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f minimum(inf, inf, inf);
    Vector3f maximum(-inf, -inf, -inf);
    for (int slot = 0; slot < GetMaterialCount(); ++slot)
    {
        const AABB& box = subMeshBounds(slot);
        minimum = Min(minimum, box.GetMin());
        maximum = Max(maximum, box.GetMax());
    }
    bounds = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

int MeshRenderer::GetStaticBatchIndex()
{
    if (m_SubsetIndices.empty() || !m_CachedMesh)
        return 0;
    return m_CachedMesh->GetInstanceID();
}

} // namespace Mirel
