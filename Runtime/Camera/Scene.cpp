/*
 * Tracks the level's renderers as linked nodes and finds which of them a camera sees. AddRenderer
 * puts a node on the dynamic list; once LoadPVS has decoded a set, the next CullScene moves the
 * nodes it names to the static list, which a view cell can then look up by index. CullScene hands
 * what passes to the culler, BeginFrame takes the visible nodes from renderers that went unseen,
 * and EndFrame deletes the one-frame renderers. Handlers told of visibility may change the lists,
 * which shapes how the loops walk them.
 */
#include "Runtime/Camera/Scene.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Filters/VisibleNode.h"
#include "Runtime/Math/Intersection.h"

namespace Mirel
{

namespace
{

// The range is tested before the shift because shifting a 32-bit value by a negative count or by
// 32 and more is undefined. Layer 5 tests bit 0x20; a layer outside 0 to 31 is in no mask.
bool LayerInMask(int layer, uint32_t mask)
{
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// Releases the visible nodes of the list's renderers that the test picks.
// The list is moved aside and every node put back before its renderer hears
// anything, so that a renderer that leaves the scene from its handler leaves
// the list cleanly.
template <class Test>
void ReleaseVisibleNodesOf(SceneNodeList& list, Test test)
{
    SceneNodeList local;
    SceneNodeList::SwapLists(local, list);
    while (!local.empty())
    {
        SceneNode& node = *local.front().GetData();
        // Moving the node back shortens local by one each turn, which ends the loop, and appending
        // in turn keeps the order.
        list.PushBack(node.listNode);
        if (node.visibleNode && test(*node.visibleNode))
            ReleaseVisibleNode(node);
    }
}

} // namespace

Scene* GetScenePtr()
{
    return static_cast<Scene*>(GetManagerPtrFromContext(kSceneSlot));
}

Scene::Scene(BaseAllocator* allocator, ObjectCreationMode mode)
    : LevelGameManager(allocator, mode)
{
}

Scene::~Scene()
{
    EndFrame();
    // The renderers outlive the level's scene only while it is torn down:
    // their visible nodes go back to the pool without notifications.
    auto all = [](const VisibleNode&) { return true; };
    for (SceneNodeList* list : {&m_StaticNodes, &m_DynamicNodes})
        for (SceneNodeList::iterator it = list->begin(); it != list->end(); ++it)
            if (it->GetData()->visibleNode)
                it->GetData()->visibleNode->flags |= VisibleNode::kRemovedFromScene;
    ReleaseVisibleNodesOf(m_StaticNodes, all);
    ReleaseVisibleNodesOf(m_DynamicNodes, all);
    // The nodes live in their renderers, which may outlast the scene, so they are unlinked before
    // the list heads go away.
    m_StaticNodes.ClearList();
    m_DynamicNodes.ClearList();
}

template <class TransferFunction>
void Scene::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PVSData, "m_PVSData");
    transfer.Align();
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
}
MIREL_IMPLEMENT_TRANSFER(Scene)

void Scene::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    LoadPVS();
}

void Scene::LoadPVS()
{
    // Release the previous set: every static node becomes dynamic again.
    for (SceneNodeList::iterator it = m_StaticNodes.begin(); it != m_StaticNodes.end(); ++it)
        it->GetData()->pvsIndex = -1;
    // The indices are reset first, while the nodes can still be found through the static list.
    m_DynamicNodes.AppendAll(m_StaticNodes);
    m_PVSNodes.clear();
    m_PVS.Clear();
    m_NodeTableDirty = false;
    // A level without a set keeps every node dynamic and has no table to build.
    if (m_PVSData.empty())
        return;
    // The table is only marked here, because RebuildNodeTable can take only renderers that are
    // already in a list. When decoding fails, all nodes stay dynamic.
    if (m_PVS.Decode(m_PVSData.data(), m_PVSData.size()))
        m_NodeTableDirty = true;
}

