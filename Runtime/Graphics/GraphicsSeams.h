#pragma once

// What the layers above the graphics install into it (each setter notes its
// seam in the SeamRegistry): wiring made once by the player, not run state,
// so no test's reset of a layer clears it.

#include "Runtime/Graphics/GraphicsPhysicsQueries.h"

namespace Mirel
{

class Material;
class Object;

struct GraphicsSeams
{
    // The ray tests of flares and particle colliders (SetGraphicsPhysicsQueries).
    GraphicsPhysicsQueries physicsQueries;
    // Sends OnRenderObject to a behaviour (RenderManager::SetRenderObjectCallback).
    void (*renderObjectCallback)(Object& behaviour) = nullptr;
    // A built-in material by file name (SetBuiltinMaterialLookup).
    Material* (*builtinMaterialLookup)(const char* name) = nullptr;
};

extern GraphicsSeams gGraphicsSeams;

} // namespace Mirel
