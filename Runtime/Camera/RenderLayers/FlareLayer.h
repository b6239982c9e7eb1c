#pragma once

// The camera component that makes its camera draw lens flares: while it is
// enabled and its game object active, the camera has a row in the flare
// manager's fade table and draws the flares after its scene.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace Mirel
{

class FlareLayer : public Behaviour
{
    MIREL_DECLARE_OBJECT(FlareLayer, Behaviour, kFlareLayerClassID)
    MIREL_DECLARE_TRANSFER()

    FlareLayer(BaseAllocator* allocator, ObjectCreationMode mode)
        : Behaviour(allocator, mode)
    {
    }

    // The camera of the game object enters the fade table, every flare
    // hidden, and leaves it again.
    void AddToManager() override;
    void RemoveFromManager() override;
};

} // namespace Mirel