void Scene::RebuildNodeTable()
{
    m_NodeTableDirty = false;
    // Entries line up with m_PVSObjectsArray, so an object number from the set indexes both.
    // Renderers that cannot be used leave a null.
    m_PVSNodes.assign(m_PVSObjectsArray.size(), nullptr);
    for (size_t i = 0; i < m_PVSObjectsArray.size(); ++i)
    {
        Renderer* renderer = m_PVSObjectsArray[i];
        if (!renderer)
            continue;
        SceneNode& node = renderer->GetSceneNode();
        // An unlinked node is not in the scene at present; linking it here would get it drawn.
        if (!node.listNode.IsInList())
            continue;
        m_StaticNodes.PushBack(node.listNode);
        node.pvsIndex = int(i);
        m_PVSNodes[i] = &node;
    }
}

// Once the table is built, a renderer added later stays dynamic, even if the set names it, until
// LoadPVS runs again.
void Scene::AddRenderer(BaseRenderer& renderer)
{
    SceneNode& node = renderer.GetSceneNode();
    renderer.ComputeWorldBounds(node.worldBounds);
    node.layer = renderer.GetLayer();
    node.visibleNode = nullptr;
    m_DynamicNodes.PushBack(node.listNode);
}

void Scene::RemoveNode(SceneNode& node)
{
    if (node.visibleNode)
    {
        // The flag has to be set before the release, since it is what holds back the invisible
        // notification.
        node.visibleNode->flags |= VisibleNode::kRemovedFromScene;
        ReleaseVisibleNode(node);
    }
    node.listNode.RemoveFromList();
    node.pvsIndex = -1;
}

void Scene::RemoveRenderer(SceneNode& node)
{
    // Read first, because RemoveNode resets the index to -1. Clearing the table entry then keeps
    // CullScene from following a pointer to a renderer that has left.
    const int index = node.pvsIndex;
    RemoveNode(node);
    if (index >= 0 && size_t(index) < m_PVSNodes.size())
        m_PVSNodes[size_t(index)] = nullptr;
}

void Scene::RecalculateNodeBounds(SceneNode& node)
{
    node.renderer->ComputeWorldBounds(node.worldBounds);
    if (node.visibleNode)
        node.visibleNode->flags |= VisibleNode::kDirtyMask;
}

void Scene::UpdateNodeLayer(SceneNode& node)
{
    // Culling reads this copy, not the renderer, so a layer change has no effect until it is made
    // here.
    node.layer = node.renderer->GetLayer();
}

// The tests run from cheap to costly: layer bit, frustum planes, then the box against the view
// cell. A viewCell of -1 leaves out the last.
void Scene::CullNode(SceneNode& node, const Plane planes[6], Culler& culler, uint32_t cullingMask, bool fromSceneList,
                     int viewCell, int frame)
{
    if (!LayerInMask(node.layer, cullingMask))
        return;
    if (!IntersectAABBFrustum(node.worldBounds, planes))
        return;
    if (viewCell != -1 && !m_PVS.IsBoxVisible(viewCell, node.worldBounds.GetMin(), node.worldBounds.GetMax()))
        return;
    Culler::VisibilityCallback(culler, node, fromSceneList, frame);
}

