#pragma once

// What the layers above the graphics install into it (each setter notes its
// seam in the SeamRegistry): wiring made once by the player, not run state,
// so no test's reset of a layer clears it.

#include "Runtime/Graphics/GraphicsPhysicsQueries.h"

namespace Mirel
{

class Font;
class Material;
class Object;
struct Rectf;

// What the cameras and the GUI give the textures, fonts and renderers
// beneath them in the graphics layer (SetGraphicsFolderHooks).
struct GraphicsFolderHooks
{
    // The render target changed: whether a render texture is the target
    // now (the cameras' screen rectangles are then not flipped), and with
    // setScreenViewport, the screen being the target, the device's viewport
    // becomes the current camera's rectangle on it.
    void (*renderTargetChanged)(bool renderTexture, bool setScreenViewport) = nullptr;
    // A font's texture was made again: the cached text meshes, which hold
    // coordinates into the old one, go.
    void (*flushTextMeshes)() = nullptr;
    // The font of text laid out without one; null when there is none.
    Font* (*builtinFont)() = nullptr;
    // The material a GUI texture draw covering the rectangle may be held
    // with, for one draw with its neighbours; null when it is drawn at once.
    Material* (*heldGUIDrawMaterial)(const Rectf& covered, Material& material) = nullptr;
};

void SetGraphicsFolderHooks(const GraphicsFolderHooks& hooks);

struct GraphicsSeams
{
    // The ray tests of flares and particle colliders (SetGraphicsPhysicsQueries).
    GraphicsPhysicsQueries physicsQueries;
    // Sends OnRenderObject to a behaviour (RenderManager::SetRenderObjectCallback).
    void (*renderObjectCallback)(Object& behaviour) = nullptr;
    // A built-in material by file name (SetBuiltinMaterialLookup).
    Material* (*builtinMaterialLookup)(const char* name) = nullptr;
    // The calls of the lower folders up to the cameras and the GUI.
    GraphicsFolderHooks folderHooks;
};

extern GraphicsSeams gGraphicsSeams;

} // namespace Mirel
