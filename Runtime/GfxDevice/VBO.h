#pragma once

// Vertex storage of the device: the static vertex buffer of one mesh (VBO)
// and the device's one dynamic buffer that lends memory for geometry built
// each frame (DynamicVBO).

#include "Runtime/GfxDevice/VertexChannels.h"

namespace Mirel
{

class ChannelAssigns;

// What a mesh hands over: separate, tightly packed channel arrays (null =
// absent) and its 16-bit or 32-bit indices.
struct VertexBufferData
{
    void* channel[kShaderChannelCount] = {};
    void* indices = nullptr;
    int indexSize = 2;
    int channelFormat[kShaderChannelCount] = {}; // not read by the fixed-function device
    int vertexCount = 0;
    int indexCount = 0;
};

// What the map operations answer: the same layout, the channel pointers
// pointing into interleaved data with the buffer's stride.
typedef VertexBufferData VertexStreams;

class VBO
{
public:
    VBO();
    virtual ~VBO();
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;

    virtual void UpdateVertexData(const VertexBufferData& data) = 0;
    virtual void UpdateIndexData(const VertexBufferData& data) = 0;
    virtual void DrawVBO(const ChannelAssigns& channels, int indexByteOffset, int indexCount, bool strip, int triangles,
                         int firstVertex, int vertexCount, int missingChannels) = 0;
    virtual void DrawCustomIndexed(const ChannelAssigns& channels, const void* indices, int indexCount, bool strip,
                                   int triangles, int firstVertex, int lastVertex, int vertexCount,
                                   int missingChannels) = 0;
    virtual void ReleaseBuffers() {}
    virtual void RecreateBuffers() {}
    virtual void MapVertexStreams(VertexStreams& out) = 0;
    virtual void UnmapVertexStreams() = 0;
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsMapped() const { return m_IsMapped; }
    virtual void MapVertexStreamsForRead(VertexStreams& out) = 0;
    virtual bool GetVertexStreams(VertexStreams& out) const = 0;
    virtual int GetVertexDataSize() const = 0;

    int GetStride() const { return m_Stride; }

protected:
    int m_Stride = 0;
    bool m_IsMapped = false;
};

// How many vertex buffers exist (every VBO enters one list while it lives).
int GetVBOCount();

// Render modes of a dynamic chunk.
enum DynamicVBORenderMode
{
    kDrawIndexedTriangles = 0,
    kDrawTriangleStrip = 1,
    kDrawQuads = 2,
    kDrawIndexedTriangleStrip = 3,
};

class DynamicVBO
{
public:
    virtual ~DynamicVBO() {}
    // Lends room for maxVertices interleaved vertices of the channels in the
    // mask (and maxIndices 16-bit indices for the indexed modes); false when
    // the memory cannot be had, and the caller then skips the draw.
    virtual bool GetChunk(unsigned channelMask, int maxVertices, int maxIndices, int renderMode, void** vertexOut,
                          void** indexOut) = 0;
    virtual void ReleaseChunk(int actualVertices, int actualIndices) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels, int triangles) = 0;
};

} // namespace Mirel