void Scene::CullScene(const Vector3f& cameraPosition, const Plane planes[6], Culler& culler, uint32_t cullingMask,
                      const IntermediateRenderers* cameraIntermediateRenderers, bool usePVS, int frame)
{
    // Done before either list is walked, because rebuilding moves nodes from one to the other.
    if (m_NodeTableDirty)
        RebuildNodeTable();
    // With -1 the visible set plays no part and the whole static list is tested against mask and
    // frustum.
    const int viewCell = usePVS ? m_PVS.FindViewCell(cameraPosition) : -1;

    // Static renderers: from a view cell only those the set names.
    if (viewCell == -1)
    {
        for (SceneNodeList::iterator it = m_StaticNodes.begin(); it != m_StaticNodes.end();)
        {
            SceneNode& node = *it->GetData();
            // Advanced before the callback, which may unlink the current node.
            ++it;
            CullNode(node, planes, culler, cullingMask, true, -1, frame);
        }
    }
    else
    {
        m_PVS.GetVisible(viewCell, m_VisibleObjects);
        for (int object : m_VisibleObjects)
        {
            // A callback may remove renderers: the table is read afresh each time.
            if (object < 0 || size_t(object) >= m_PVSNodes.size() || !m_PVSNodes[size_t(object)])
                continue;
            SceneNode& node = *m_PVSNodes[size_t(object)];
            // The set has already ruled on these objects, so the box test against the cell that
            // CullNode makes is not repeated.
            if (LayerInMask(node.layer, cullingMask) && IntersectAABBFrustum(node.worldBounds, planes))
                Culler::VisibilityCallback(culler, node, true, frame);
        }
    }
    for (SceneNodeList::iterator it = m_DynamicNodes.begin(); it != m_DynamicNodes.end();)
    {
        SceneNode& node = *it->GetData();
        ++it;
        // Dynamic nodes have no number in the set, so their boxes are tested against the cell
        // instead.
        CullNode(node, planes, culler, cullingMask, true, viewCell, frame);
    }
    // An owner told may add, remove or destroy records: each record goes
    // back to the list before its owner is told, and one removed meanwhile
    // has left the walk.
    List<BoxCullingRecord> boxes;
    boxes.AppendAll(m_BoxCulled);
    while (!boxes.empty())
    {
        BoxCullingRecord& record = *boxes.front().GetData();
        m_BoxCulled.PushBack(record.node);
        if (!LayerInMask(record.owner->GetCullingLayer(), cullingMask) ||
            !IntersectAABBFrustum(record.owner->GetWorldCullingAABB(), planes))
            continue;
        // Written before the owner is told, since its handler may destroy the record.
        record.seen = true;
        record.owner->SetBoundsVisible(true);
    }
    // One-frame renderers bring their own visible nodes.
    for (size_t i = 0; i < m_IntermediateRenderers.size(); ++i)
        CullNode(m_IntermediateRenderers[i]->GetSceneNode(), planes, culler, cullingMask, false, viewCell, frame);
    if (cameraIntermediateRenderers)
        for (size_t i = 0; i < cameraIntermediateRenderers->size(); ++i)
            CullNode((*cameraIntermediateRenderers)[i]->GetSceneNode(), planes, culler, cullingMask, false, viewCell,
                     frame);
}

void Scene::BeginFrame(int frame)
{
    // Visible nodes keep only 16 bits of the frame count, so the count is cut the same way before
    // comparing: 70000 becomes 4464 on both sides.
    const int16_t ended = int16_t(frame);
    auto unseen = [ended](const VisibleNode& visible) { return visible.lastVisibleFrame != ended; };
    ReleaseVisibleNodesOf(m_StaticNodes, unseen);
    ReleaseVisibleNodesOf(m_DynamicNodes, unseen);

    List<BoxCullingRecord> boxes;
    boxes.AppendAll(m_BoxCulled);
    while (!boxes.empty())
    {
        BoxCullingRecord& record = *boxes.front().GetData();
        m_BoxCulled.PushBack(record.node);
        // Copied and cleared first because the handler may destroy the record. An owner that stays
        // unseen is told false at every frame start, so handlers must accept repeats.
        const bool seen = record.seen;
        record.seen = false;
        if (!seen)
            record.owner->SetBoundsVisible(false);
    }
}

void Scene::AddBoxCulled(BoxCullingRecord& record)
{
    // A box that no camera sees before the next BeginFrame is reported invisible there.
    record.seen = false;
    m_BoxCulled.PushBack(record.node);
}

void Scene::EndFrame()
{
    IntermediateRenderers renderers;
    // The list is swapped out before deleting, so a renderer queued by a destructor lands in the
    // emptied member and not in the vector being walked.
    renderers.swap(m_IntermediateRenderers);
    for (BaseRenderer* renderer : renderers)
        delete renderer;
}

void Scene::ReleaseAllVisibleNodes()
{
    auto all = [](const VisibleNode&) { return true; };
    ReleaseVisibleNodesOf(m_StaticNodes, all);
    ReleaseVisibleNodesOf(m_DynamicNodes, all);
}

} // namespace Mirel
