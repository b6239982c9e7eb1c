// The animation component's culling: by its renderers' visibility or by
// the clips' bounds in a box of its own.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationImpl.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationScriptBridge.h"
#include "Runtime/Animation/CurveBinder.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <limits>
#include <string>

namespace Mirel
{

void Animation::SetVisible(bool visible)
{
    // Stored even outside play mode, where nothing is linked or updated.
    m_Visible = visible;
    if (!IsGamePlaying())
        return;
    // AddToManager is called for shown and hidden alike, so the link state is compared before and
    // after it. Only a component that this call has linked is updated here.
    const bool wasLinked = m_ManagerNode.IsInList();
    AddToManager();
    // One that becomes visible catches up in the same frame.
    if (!wasLinked && m_ManagerNode.IsInList())
        UpdateAnimation(AnimationTime());
}

// One visible renderer is enough. With an empty list the result is not visible.
void Animation::UpdateRenderersVisible()
{
    bool visible = false;
    for (Renderer* renderer : m_CullingRenderers)
        visible = visible || renderer->IsVisible();
    SetRenderersVisible(visible);
}

void Animation::RemoveCullingRenderer(Renderer& renderer)
{
    for (size_t i = 0; i < m_CullingRenderers.size(); ++i)
        if (m_CullingRenderers[i] == &renderer)
        {
            // The last entry fills the gap, so the order changes: removing B from A, B, C, D
            // leaves A, D, C. The renderer's culling owner is not touched here.
            m_CullingRenderers[i] = m_CullingRenderers.back();
            m_CullingRenderers.pop_back();
            return;
        }
}

void Animation::ClearCullingRenderers()
{
    // A renderer may have passed to another component since it was listed, and that component's
    // claim must survive.
    for (Renderer* renderer : m_CullingRenderers)
        if (renderer->GetCullingOwner() == this)
            renderer->SetCullingOwner(nullptr);
    m_CullingRenderers.clear();
}

// Claims the renderers at and below this transform. Call it with the culling type set to
// renderers: any other type at the end gives up the claims and logs the message.
void Animation::SetupRendererCulling()
{
    // Must come first. Claims left from an earlier run would look like those of another component
    // and turn culling off.
    ClearCullingRenderers();
    Transform* root = QueryComponent<Transform>();
    if (root)
    {
        std::vector<Transform*> pending(1, root);
        // Depth first, children in order.
        while (!pending.empty())
        {
            Transform* transform = pending.back();
            pending.pop_back();
            GameObject* gameObject = transform->GetGameObjectPtr();
            Renderer* renderer = gameObject ? gameObject->QueryComponent<Renderer>() : nullptr;
            if (renderer && renderer->GetCullingOwner())
            {
                // The changed type marks the conflict for the test after the loop. The walk skips
                // the children of this transform but goes on elsewhere, so more renderers may be
                // claimed before the claims are released.
                m_CullingType = kCulling_AlwaysAnimate;
                continue;
            }
            if (renderer)
            {
                m_CullingRenderers.push_back(renderer);
                renderer->SetCullingOwner(this);
            }
            // Pushed in reverse because the stack pops the last entry first: children 2, 1, 0 go
            // on, and 0 is visited next.
            for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
                if (Transform* child = transform->GetChild(i))
                    pending.push_back(child);
        }
    }
    if (m_CullingType == kCulling_BasedOnRenderers)
    {
        UpdateRenderersVisible();
        return;
    }
    // Gives back what was claimed before or after the conflict was met, so those renderers are
    // free for other components.
    ClearCullingRenderers();
    const std::string message = "Multiple visibility culling animations in the same hierarchy, animation culling for "
                                "animation component in " +
                                std::string(GetName()) + " will be turned off.";
    MIREL_LOG_REPORT(message.c_str(), kLogModeInfo, GetInstanceID());
    AddToManager();
}

void Animation::RecomputeClipBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    // Starts as an inside-out box, so the first clip's corners replace it whatever their values.
    Vector3f minimum(inf, inf, inf);
    Vector3f maximum(-inf, -inf, -inf);
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry;
        if (clip == nullptr)
            continue;
        const AABB& bounds = clip->GetBounds();
        // Taking both corners into the minimum and the maximum also copes with a negative extent.
        // Clips spanning -1 to 3 and 2 to 6 on an axis join to -1 to 6, stored as centre 2.5 and
        // extent 3.5.
        minimum = Min(minimum, Min(bounds.m_Center - bounds.m_Extent, bounds.m_Center + bounds.m_Extent));
        maximum = Max(maximum, Max(bounds.m_Center - bounds.m_Extent, bounds.m_Center + bounds.m_Extent));
    }
    // Without a single clip the infinities remain, and adding them would give NaN, so a zero box
    // is stored instead.
    if (minimum == Vector3f(inf, inf, inf) || maximum == Vector3f(-inf, -inf, -inf))
        m_ClipBounds = AABB(Vector3f::zero, Vector3f::zero);
    else
        m_ClipBounds = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

AABB Animation::GetWorldCullingAABB()
{
    // Culling types other than the two below keep this zero box, which ends up as a point at the
    // transform's position.
    AABB box(Vector3f::zero, Vector3f::zero);
    if (m_CullingType == kCulling_BasedOnClipBounds)
        box = m_ClipBounds;
    else if (m_CullingType == kCulling_BasedOnUserBounds)
        box = m_UserAABB;
    Transform* transform = QueryComponent<Transform>();
    return transform ? TransformAABB(box, transform->GetLocalToWorldMatrix()) : box;
}

int Animation::GetCullingLayer()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? int(gameObject->GetLayer()) : 0;
}

void Animation::RegisterBoxCulling()
{
    // The node can be in one list at a time, so repeated calls do nothing. Without a scene the
    // component stays unregistered and a later call can try again.
    if (m_BoxCulling.node.IsInList())
        return;
    if (Scene* scene = GetScenePtr())
        scene->AddBoxCulled(m_BoxCulling);
}

void Animation::UnregisterBoxCulling()
{
    m_BoxCulling.node.RemoveFromList();
}

} // namespace Mirel
