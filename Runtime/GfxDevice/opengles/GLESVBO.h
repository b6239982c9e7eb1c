#pragma once

// The static vertex buffer of one mesh: an interleaved CPU copy of the mesh's
// channels mirrored into a GL buffer object, drawn by index ranges.

#include "Runtime/GfxDevice/VBO.h"

#include <GLES/gl.h>

#include <map>

namespace Mirel
{

class GfxDeviceGLES;

class GLESVBO : public VBO
{
public:
    explicit GLESVBO(GfxDeviceGLES& device);
    ~GLESVBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const VertexBufferData& data) override;
    void DrawVBO(const ChannelAssigns& channels, int indexByteOffset, int indexCount, bool strip, int triangles,
                 int firstVertex, int vertexCount, int missingChannels) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, const void* indices, int indexCount, bool strip,
                           int triangles, int firstVertex, int lastVertex, int vertexCount,
                           int missingChannels) override;
    void ReleaseBuffers() override;
    void RecreateBuffers() override;
    void MapVertexStreams(VertexStreams& out) override;
    void UnmapVertexStreams() override;
    bool IsVertexBufferLost() const override { return m_Buffer == 0; }
    void MapVertexStreamsForRead(VertexStreams& out) override;
    bool GetVertexStreams(VertexStreams& out) const override;
    int GetVertexDataSize() const override { return m_DataSize; }

    GLuint GetGLName() const { return m_Buffer; }

private:
    void DrawIndexed(const ChannelAssigns& channels, const void* indices, int indexCount, bool strip, int triangles,
                     int vertexCount, int missingChannels);
    void DeleteVertexArrayObjects();
    // The stream description with pointers into the CPU copy (null for
    // absent channels, and all null without a copy).
    void StreamsInCopy(VertexStreams& out) const;

    GfxDeviceGLES& m_Device;
    VertexBufferData m_Streams; // the mesh's description; its channel pointers are not kept
    unsigned m_ChannelMask = 0;
    int m_ChannelOffsets[kShaderChannelCount] = {};
    GLuint m_Buffer = 0;
    int m_DataSize = 0;
    unsigned char* m_Data = nullptr;
    std::map<unsigned, GLuint> m_VertexArrayObjects;
    bool m_SkipNextUpload = false;
};

} // namespace Mirel
