#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include <cstdlib>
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
        m_Data = data;
        for (void*& channel : m_Data.channel)
            channel = nullptr;
        m_Stride = GetVertexStride(ChannelMask(data) & ~unsigned(kShaderChannelTangentMask));
        m_Memory.assign(size_t(m_Stride) * size_t(data.vertexCount > 0 ? data.vertexCount : 0), 0);
    }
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
