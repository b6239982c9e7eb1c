#pragma once

// A null device whose vertex buffers record what they are given: how often
// their vertex and index data were updated, the last description, and every
// draw with its arguments; its dynamic buffer keeps a copy of every chunk it
// draws. The device lists which buffer drew, in drawing order. For tests of
// code that fills and draws vertex buffers without GL. Install it with
// SetGfxDevice for the test's length.

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/VBO.h"

#include <cstdint>
#include <vector>

namespace Mirel
{

struct RecordedDraw
{
    int firstByte, indexCount;
    bool strip;
    int triangles, firstVertex, vertexCount, missingChannels;
};

// A draw with indices of the caller's (a static batch's joined list).
struct RecordedCustomDraw
{
    std::vector<uint16_t> indices;
    bool strip;
    int triangles, firstVertex, lastVertex, vertexCount, missingChannels;
};

class RecordingVBO : public VBO
{
public:
    void UpdateVertexData(const VertexBufferData& data) override
    {
        ++vertexUpdates;
        lastVertexData = data;
        lost = false;
    }
    void UpdateIndexData(const VertexBufferData& data) override
    {
        ++indexUpdates;
        lastIndexData = data;
    }
    void DrawVBO(const ChannelAssigns&, int firstByte, int indexCount, bool strip, int triangles, int firstVertex,
                 int vertexCount, int missingChannels) override
    {
        draws.push_back({firstByte, indexCount, strip, triangles, firstVertex, vertexCount, missingChannels});
        if (drawOrder)
            drawOrder->push_back(this);
    }
    void DrawCustomIndexed(const ChannelAssigns&, const void* indices, int indexCount, bool strip, int triangles,
                           int firstVertex, int lastVertex, int vertexCount, int missingChannels) override
    {
        const uint16_t* first = static_cast<const uint16_t*>(indices);
        customDraws.push_back({std::vector<uint16_t>(first, first + (indexCount > 0 ? indexCount : 0)), strip,
                               triangles, firstVertex, lastVertex, vertexCount, missingChannels});
        if (drawOrder)
            drawOrder->push_back(this);
    }
    void MapVertexStreams(VertexStreams& out) override { out = lastVertexData; }
    void UnmapVertexStreams() override {}
    bool IsVertexBufferLost() const override { return lost; }
    void MapVertexStreamsForRead(VertexStreams& out) override { out = lastVertexData; }
    bool GetVertexStreams(VertexStreams& out) const override
    {
        out = lastVertexData;
        return true;
    }
    int GetVertexDataSize() const override { return 0; }

    // The channels (ShaderChannelMask bits) of the last vertex update.
    unsigned LastChannels() const
    {
        unsigned mask = 0;
        for (int i = 0; i < kShaderChannelCount; ++i)
            if (lastVertexData.channel[i])
                mask |= 1u << i;
        return mask;
    }

    int vertexUpdates = 0;
    int indexUpdates = 0;
    bool lost = false;
    VertexBufferData lastVertexData;
    VertexBufferData lastIndexData;
    std::vector<RecordedDraw> draws;
    std::vector<RecordedCustomDraw> customDraws;
    // The device's list of drawing buffers, when it keeps one.
    std::vector<const void*>* drawOrder = nullptr;
};

// A chunk as it was drawn.
struct RecordedChunk
{
    unsigned channelMask;
    int renderMode;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    int triangles;
};

class RecordingDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(unsigned channelMask, int maxVertices, int maxIndices, int renderMode, void** vertexOut,
                  void** indexOut) override
    {
        if (refuse)
            return false;
        m_Mask = channelMask;
        m_Mode = renderMode;
        m_Vertices.assign(size_t(GetVertexStride(channelMask)) * size_t(maxVertices > 0 ? maxVertices : 0), 0);
        m_Indices.assign(size_t(maxIndices > 0 ? maxIndices : 0), 0);
        if (vertexOut)
            *vertexOut = m_Vertices.data();
        if (indexOut)
            *indexOut = m_Indices.data();
        return true;
    }
    void ReleaseChunk(int vertices, int indices) override
    {
        m_Vertices.resize(size_t(GetVertexStride(m_Mask)) * size_t(vertices > 0 ? vertices : 0));
        m_Indices.resize(size_t(indices > 0 ? indices : 0));
    }
    void DrawChunk(const ChannelAssigns&, int triangles) override
    {
        chunks.push_back({m_Mask, m_Mode, m_Vertices, m_Indices, triangles});
        if (drawOrder)
            drawOrder->push_back(this);
    }

    bool refuse = false; // GetChunk answers false
    std::vector<RecordedChunk> chunks;
    std::vector<const void*>* drawOrder = nullptr;

private:
    unsigned m_Mask = 0;
    int m_Mode = 0;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
};

class RecordingGfxDevice : public GfxDeviceNull
{
public:
    RecordingGfxDevice() { dynamic.drawOrder = &drawOrder; }

    VBO* CreateVBO() override
    {
        RecordingVBO* vbo = new RecordingVBO();
        vbo->drawOrder = &drawOrder;
        created.push_back(vbo);
        return vbo;
    }
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
    void DeleteVBO(VBO* vbo) override
    {
        for (RecordingVBO*& known : created)
            if (known == vbo)
                known = nullptr;
        delete vbo;
    }
    std::vector<RecordingVBO*> created; // null once deleted
    RecordingDynamicVBO dynamic;
    // The buffers (vertex buffers, or the dynamic one) in the order they drew.
    std::vector<const void*> drawOrder;
};

} // namespace Mirel
