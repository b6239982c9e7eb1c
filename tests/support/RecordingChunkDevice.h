#pragma once

// The null device with a dynamic vertex buffer that keeps the last chunk
// filled and the triangle counts drawn from it, for tests of code that
// builds its geometry there. Vertices are read back as position, 32-bit
// colour and one texture-coordinate pair (the GUI's layout).

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/ColorRGBA32.h"

#include <cstdint>
#include <vector>

namespace Mirel
{

struct RecordedGUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

// Named apart from the recording device's own buffer class: both headers can
// meet in one test executable, and two classes of one name there break it.
class RecordingGUIChunkVBO : public DynamicVBO
{
public:
    bool GetChunk(unsigned channelMask, int maxVertices, int maxIndices, int, void** vertexOut,
                  void** indexOut) override
    {
        mask = channelMask;
        m_VertexMemory.assign(size_t(maxVertices), RecordedGUIVertex());
        m_IndexMemory.assign(size_t(maxIndices), 0);
        if (vertexOut)
            *vertexOut = m_VertexMemory.data();
        if (indexOut) // null for chunks without indices
            *indexOut = m_IndexMemory.data();
        return true;
    }
    void ReleaseChunk(int vertexCount, int indexCount) override
    {
        vertices.assign(m_VertexMemory.begin(), m_VertexMemory.begin() + vertexCount);
        indices.assign(m_IndexMemory.begin(), m_IndexMemory.begin() + indexCount);
    }
    void DrawChunk(const ChannelAssigns&, int triangles) override { drawnTriangles.push_back(triangles); }

    unsigned mask = 0;
    std::vector<RecordedGUIVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<int> drawnTriangles;

private:
    std::vector<RecordedGUIVertex> m_VertexMemory;
    std::vector<uint16_t> m_IndexMemory;
};

class RecordingChunkDevice : public GfxDeviceNull
{
public:
    DynamicVBO& GetDynamicVBO() override { return buffer; }
    RecordingGUIChunkVBO buffer;
};

} // namespace Mirel
