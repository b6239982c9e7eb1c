/*
 * Keeps a renderer's place in the scene in step with its enabled flag, activity, transform and
 * layer, and fills its visible node with the matrix, scale and bounds. Leaving the scene happens
 * at once, but joining waits in the pending list shared through gRenderingState until
 * UpdateAllDirtyRenderers drains it through ApplyPendingSceneUpdate. Transform and layer messages
 * try to refresh the scene directly and leave a flag behind when that doesn't work. Material slots
 * and subset indices are kept at the same length, except that an empty index list stands for slot
 * i using index i.
 */
#include "Runtime/Filters/Renderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/Filters/VisibleNode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/Player.h"

#include <algorithm>

namespace Mirel
{

namespace
{

List<Renderer>& GetPendingRenderers()
{
    return gRenderingState->pendingRenderers;
}

constexpr uint32_t kSupportsWillRenderObject = 16;

// The cast relies on InitializeClass registering this handler under Renderer's own class ID.
void OnTransformChangedHandler(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->OnTransformChanged();
}

void OnLayersChangedHandler(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->OnLayersChanged();
}

} // namespace

void Renderer::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, kOnTransformChanged, OnTransformChangedHandler, 0);
    GameObject::RegisterMessageHandler(kClassID, kOnLayersChanged, OnLayersChangedHandler, 0);
}

Renderer::Renderer(int rendererType, BaseAllocator* allocator, ObjectCreationMode mode)
    : Component(allocator, mode)
    , BaseRenderer(rendererType)
    , m_PendingNode(this)
    , m_BoundsChangePending(false)
    , m_LayerChangePending(false)
    , m_Enabled(true)
{
}

Renderer::~Renderer()
{
    if (m_CullingOwner)
        m_CullingOwner->RemoveCullingRenderer(*this);
    // The list node points back to this renderer, so it has to be unlinked before the memory goes;
    // a later drain would otherwise call into a destroyed object.
    m_PendingNode.RemoveFromList();
    // The scene keeps no pointer to a renderer that has left it; a visible
    // renderer's node goes back to the pool without notifications.
    LeaveScene();
}

template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 1);
    transfer.Align();
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 1);
    transfer.Transfer(m_Materials, "m_Materials", 2);
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
}
MIREL_IMPLEMENT_TRANSFER(Renderer)

void Renderer::AwakeObject(int mode)
{
    Component::AwakeObject(mode);
    if ((mode & 1) == 0)
        RefreshSceneMembership();
    // This asks for IsActive, not ShouldBeInScene: an active but disabled renderer is queued too,
    // and the drain then merely makes sure it is out of the scene. An inactive one is taken off
    // the list.
    SetPending(IsActive());
}

void Renderer::CheckConsistency()
{
    Component::CheckConsistency();
    // The materials and the subset indices are transferred as separate lists and can arrive with
    // different lengths.
    SyncSubsetIndices();
}

void Renderer::ResetFromContext()
{
    Component::ResetFromContext();
    SetMaterialCount(1);
}

void Renderer::SupportedMessagesDidChange(uint32_t supported)
{
    // Without a visible node there is nothing to update here; UpdateVisibleInfo reads the same bit
    // when it fills a node.
    if (m_SceneNode.visibleNode)
        m_SceneNode.visibleNode->willRenderObject = (supported & kSupportsWillRenderObject) ? 1 : 0;
}

void Renderer::Deactivate(int mode)
{
    Component::Deactivate(mode);
    RemoveFromScene();
    SetPending(false);
}

bool Renderer::ShouldBeInScene() const
{
    return m_Enabled && IsActive();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    RefreshSceneMembership();
}

void Renderer::RefreshSceneMembership()
{
    const bool should = ShouldBeInScene();
    // A renderer enabled and disabled again before the drain ends here, still in the pending list.
    // That does no harm, as the drain checks ShouldBeInScene again before joining.
    if (should == IsInScene())
        return;
    if (should)
    {
        SetPending(true);
        return;
    }
    RemoveFromScene();
    SetPending(false);
}

void Renderer::SetPending(bool add)
{
    if (!add)
    {
        m_PendingNode.RemoveFromList();
        return;
    }
    // A renderer already waiting keeps its place, so it is in one list at most once. This also
    // holds for one waiting in the local list of a running drain: it is served by that drain.
    if (m_PendingNode.IsInList())
        return;
    List<Renderer>& pending = GetPendingRenderers();
    // New entries go before the front, so the renderer queued last is updated first.
    ListNode<Renderer>::InsertBefore(pending.front(), m_PendingNode);
}

