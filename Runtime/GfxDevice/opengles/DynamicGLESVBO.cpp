/*
 * Lends client memory for geometry built each frame and has GL draw straight from it. GetChunk
 * sizes the blocks and hands them out, ReleaseChunk takes the counts really written and works out
 * where each channel starts, and DrawChunk then submits the chunk. An empty channel mask is the
 * shared sign that there is nothing to draw: a failed GetChunk or an empty release sets it, and
 * DrawChunk returns at once.
 */
#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"

#include <cstdlib>

namespace Mirel
{

namespace
{

constexpr size_t kInitialVertexCapacity = 32768;
// In bytes, like the vertex capacity: room for 4048 16-bit indices.
constexpr size_t kInitialIndexCapacity = 8096;
// 16,380 quads: the most whose vertex indices fit 16 bits.
constexpr int kQuadIndexQuads = 16380;

void* SystemRealloc(void* memory, size_t bytes)
{
    return std::realloc(memory, bytes);
}

// Grows blocks that came from malloc and end in free, so a replacement must return memory that
// free accepts.
DynamicGLESVBO::ReallocFunc gRealloc = &SystemRealloc;

} // namespace

void DynamicGLESVBO::SetReallocForTests(ReallocFunc reallocFunc)
{
    gRealloc = reallocFunc ? reallocFunc : &SystemRealloc;
}

DynamicGLESVBO::DynamicGLESVBO(GfxDeviceGLES& device)
    : m_Device(device)
{
    Reset();
}

DynamicGLESVBO::~DynamicGLESVBO()
{
    std::free(m_Vertices);
    std::free(m_Indices);
    std::free(m_QuadIndices);
}

void DynamicGLESVBO::Reset()
{
    // The constructor comes through here too; the pointers start out null, which free ignores.
    std::free(m_Vertices);
    std::free(m_Indices);
    std::free(m_QuadIndices);
    m_QuadIndices = nullptr;
    m_Vertices = std::malloc(kInitialVertexCapacity);
    // A failed allocation leaves capacity 0, so the next GetChunk tries again through Grow, where
    // realloc of null allocates.
    m_VertexCapacity = m_Vertices ? kInitialVertexCapacity : 0;
    m_Indices = std::malloc(kInitialIndexCapacity);
    m_IndexCapacity = m_Indices ? kInitialIndexCapacity : 0;
    m_ChannelMask = 0;
    m_Stride = 0;
    m_VertexCount = m_IndexCount = 0;
    m_ChunkLent = false;
    for (const void*& channel : m_Channels)
        channel = nullptr;
    m_RenderMode = 0;
}

bool DynamicGLESVBO::Grow(void*& memory, size_t& capacity, size_t bytes)
{
    // Blocks never shrink here, and growth goes to just the size asked. It may move the block, so
    // pointers lent earlier do not survive it.
    if (capacity >= bytes && memory)
        return true;
    // The old block stays valid and owned when it cannot grow, so nothing is
    // lost; the caller skips its draw.
    void* grown = gRealloc(memory, bytes);
    if (grown == nullptr)
        return false;
    memory = grown;
    capacity = bytes;
    return true;
}

size_t DynamicGLESVBO::GetChunkVertexBytes(int stride, int maxVertices)
{
    size_t bytes = size_t(stride > 0 ? stride : 0) * size_t(maxVertices > 0 ? maxVertices : 8);
    // GetVertexStride gives multiples of 4, so the remainder is 0 or 4: three vertices of stride
    // 12 take 36 bytes and reserve 40.
    if (bytes % 8 != 0)
        bytes += 4;
    return bytes;
}

bool DynamicGLESVBO::GetChunk(unsigned channelMask, int maxVertices, int maxIndices, int renderMode, void** vertexOut,
                              void** indexOut)
{
    // Set before growth can fail: DrawChunk draws nothing until ReleaseChunk clears it.
    m_ChunkLent = true;
    m_RenderMode = renderMode;
    m_ChannelMask = channelMask & kShaderChannelsAll;
    m_Stride = GetVertexStride(m_ChannelMask);

    if (!Grow(m_Vertices, m_VertexCapacity, GetChunkVertexBytes(m_Stride, maxVertices)))
    {
        m_ChannelMask = 0; // whatever follows draws nothing
        return false;
    }
    if (vertexOut)
        *vertexOut = m_Vertices;

    // indexOut is not written on this path. Quads use the shared index list instead, and strips
    // are drawn in vertex order.
    if (maxIndices <= 0 || renderMode == kDrawTriangleStrip || renderMode == kDrawQuads)
        return true;
    if (!Grow(m_Indices, m_IndexCapacity, size_t(maxIndices) * sizeof(uint16_t)))
    {
        m_ChannelMask = 0;
        return false;
    }
    if (indexOut)
        *indexOut = m_Indices;
    return true;
}

void DynamicGLESVBO::ReleaseChunk(int actualVertices, int actualIndices)
{
    m_ChunkLent = false;
    m_VertexCount = actualVertices;
    m_IndexCount = actualIndices;
    const bool needsIndices = m_RenderMode == kDrawIndexedTriangles || m_RenderMode == kDrawIndexedTriangleStrip;
    if (actualVertices <= 0 || (needsIndices && actualIndices <= 0))
    {
        m_ChannelMask = 0;
        return;
    }
    // Offsets follow channel order. Position, colour and first texture coordinates (mask 0xD)
    // start at 0, 12 and 16, with a stride of 24.
    int offset = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (m_ChannelMask & (1u << i))
        {
            m_Channels[i] = static_cast<const unsigned char*>(m_Vertices) + offset;
            offset += GetVertexChannelSize(i);
        }
        else
            m_Channels[i] = nullptr;
    }
}

