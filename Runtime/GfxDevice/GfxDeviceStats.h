#pragma once

// Per-frame counters of the graphics device.

#include <cstdint>

namespace Mirel
{

struct GfxDeviceStats
{
    // State changes.
    int textureBinds = 0;
    int renderTargetChanges = 0;
    int vertexBufferUploads = 0;
    int64_t vertexBufferUploadBytes = 0;
    int skippedTextureBinds = 0;
    // Drawing.
    int drawCalls = 0;
    int triangles = 0;
    int primitives = 0;
    int vertices = 0;
    uint64_t drawTime = 0;
    uint64_t clearTime = 0;
    // Lives across frames.
    int64_t renderTextureBytes = 0;

    // Clears the state-change and draw counters and the clear time.
    void ResetFrame()
    {
        textureBinds = renderTargetChanges = vertexBufferUploads = skippedTextureBinds = 0;
        vertexBufferUploadBytes = 0;
        drawCalls = triangles = primitives = vertices = 0;
        drawTime = clearTime = 0;
    }
};

} // namespace Mirel
