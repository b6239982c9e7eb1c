#pragma once

// Screen-space GUI elements: flat items (texts, textures) drawn in a
// camera's pixel space by the camera's GUI layer. Elements announce joining
// and leaving to one process-wide queue; the next layer that draws applies it.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace Mirel
{

class Camera;
class GUIElementBatch;

class GUIElement : public Behaviour
{
    MIREL_DECLARE_ABSTRACT_OBJECT(GUIElement, Behaviour, kGUIElementClassID)
    MIREL_DECLARE_TRANSFER()

    GUIElement(BaseAllocator* allocator, ObjectCreationMode mode)
        : Behaviour(allocator, mode)
    {
        m_Enabled = true;
    }

    void AddToManager() override;
    void RemoveFromManager() override;

    // Draws the element for a camera whose pixel rectangle is cameraRect.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in pixels for that camera rectangle.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
    // Adds what RenderGUIElement would draw for the batch's camera to the
    // batch (nothing, when it would draw nothing) and returns true; false
    // when the element must draw alone (after what the batch holds).
    virtual bool AddToBatch(GUIElementBatch&) { return false; }

    // Half-open: the left and bottom edges are inside, the right and top
    // edges are not.
    bool HitTest(const Vector2f& screenPoint, const Rectf& cameraRect);
};

} // namespace Mirel