void Renderer::UpdateAllDirtyRenderers()
{
    // The members are taken aside first: renderers made pending meanwhile
    // join the emptied list and wait for the next drain, and a renderer
    // destroyed by another's update simply leaves the local list.
    List<Renderer> local;
    List<Renderer>::SwapLists(local, GetPendingRenderers());
    while (!local.empty())
    {
        ListNode<Renderer>& node = local.front();
        // Unlinked before its update, so that the update may queue the same renderer again for the
        // next drain, or destroy it.
        node.RemoveFromList();
        node.GetData()->ApplyPendingSceneUpdate();
    }
}

void Renderer::ApplyPendingSceneUpdate()
{
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
    }
    else if (!IsInScene())
    {
        JoinScene();
    }
    else
    {
        if (m_BoundsChangePending)
            RefreshSceneBounds();
        if (m_LayerChangePending)
            RefreshSceneLayer();
    }
    // Both flags are cleared whichever branch ran, so a change noted while the renderer was out of
    // the scene is not applied again after it joins.
    m_BoundsChangePending = false;
    m_LayerChangePending = false;
}

void Renderer::OnTransformChanged()
{
    // Outside the scene there are no bounds to refresh, so the change is only noted. The flag does
    // not queue the renderer by itself; it is read when ApplyPendingSceneUpdate runs.
    if (!ShouldBeInScene())
        m_BoundsChangePending = true;
    else
        UpdateBoundsNowOrLater();
}

void Renderer::OnLayersChanged()
{
    if (!ShouldBeInScene())
        m_LayerChangePending = true;
    else
        UpdateLayerNowOrLater();
}

void Renderer::UpdateBoundsNowOrLater()
{
    // The flag stays set unless the renderer is in the scene and the refresh reports success. The
    // && also keeps RefreshSceneBounds from being called on a renderer outside the scene.
    m_BoundsChangePending = !(IsInScene() && RefreshSceneBounds());
}

void Renderer::UpdateLayerNowOrLater()
{
    m_LayerChangePending = !(IsInScene() && RefreshSceneLayer());
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || size_t(count) == m_Materials.size())
        return;
    m_Materials.resize(size_t(count));
    SyncSubsetIndices();
}

Material* Renderer::GetMaterialInstanced(int slot, bool allowWithoutPlay)
{
    Material* material = slot < GetMaterialCount() ? static_cast<Material*>(GetMaterial(slot)) : nullptr;
    Material* instance = Material::GetInstantiatedMaterial(material, this, allowWithoutPlay);
    if (instance == material)
        return instance;
    // Only grows the list: slot 2 on a renderer with one material gives 3 slots, while slot 0 of 3
    // leaves 3. It must come before SetMaterial, which needs the slot to exist.
    SetMaterialCount(std::max(slot + 1, GetMaterialCount()));
    SetMaterial(PPtr<Material>(instance), slot);
    return instance;
}

void Renderer::SetSubsetIndex(int slot, int subMesh)
{
    // An empty list is first written out as 0, 1, 2 and so on, so the other slots keep their
    // meaning: with 3 materials, slot 1 set to 5 gives {0, 5, 2}. The slot must be below the
    // material count, as it isn't checked. A filled list also changes which transform
    // GetRenderingTransform picks.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    m_SubsetIndices[size_t(slot)] = uint32_t(subMesh);
}

void Renderer::SyncSubsetIndices()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t oldSize = m_SubsetIndices.size();
    // Keeps the indices of the slots that remain and gives new slots their own number. {0, 5, 2}
    // becomes {0, 5, 2, 3} for 4 materials and {0, 5} for 2; with no materials the list is empty
    // again.
    std::vector<uint32_t> resized(m_SubsetIndices.begin(),
                                  m_SubsetIndices.begin() + std::min(oldSize, m_Materials.size()));
    for (size_t i = resized.size(); i < m_Materials.size(); ++i)
        resized.push_back(uint32_t(i));
    resized.shrink_to_fit();
    m_SubsetIndices.swap(resized);
}

Transform* Renderer::GetRenderingTransform()
{
    // Without explicit subset indices the renderer uses its own transform. With them the static
    // batch root comes first, and the default transform serves when no root is set.
    if (m_SubsetIndices.empty())
        return QueryComponent<Transform>();
    if (Transform* root = m_StaticBatchRoot)
        return root;
    return GetDefaultTransform();
}