const uint16_t* DynamicGLESVBO::QuadIndices()
{
    if (m_QuadIndices == nullptr)
    {
        m_QuadIndices = static_cast<uint16_t*>(std::malloc(size_t(kQuadIndexQuads) * 6 * sizeof(uint16_t)));
        if (m_QuadIndices == nullptr)
            return nullptr;
        for (int quad = 0; quad < kQuadIndexQuads; ++quad)
        {
            // The last quad, 16379, starts at vertex 65516, and its highest index, 65519, still
            // fits 16 bits.
            const uint16_t k = uint16_t(quad * 4);
            uint16_t* out = m_QuadIndices + quad * 6;
            out[0] = uint16_t(k + 1);
            out[1] = uint16_t(k + 2);
            out[2] = k;
            out[3] = uint16_t(k + 2);
            out[4] = uint16_t(k + 3);
            out[5] = k;
        }
    }
    return m_QuadIndices;
}

void DynamicGLESVBO::DrawChunk(const ChannelAssigns& channels, int triangles)
{
    if (m_ChannelMask == 0 || m_ChunkLent)
        return;
    const uint16_t* quadIndices = nullptr;
    if (m_RenderMode == kDrawQuads)
    {
        // More quads than the index buffer covers cannot be drawn.
        quadIndices = QuadIndices();
        if (quadIndices == nullptr || m_VertexCount / 4 > kQuadIndexQuads)
            return;
    }
    // With no buffer bound, GL reads the channel pointers as client addresses, not as offsets into
    // a buffer object.
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
    SetupVertexArrays(m_Device, channels, m_Channels, m_Stride, channels.GetSourceMap() & ~m_ChannelMask);
    m_Device.ApplyTextureMatrices();
    const uint64_t start = GetGfxTimestamp();
    switch (m_RenderMode)
    {
    case kDrawIndexedTriangles:
        gGL.glDrawElements(GL_TRIANGLES, m_IndexCount, GL_UNSIGNED_SHORT, m_Indices);
        break;
    case kDrawTriangleStrip:
        gGL.glDrawArrays(GL_TRIANGLE_STRIP, 0, m_VertexCount);
        break;
    case kDrawQuads:
        // Six indices for four vertices: 8 vertices give 8 / 2 * 3 = 12.
        gGL.glDrawElements(GL_TRIANGLES, (m_VertexCount / 2) * 3, GL_UNSIGNED_SHORT, quadIndices);
        break;
    case kDrawIndexedTriangleStrip:
        gGL.glDrawElements(GL_TRIANGLE_STRIP, m_IndexCount, GL_UNSIGNED_SHORT, m_Indices);
        break;
    default:
        // An unknown mode leaves before the statistics, so no draw call is counted.
        return;
    }
    const uint64_t end = GetGfxTimestamp();
    m_Device.GetFrameStats().AddDrawCall(triangles, m_VertexCount, end - start, triangles);
}

} // namespace Mirel
