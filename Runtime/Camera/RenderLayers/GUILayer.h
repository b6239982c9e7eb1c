#pragma once

// The camera component that draws the GUI elements over the camera's scene:
// every live element whose layer the camera's culling mask holds, the one
// with the smaller local z first.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <vector>

namespace Mirel
{

class GUIElement;

class GUILayer : public Behaviour
{
    MIREL_DECLARE_OBJECT(GUILayer, Behaviour, kGUILayerClassID)
    MIREL_DECLARE_TRANSFER()

    GUILayer(BaseAllocator* allocator, ObjectCreationMode mode)
        : Behaviour(allocator, mode)
    {
    }

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the queued element changes, then draws the elements for the
    // layer's camera.
    void RenderGUILayer();

    // An element joining (added) or leaving the set of live elements, applied
    // by the next layer that draws.
    static void QueueElementChange(bool added, int instanceID);
    // The live elements in drawing order (after applying the queue).
    static void CollectElements(std::vector<GUIElement*>& out);
};

} // namespace Mirel
