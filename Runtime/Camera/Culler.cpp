/*
 * Collects the visible nodes one camera sees and tells the renderers concerned before they are
 * drawn. Cull hands itself to the scene, which reports back through VisibilityCallback; that
 * refreshes the node, appends it to the caller's list and queues instance IDs for the messages
 * Cull sends once the scene is done. Visible nodes outlast a single cull: UpdateVisibleNode
 * creates or refreshes them and ReleaseVisibleNode gives them back to the pool. The set of cullers
 * and the rendering counter live in gRenderingState, which must exist for as long as a culler
 * does.
 */
#include "Runtime/Camera/Culler.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/Filters/VisibleNode.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <new>
#include <set>

namespace Mirel
{

namespace
{

std::set<Culler*>& GetCullers()
{
    return gRenderingState->cullers;
}

// The pool and its count follow the scene nodes' visible nodes, which may
// outlive a test's reset of the rendering: they stay out of its record.
int gVisibleNodesInUse = 0;

// Visible nodes are pooled and reused across frames.
MemoryPool& GetVisibleNodePool()
{
    static MemoryPool pool(sizeof(VisibleNode), 65536);
    return pool;
}

const char kFlushWhileRendering[] =
    "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?";

void ReportCullerError(const char* message, int line)
{
    ReportLogMessage(message, 0, "Runtime/Camera/Culler", line, kLogModeError, 0, 0);
}

} // namespace

Culler::Culler()
    : m_Output(nullptr)
    , m_WillRenderList(nullptr)
    , m_Busy(false)
{
    GetCullers().insert(this);
}

Culler::~Culler()
{
    Flush();
    GetCullers().erase(this);
}

void Culler::Flush()
{
    if (!m_Output)
        return;
    // The report doesn't stop the flush: the list is emptied either way. m_Output is null until
    // the first Cull.
    if (gRenderingState->renderingActive != 0 && !m_Output->empty())
        ReportCullerError(kFlushWhileRendering, 173);
    m_Output->clear();
}

void Culler::Cull(const Vector3f& cameraPosition, const Matrix4x4f& worldToClip, uint32_t cullingMask,
                  const IntermediateRenderers* intermediateRenderers, VisibleNodes& visibleList, bool usePVS, int frame)
{
    // Raised before the busy check, so the early return has to lower it again as well.
    SetRenderingActive(true);
    if (m_Busy)
    {
        ReportCullerError("Recursive culling with the same camera is not possible", 187);
        SetRenderingActive(false);
        return;
    }
    // Stays set while the scripts run below, so a script that culls with this same culler is
    // refused instead of clearing the ID list being walked.
    m_Busy = true;
    // The pointer is kept after Cull returns and Flush clears through it, so the caller's list
    // must outlive this culler or its next Cull. The list isn't emptied here; new nodes are
    // appended to what it holds.
    m_Output = &visibleList;
    m_WillRenderStorage.clear();
    m_WillRenderList = &m_WillRenderStorage;

    // With an empty mask the scene isn't asked at all, and no messages go out.
    if (cullingMask != 0)
    {
        Plane planes[6];
        ExtractProjectionPlanes(worldToClip, planes);
        if (Scene* scene = GetScenePtr())
            scene->CullScene(cameraPosition, planes, *this, cullingMask, intermediateRenderers, usePVS, frame);
    }

    // The scripts may destroy renderers: each is looked up again before its call.
    for (size_t i = 0; i < m_WillRenderStorage.size(); ++i)
    {
        Component* component = ObjectCast<Component>(Object::LookupInstanceID(m_WillRenderStorage[i]));
        if (component)
        {
            MessageData data;
            component->SendMessageAny(kOnWillRenderObject, data);
        }
    }

    m_WillRenderList = nullptr;
    m_WillRenderStorage.clear();
    m_Busy = false;
    SetRenderingActive(false);
}

void Culler::VisibilityCallback(Culler& culler, SceneNode& node, bool fromSceneList, int frame)
{
    // Only nodes from the scene's own list are refreshed and queued for the message; others are
    // just appended, if they already have a visible node.
    if (fromSceneList)
    {
        UpdateVisibleNode(node, frame);
        if (!node.visibleNode)
            return;
        if (node.visibleNode->willRenderObject && culler.m_WillRenderList)
            culler.m_WillRenderList->push_back(node.renderer->GetOwnerInstanceID());
    }
    if (node.visibleNode && culler.m_Output)
        culler.m_Output->push_back(node.visibleNode);
}

void FlushAllCullers()
{
    if (gRenderingState->renderingActive != 0)
        ReportCullerError(kFlushWhileRendering, 233);
    // The lists go first, because they hold raw pointers to the visible nodes released below.
    for (Culler* culler : GetCullers())
        culler->Flush();
    if (Scene* scene = GetScenePtr())
        scene->ReleaseAllVisibleNodes();
}

void SetRenderingActive(bool active)
{
    // A counter rather than a flag, so nested culls and renders work: 1, 2, 1, 0. Nothing clamps
    // it, so each raise needs exactly one matching lower.
    gRenderingState->renderingActive += active ? 1 : -1;
}

int GetRenderingActiveCount()
{
    return gRenderingState->renderingActive;
}

void UpdateVisibleNode(SceneNode& node, int frame)
{
    if (VisibleNode* visible = node.visibleNode)
    {
        // Narrowed to 16 bits, so frame 40000 is stored as -25536; whatever compares with it has
        // to narrow the same way.
        visible->lastVisibleFrame = int16_t(frame);
        if (visible->flags & VisibleNode::kDirtyMask)
        {
            node.renderer->UpdateVisibleInfo(*visible, visible->flags & VisibleNode::kDirtyMask);
            // Cleared after the update, so dirty bits raised during that call are dropped too.
            visible->flags &= uint16_t(~VisibleNode::kDirtyMask);
        }
        return;
    }
    VisibleNode* visible = new (GetVisibleNodePool().AllocateBlock()) VisibleNode();
    ++gVisibleNodesInUse;
    visible->invScale = 1.0f;
    visible->lastVisibleFrame = int16_t(frame);
    visible->node = &node;
    visible->flags = 0;
    visible->willRenderObject = 0;
    // Attached before the renderer is called, so the node already has its visible node during both
    // calls. The full dirty mask is passed directly because nothing has been computed yet, while
    // the flags stay 0.
    node.visibleNode = visible;
    node.renderer->UpdateVisibleInfo(*visible, VisibleNode::kDirtyMask);
    node.renderer->NotifyBecameVisible();
}

void ReleaseVisibleNode(SceneNode& node)
{
    VisibleNode* visible = node.visibleNode;
    if (!visible)
        return;
    // Read now, since the visible node is gone by the time the flag is needed.
    const bool removed = (visible->flags & VisibleNode::kRemovedFromScene) != 0;
    // Detached before the block is returned, so a second release does nothing and the renderer
    // finds no stale pointer when it is notified.
    node.visibleNode = nullptr;
    visible->~VisibleNode();
    GetVisibleNodePool().Deallocate(visible);
    --gVisibleNodesInUse;
    if (!removed)
        node.renderer->NotifyBecameInvisible();
}

int GetVisibleNodeCountForTests()
{
    return gVisibleNodesInUse;
}

} // namespace Mirel
