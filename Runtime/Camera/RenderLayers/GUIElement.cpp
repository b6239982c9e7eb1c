/*
 * Queues the element's joining and leaving by instance ID with the GUI layer, and tests points
 * against the rectangle the concrete element supplies.
 */
#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/Camera/RenderLayers/GUILayer.h"

namespace Mirel
{

void GUIElement::AddToManager()
{
    GUILayer::QueueElementChange(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    GUILayer::QueueElementChange(false, GetInstanceID());
}

// A rectangle of zero width or height contains no point.
bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf rect = GetScreenRect(cameraRect);
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

template <class TransferFunction>
void GUIElement::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
MIREL_IMPLEMENT_TRANSFER(GUIElement)

} // namespace Mirel