void Renderer::GetWorldPositionRotation(Vector3f& position, Quaternionf& rotation)
{
    Transform* transform = GetRenderingTransform();
    if (!transform)
    {
        position = Vector3f(0.0f, 0.0f, 0.0f);
        rotation = Quaternionf::identity();
        return;
    }
    transform->GetPositionAndRotation(position, rotation);
}

void Renderer::GetWorldAndInverseRigidMatrix(Matrix4x4f& world, Matrix4x4f& inverseRigid)
{
    // The world matrix comes from the visible node and is identity without one, while position and
    // rotation are read from the transform now. The second matrix leaves scale out, so for a
    // scaled object it is not the inverse of the first.
    GetCachedWorldMatrix(world);
    Vector3f position;
    Quaternionf rotation;
    GetWorldPositionRotation(position, rotation);
    inverseRigid.SetTRInverse(position, rotation);
}

void Renderer::GetCachedWorldMatrix(Matrix4x4f& matrix)
{
    if (m_SceneNode.visibleNode)
        matrix = m_SceneNode.visibleNode->worldMatrix;
    else
        matrix.SetIdentity();
}

void Renderer::ComputeWorldBounds(AABB& bounds)
{
    AABB local;
    ComputeLocalBounds(local);
    Transform* transform = GetRenderingTransform();
    if (!transform)
    {
        bounds = local;
        return;
    }
    Matrix4x4f matrix;
    transform->CalculateTransformMatrix(matrix);
    bounds = TransformAABB(local, matrix);
}

void Renderer::UpdateVisibleInfo(VisibleNode& node, int flags)
{
    GameObject* gameObject = GetGameObjectPtr();
    node.willRenderObject = gameObject && (gameObject->GetSupportedMessages() & kSupportsWillRenderObject) ? 1 : 0;
    Transform* transform = GetRenderingTransform();
    if (!transform)
        return;
    if (flags & VisibleNode::kTransformDirty)
    {
        float scale = 1.0f;
        const int bits = transform->CalculateMatrixWithUniformScale(node.worldMatrix, scale);
        // A scale of 2 gives 0.5; a scale of 0 gives 1 rather than a division by zero.
        node.invScale = scale != 0.0f ? 1.0f / scale : 1.0f;
        node.transformType = uint16_t(bits);
    }
    if (flags & VisibleNode::kBoundsDirty)
    {
        ComputeLocalBounds(node.bounds);
        Matrix4x4f scaleDelta;
        // The node's box stays in local space, and only non-uniform scale changes it, through the
        // scale delta. The matrix above is asked for with uniform scale, so the rest has to go
        // into the box.
        if (transform->CalculateTransformMatrixScaleDelta(scaleDelta) & Transform::kNonUniformScaleTransform)
            node.bounds = TransformAABB(node.bounds, scaleDelta);
    }
}

void Renderer::NotifyBecameVisible()
{
    MessageData data;
    SendMessageAny(kOnBecameVisible, data);
    // One visible renderer is enough to settle the owner's state, so true is passed directly. When
    // one becomes invisible others may still be seen, so the owner is asked to update instead. The
    // owner is read after the message, as a receiver may have changed it.
    if (m_CullingOwner)
        m_CullingOwner->SetRenderersVisible(true);
}

void Renderer::NotifyBecameInvisible()
{
    MessageData data;
    SendMessageAny(kOnBecameInvisible, data);
    if (m_CullingOwner)
        m_CullingOwner->UpdateRenderersVisible();
}

bool Renderer::GetLocalAABB(AABB& bounds)
{
    ComputeLocalBounds(bounds);
    return true;
}

int Renderer::GetLayer()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? int(gameObject->GetLayer()) : 0;
}

void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrix(matrix);
    int normalization = kNormalizationDisabled;
    // Non-uniform scale is tested first, so it wins when both bits are set: it bends normals as
    // well as stretching them, and a single scale factor can't correct that.
    if (transformType & Transform::kNonUniformScaleTransform)
        normalization = kNormalizationFull;
    else if (transformType & Transform::kUniformScaleTransform)
        normalization = kNormalizationScale;
    // An odd number of negative scale axes mirrors the mesh and reverses its triangles' winding,
    // so the backface side has to flip with it.
    device.SetNormalizationBackface(normalization, (transformType & Transform::kOddNegativeScaleTransform) != 0);
}

} // namespace Mirel
