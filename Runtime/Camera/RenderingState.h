#pragma once

// The rendering's process-wide state, in one record: made by
// InstallRendering, destroyed by CleanupRendering, started over by tests
// through ResetLayerStateForTests("rendering").

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Utilities/LayerState.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Mirel
{

class Font;
class Material;
class RenderTexture;

// A GUI element switched on (added) or off since the GUI layers last drew.
struct GUIElementChange
{
    bool added;
    int instanceID;
};

struct RenderingState
{
    // Cullers and renderers inside a rendering pass.
    int renderingActive = 0;
    bool renderLoopActive = false;
    // A render texture is the target (screen rectangles are not flipped).
    bool renderTextureActive = false;
    // Image filters were refused once and said so.
    bool imageFiltersRefused = false;
    // The hidden materials made on first use.
    PPtr<Material> blitCopyMaterial;
    PPtr<Material> guiTextureMaterial;
    PPtr<Material> flareMaterial;
    PPtr<Material> haloMaterial;
    std::unique_ptr<FlareManager> flareManager;
    // The GUI elements the GUI layers draw, and the changes since they last
    // drew (main thread only, like every draw).
    std::vector<GUIElementChange> guiElementChanges;
    std::set<int> liveGUIElements;
    // The font of GUI texts without one.
    PPtr<Font> guiTextDefaultFont;
    // What grab passes grabbed this frame: the unnamed grab, and the named
    // ones by their name's property ID.
    PPtr<RenderTexture> unnamedGrab;
    std::vector<std::pair<int, PPtr<RenderTexture>>> namedGrabs;
    // The fog mode every shader's fog follows.
    int globalFogMode = 0;
};

extern LayerState<RenderingState> gRenderingState;

} // namespace Mirel
