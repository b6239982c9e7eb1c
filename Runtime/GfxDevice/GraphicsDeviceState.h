#pragma once

// The graphics device's process-wide state, in one record: made by
// InstallGraphicsDevice, destroyed by CleanupGraphicsDevice, started over by
// tests through ResetLayerStateForTests("graphics device").
// The count of live vertex buffers is not part of it: it follows buffers,
// which may outlive a test's reset. The GL dispatch table and the extension
// functions are looked up once from the driver and stay with the process.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LayerState.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Mirel
{

class GfxDevice;

// The programs made from program texts, by their text (null for a text
// this device cannot run), and the look-ups so far.
struct GpuProgramCache
{
    GpuProgramCache() = default;
    GpuProgramCache(const GpuProgramCache&) = delete;
    GpuProgramCache& operator=(const GpuProgramCache&) = delete;
    // Deletes the programs still cached.
    ~GpuProgramCache();

    std::map<std::string, GpuProgram*> programs;
    GpuProgramCacheStats stats;
};

struct GraphicsDeviceState
{
    // The global device (not owned: whoever made it destroys it).
    GfxDevice* device = nullptr;
    // What the device found out about the driver; defaults until it did.
    GraphicsCaps caps;
    // The GL framebuffer the device renders into.
    unsigned currentFramebuffer = 0;
    // The client-side vertex arrays switched on, as kArray* bits.
    unsigned enabledArrays = 0;
    // The index list of static batches, made on first use.
    std::unique_ptr<std::vector<uint16_t>> staticBatchIndices;
    GpuProgramCache gpuPrograms;
};

extern LayerState<GraphicsDeviceState> gGraphicsDeviceState;

} // namespace Mirel
