#pragma once

// A null device whose vertex buffers record what they are given: how often
// their vertex and index data were updated, the last description, and every
// draw with its arguments. For tests of code that fills and draws vertex
// buffers without GL. Install it with SetGfxDevice for the test's length.

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/VBO.h"

#include <vector>

namespace Mirel
{

struct RecordedDraw
{
    int firstByte, indexCount;
    bool strip;
    int triangles, firstVertex, vertexCount, missingChannels;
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
    }
    void DrawCustomIndexed(const ChannelAssigns&, const void*, int, bool, int, int, int, int, int) override {}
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
};

class RecordingGfxDevice : public GfxDeviceNull
{
public:
    VBO* CreateVBO() override
    {
        RecordingVBO* vbo = new RecordingVBO();
        created.push_back(vbo);
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        for (RecordingVBO*& known : created)
            if (known == vbo)
                known = nullptr;
        delete vbo;
    }
    std::vector<RecordingVBO*> created; // null once deleted
};

} // namespace Mirel
