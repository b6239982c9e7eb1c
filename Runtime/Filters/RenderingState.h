#pragma once

// The rendering's process-wide state, in one record: made by
// InstallRendering, destroyed by CleanupRendering, started over by tests
// through ResetLayerStateForTests("rendering").
// The pools of visible nodes and one-frame renderers are not part of it:
// their blocks follow scene nodes and renderers, which may outlive a test's
// reset.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Filters/GUIVertex.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Utilities/LayerState.h"
#include "Runtime/Utilities/ListNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Mirel
{

class Culler;
class FlareManager;
class Font;
class Material;
class ParticleEmitter;
class RenderTexture;
class RenderBufferManager;
class Renderer;
class Texture;
struct SkinnedRenderer;

// A GUI element switched on (added) or off since the GUI layers last drew.
struct GUIElementChange
{
    bool added;
    int instanceID;
};

// A run of held GUI vertices: its material and texture by reference (either
// may be unloaded before the flush; the run is then dropped), whether the
// texture goes in as a GUI texture (with the scale of its part of a larger
// allocation) or as it is, the rectangle its vertices cover, and the
// vertices and indices, numbered from the run's first vertex.
struct HeldGUIRun
{
    PPtr<Material> material;
    PPtr<Texture> texture;
    bool asGUITexture = false;
    // Every quad of the run lands texel for pixel: the texture is sampled
    // point by point while the run draws.
    bool pointSampled = false;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    std::vector<GUIVertex> vertices;
    std::vector<uint16_t> indices;
};

// The runs in drawing order; the first `used` are held, the rest keep their
// memory for the next frames.
struct HeldGUIRuns
{
    std::vector<HeldGUIRun> runs;
    size_t used = 0;
};

// The cameras' own parts (the flare manager, the temporary buffers' pool)
// are complete only where the record is made and destroyed.
struct RenderingState
{
    RenderingState();
    ~RenderingState();
    RenderingState(const RenderingState&) = delete;
    RenderingState& operator=(const RenderingState&) = delete;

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
    // GUI draws held for batching until the next flush.
    HeldGUIRuns heldGUIRuns;
    // Every live culler.
    std::set<Culler*> cullers;
    // Renderers whose scene update waits for the next drain.
    List<Renderer> pendingRenderers;
    // The skinned renderers, in the order they joined, and the frame's jobs
    // (they keep their capacity from frame to frame).
    List<SkinnedRenderer> skinList;
    std::vector<SkinJob> skinJobs;
    // The particle emitters (main thread only, like every particle step) and
    // the particle generators; nothing reads the third and fourth, they are
    // seeded with the others.
    std::vector<ParticleEmitter*> particleEmitters;
    Random particleAnimatorRandom{2};
    Random unusedParticleRandom3{3};
    Random unusedParticleRandom4{4};
    Random particleEmissionRandom{5};
    // The temporary render textures' pool, from its class's start-up to its
    // clean-up.
    std::unique_ptr<RenderBufferManager> renderBufferManager;
};

extern LayerState<RenderingState> gRenderingState;

} // namespace Mirel
