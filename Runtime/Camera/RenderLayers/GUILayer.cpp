/*
 * Keeps the set of live GUI elements and draws those that a layer's camera can see.
 * QueueElementChange only records joins and leaves in the rendering state; CollectElements applies
 * them, resolves the IDs and sorts by depth. RenderGUILayer then walks that list, offers each
 * visible element to a batch and lets it draw itself when it declines.
 */
#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUIElementBatch.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/Graphics/Transform/Transform.h"

#include <algorithm>
#include <set>

namespace Mirel
{

namespace
{

std::vector<GUIElementChange>& PendingChanges()
{
    return gRenderingState->guiElementChanges;
}

std::set<int>& LiveElements()
{
    return gRenderingState->liveGUIElements;
}

// Replays the queue in order, so the last change to an ID wins: an add followed by a remove leaves
// it out. A repeated add, or the removal of an absent ID, changes nothing.
void ApplyPendingChanges()
{
    std::set<int>& live = LiveElements();
    for (const GUIElementChange& change : PendingChanges())
    {
        if (change.added)
            live.insert(change.instanceID);
        else
            live.erase(change.instanceID);
    }
    PendingChanges().clear();
}

float LocalZ(GUIElement* element)
{
    Transform* transform = element->QueryComponent<Transform>();
    return transform ? transform->GetLocalPosition().z : 0.0f;
}

} // namespace

void GUILayer::QueueElementChange(bool added, int instanceID)
{
    PendingChanges().push_back({added, instanceID});
}

void GUILayer::CollectElements(std::vector<GUIElement*>& out)
{
    ApplyPendingChanges();
    out.clear();
    for (int instanceID : LiveElements())
    {
        // An ID that does not resolve to an element is passed over but stays in the set.
        if (GUIElement* element = PPtr<GUIElement>(instanceID))
            out.push_back(element);
    }
    // Stable, so that equal depths keep the instance-ID order whatever
    // the count.
    std::stable_sort(out.begin(), out.end(), [](GUIElement* a, GUIElement* b) { return LocalZ(a) < LocalZ(b); });
}

void GUILayer::RenderGUILayer()
{
    std::vector<GUIElement*> elements;
    CollectElements(elements);
    if (elements.empty())
        return;
    Camera* camera = QueryComponent<Camera>();
    if (!camera)
        return;
    const uint32_t cullingMask = camera->GetCullingMask();
    const Rectf cameraRect = camera->GetScreenViewportRect();
    // Neighbours in the drawing order that draw alike share one draw; an
    // element that cannot join draws alone after what came before it.
    GUIElementBatch batch(cameraRect);
    for (GUIElement* element : elements)
    {
        GameObject* gameObject = element->GetGameObjectPtr();
        if (!gameObject || !(gameObject->GetLayerMask() & cullingMask))
            continue;
        if (!element->AddToBatch(batch))
        {
            // Held geometry comes earlier in the drawing order, so it must be drawn before this
            // element goes on top.
            batch.Flush();
            element->RenderGUIElement(cameraRect);
        }
    }
    batch.Flush();
}

template <class TransferFunction>
void GUILayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
MIREL_IMPLEMENT_TRANSFER(GUILayer)

} // namespace Mirel
