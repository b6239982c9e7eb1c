/*
 * Keeps vertex data, render states, viewport and matrices in plain memory so that they can be read
 * back, while draw calls ignore their arguments. UpdateVertexData copies the caller's channels
 * into one interleaved block, and the map and get calls hand out pointers into it, good until the
 * next update. The three state creators share one cache; vertex buffers and combiner sets are
 * allocated per call and go back through the matching delete method. Setting the view resets the
 * world matrix, so the world matrix has to be set after it.
 */
#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Mirel
{

namespace
{

// Keeps the description it was given and draws nothing.
class NullVBO : public VBO
{
public:
    void UpdateVertexData(const VertexBufferData& data) override
    {
        // Interleaved like a real buffer (without tangents, as on the GL
        // device), so that mapping gives vertices to read and write.
        m_Data = data;
        // Tangents are masked out before the stride is computed, so they take no room and their
        // channel pointer ends up null even when the caller supplied them.
        const unsigned mask = ChannelMask(data) & ~unsigned(kShaderChannelTangentMask);
        m_Stride = GetVertexStride(mask);
        const size_t count = size_t(data.vertexCount > 0 ? data.vertexCount : 0);
        // A negative vertex count is treated as zero. The block may move here, which invalidates
        // channel pointers handed out earlier.
        m_Memory.assign(size_t(m_Stride) * count, 0);
        size_t offset = 0;
        for (int i = 0; i < kShaderChannelCount; ++i)
        {
            // Clears the pointer copied from the caller, so an absent channel, or any channel of
            // an empty buffer, reads as null instead of pointing at the source.
            m_Data.channel[i] = nullptr;
            if (!(mask & (1u << i)))
                continue;
            const size_t size = size_t(GetVertexChannelSize(i));
            if (count > 0)
            {
                m_Data.channel[i] = m_Memory.data() + offset;
                const unsigned char* in = static_cast<const unsigned char*>(data.channel[i]);
                // The source holds each channel tightly packed; the block holds whole vertices. If
                // two channels of 12 and 4 bytes give a stride of 16, the second starts at offset
                // 12, and its value for vertex 2 lands at 2 * 16 + 12 = 44. The stride must cover
                // the sum of the channel sizes, or the copy would run into the next vertex.
                for (size_t v = 0; v < count; ++v)
                    std::memcpy(m_Memory.data() + v * size_t(m_Stride) + offset, in + v * size, size);
            }
            offset += size;
        }
    }
    // Leaves the vertex streams alone. The reverse does not hold: UpdateVertexData assigns the
    // whole description, so it replaces these three index fields too.
    void UpdateIndexData(const VertexBufferData& data) override
    {
        m_Data.indices = data.indices;
        m_Data.indexSize = data.indexSize;
        m_Data.indexCount = data.indexCount;
    }
    void DrawVBO(const ChannelAssigns&, int, int, bool, int, int, int, int) override {}
    void DrawCustomIndexed(const ChannelAssigns&, const void*, int, bool, int, int, int, int, int) override {}
    void MapVertexStreams(VertexStreams& out) override
    {
        out = m_Data;
        m_IsMapped = true;
    }
    void UnmapVertexStreams() override { m_IsMapped = false; }
    bool IsVertexBufferLost() const override { return false; }
    // Also sets m_IsMapped, so a read mapping needs UnmapVertexStreams just as a write mapping
    // does.
    void MapVertexStreamsForRead(VertexStreams& out) override { MapVertexStreams(out); }
    bool GetVertexStreams(VertexStreams& out) const override
    {
        out = m_Data;
        return true;
    }
    int GetVertexDataSize() const override { return int(m_Memory.size()); }

private:
    static unsigned ChannelMask(const VertexBufferData& data)
    {
        unsigned mask = 0;
        for (int i = 0; i < kShaderChannelCount; ++i)
            if (data.channel[i])
                mask |= 1u << i;
        return mask;
    }

    VertexBufferData m_Data;
    std::vector<unsigned char> m_Memory;
};

// Lends real memory so that callers write their vertices as usual.
class NullDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(unsigned channelMask, int maxVertices, int maxIndices, int, void** vertexOut,
                  void** indexOut) override
    {
        // A vertex count of zero or less still gets room for 8 vertices: with a stride of 24 that
        // is 192 bytes. Resizing may move the memory, so pointers from an earlier chunk must not
        // be used after this call, and old contents are not cleared.
        m_Vertices.resize(size_t(GetVertexStride(channelMask)) * size_t(maxVertices > 0 ? maxVertices : 8));
        m_Indices.resize(size_t(maxIndices > 0 ? maxIndices : 0));
        if (vertexOut)
            *vertexOut = m_Vertices.data();
        if (indexOut)
            *indexOut = m_Indices.data();
        return true;
    }
    void ReleaseChunk(int, int) override {}
    void DrawChunk(const ChannelAssigns&, int) override {}

private:
    std::vector<unsigned char> m_Vertices;
    std::vector<uint16_t> m_Indices;
};

} // namespace

GfxDeviceNull::GfxDeviceNull()
    : GfxDevice(kGfxRendererNull)
{
    m_World.SetIdentity();
    m_View.SetIdentity();
    m_Projection.SetIdentity();
}

GfxDeviceNull::~GfxDeviceNull() = default;

void GfxDeviceNull::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
}

void GfxDeviceNull::GetViewport(int out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = m_Viewport[i];
}

const DeviceBlendState* GfxDeviceNull::CreateBlendState(const GfxBlendState& state)
{
    // Intern sets this before reading it. The answer is ignored because this device derives
    // nothing from a new state, leaving alphaFunc at 0.
    bool created;
    return m_States.Intern(state, created);
}

const DeviceDepthState* GfxDeviceNull::CreateDepthState(const GfxDepthState& state)
{
    bool created;
    return m_States.Intern(state, created);
}

const DeviceRasterState* GfxDeviceNull::CreateRasterState(const GfxRasterState& state)
{
    bool created;
    return m_States.Intern(state, created);
}

void GfxDeviceNull::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_View = matrix;
    m_World.SetIdentity();
}

TextureCombinersGLES* GfxDeviceNull::CreateTextureCombiners(int count, const ShaderLab::TextureBinding* bindings,
                                                            const ShaderLab::PropertySheet*)
{
    TextureCombinersGLES* combiners = new TextureCombinersGLES();
    combiners->count = count;
    combiners->bindings = bindings;
    return combiners;
}

// Takes the pointer by reference to null the caller's variable, so a repeated call with it deletes
// null and does nothing. Other copies of the pointer are left dangling.
void GfxDeviceNull::DeleteTextureCombiners(TextureCombinersGLES*& combiners)
{
    delete combiners;
    combiners = nullptr;
}

VBO* GfxDeviceNull::CreateVBO()
{
    return new NullVBO();
}

DynamicVBO& GfxDeviceNull::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO.reset(new NullDynamicVBO());
    return *m_DynamicVBO;
}

GfxDevice* CreateGfxDeviceNull()
{
    return new GfxDeviceNull();
}

} // namespace Mirel
