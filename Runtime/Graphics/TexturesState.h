#pragma once

// The textures' process-wide state, in one record: made by InstallTextures,
// destroyed by CleanupTextures, started over by tests through
// ResetLayerStateForTests("textures"). Private to the textures' sources (and
// to tests that look into it).

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LayerState.h"

#include <vector>

namespace Mirel
{

class RenderTexture;
class Texture2D;

// The built-in textures, once generated: objects of their own, the record
// only finds them.
struct BuiltinTextureSet
{
    bool generated = false;
    Texture2D* white = nullptr;
    Texture2D* haloFalloff = nullptr;
    Texture2D* attenuation = nullptr;
    int blackTextureID = 0;
    int defaultTextureIDs[6] = {}; // by dimension code, 2 to 5 used
};

struct TexturesState
{
    // What the quality level chose: the anisotropic mode (0 off, 1 per
    // texture, 2 forced), the mip levels kept off the device, and the limits
    // every texture's anisotropy is held to.
    int anisotropicMode = 1;
    int uploadMipSkip = 0;
    int userMinAniso = 1;
    int userMaxAniso = 16;
    // The loading thread's textures waiting for the main thread's upload,
    // under their lock.
    Mutex uploadLock;
    std::vector<Texture2D*> uploadQueue;
    // The render texture that is the target, and every awakened render
    // texture in the order they were (last) awakened.
    RenderTexture* activeRenderTexture = nullptr;
    std::vector<RenderTexture*> renderTextures;
    BuiltinTextureSet builtins;
};

extern LayerState<TexturesState> gTexturesState;

} // namespace Mirel
