#pragma once

// The device's one dynamic vertex buffer: it lends growing client memory for
// geometry built each frame and draws straight from it.

#include "Runtime/GfxDevice/VBO.h"

#include <cstddef>
#include <cstdint>

namespace Mirel
{

class GfxDeviceGLES;

class DynamicGLESVBO : public DynamicVBO
{
public:
    explicit DynamicGLESVBO(GfxDeviceGLES& device);
    ~DynamicGLESVBO() override;
    DynamicGLESVBO(const DynamicGLESVBO&) = delete;
    DynamicGLESVBO& operator=(const DynamicGLESVBO&) = delete;

    bool GetChunk(unsigned channelMask, int maxVertices, int maxIndices, int renderMode, void** vertexOut,
                  void** indexOut) override;
    void ReleaseChunk(int actualVertices, int actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels, int triangles) override;

    // The vertex bytes a chunk reserves: stride times the vertices (8 when
    // none are given), rounded up to a multiple of 8 by adding 4.
    static size_t GetChunkVertexBytes(int stride, int maxVertices);

    // Back to a fresh buffer: initial capacities, no chunk, no quad indices.
    // InvalidateState does this rather than destroy the buffer, so that a
    // caller's reference stays valid.
    void Reset();

    size_t GetVertexCapacity() const { return m_VertexCapacity; }
    size_t GetIndexCapacity() const { return m_IndexCapacity; }

    // How memory grows; a test may make it fail.
    typedef void* (*ReallocFunc)(void* memory, size_t bytes);
    static void SetReallocForTests(ReallocFunc reallocFunc);

private:
    static bool Grow(void*& memory, size_t& capacity, size_t bytes);
    const uint16_t* QuadIndices();

    GfxDeviceGLES& m_Device;
    unsigned m_ChannelMask = 0;
    int m_Stride = 0;
    int m_VertexCount = 0;
    int m_IndexCount = 0;
    bool m_ChunkLent = false;
    const void* m_Channels[6] = {};
    int m_RenderMode = 0;
    void* m_Vertices = nullptr;
    size_t m_VertexCapacity = 0;
    void* m_Indices = nullptr;
    size_t m_IndexCapacity = 0;
    uint16_t* m_QuadIndices = nullptr;
};

} // namespace Mirel
