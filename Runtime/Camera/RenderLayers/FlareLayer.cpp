/*
 * Enters the camera on the same game object into the flare manager and takes it out again; without
 * a camera, both do nothing.
 */
#include "Runtime/Camera/RenderLayers/FlareLayer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/FlareManager.h"

namespace Mirel
{

template <class TransferFunction>
void FlareLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
MIREL_IMPLEMENT_TRANSFER(FlareLayer)

void FlareLayer::AddToManager()
{
    if (Camera* camera = QueryComponent<Camera>())
        GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    // Uses a manager only if there is one, as removal may come after it is gone.
    FlareManager* manager = GetFlareManagerIfExists();
    Camera* camera = QueryComponent<Camera>();
    if (manager && camera)
        manager->RemoveCamera(*camera);
}

} // namespace Mirel
