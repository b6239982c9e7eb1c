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
    // Copies of the target into render textures.
    int renderTextureGrabs = 0;
    // Drawing.
    int drawCalls = 0;
    int triangles = 0;
    int primitives = 0;
    int vertices = 0;
    uint64_t drawTime = 0; // nanoseconds of the monotonic clock
    uint64_t clearTime = 0;
    // Lives across frames.
    int64_t renderTextureBytes = 0;
    int screenWidth = 64;
    int screenHeight = 64;
    // Time accumulated while timing is active.
    double timingStart = 0.0;
    float timingSeconds = 0.0f;
    bool timingActive = false;

    // Clears the state-change and draw counters and the clear time.
    void ResetFrame()
    {
        textureBinds = renderTargetChanges = vertexBufferUploads = skippedTextureBinds = renderTextureGrabs = 0;
        vertexBufferUploadBytes = 0;
        drawCalls = triangles = primitives = vertices = 0;
        drawTime = clearTime = 0;
    }

    void AddDrawCall(int triangleCount, int vertexCount, uint64_t elapsed, int primitiveCount)
    {
        ++drawCalls;
        triangles += triangleCount;
        vertices += vertexCount;
        drawTime += elapsed;
        primitives += primitiveCount;
    }

    // On: timing starts now; off: the time since the start is added.
    void SetTimingActive(bool on);
};

// The clock the draw times are read from, in nanoseconds.
uint64_t GetGfxTimestamp();

} // namespace Mirel
