/*
 * Holds a mesh's vertices interleaved twice: in a CPU copy and in a GL buffer filled from it.
 * UpdateVertexData builds the copy and uploads it, the map calls hand out addresses in the copy,
 * and UnmapVertexStreams uploads it again after writing. Draws take vertices from the GL buffer
 * and indices from the caller's memory. Where the driver allows, the array setup is recorded in
 * one vertex-array object per channel source map, and these objects are thrown away whenever the
 * buffer or its layout is replaced.
 */
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"

#include <cstdlib>
#include <cstring>

namespace Mirel
{

namespace
{

// The capability flag alone is not enough: the table's extension entries are null when the driver
// lacks them, and all three are called here.
bool HasVertexArrayObjects()
{
    return GetGraphicsCaps().hasVertexArrayObject && gGL.glBindVertexArrayOES && gGL.glGenVertexArraysOES &&
           gGL.glDeleteVertexArraysOES;
}

} // namespace

GLESVBO::GLESVBO(GfxDeviceGLES& device)
    : m_Device(device)
{
}

GLESVBO::~GLESVBO()
{
    ReleaseBuffers();
}

void GLESVBO::UpdateVertexData(const VertexBufferData& source)
{
    // Fixed-function GL has no use for tangents.
    VertexBufferData data = source;
    // Cleared in a local copy before the mask is built, so tangents take no room in the vertex and
    // the caller's data is not changed.
    data.channel[kShaderChannelTangent] = nullptr;

    unsigned mask = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (data.channel[i])
            mask |= 1u << i;
    const int stride = GetVertexStride(mask);
    const int vertexCount = data.vertexCount > 0 ? data.vertexCount : 0;
    const int size = stride * vertexCount;
    // A refill of the same size reuses the block. An empty mesh still gets one byte, so that a
    // null m_Data means there is no copy and not that there are no vertices.
    if (size != m_DataSize || m_Data == nullptr)
    {
        std::free(m_Data);
        m_Data = static_cast<unsigned char*>(std::malloc(size_t(size > 0 ? size : 1)));
        m_DataSize = m_Data ? size : 0;
    }
    m_Stride = stride;

    // Byte offsets of the present channels within one vertex.
    int offsets[kShaderChannelCount];
    int offset = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        // An absent channel gets the offset of whatever follows it: with sizes 12, 12 and 4 and
        // the middle one absent, the offsets are 0, 12 and 12. An offset therefore means something
        // only together with m_ChannelMask.
        offsets[i] = offset;
        if (data.channel[i])
            offset += GetVertexChannelSize(i);
    }

    const bool bgra = GetGraphicsCaps().needsBGRAVertexColors;
    if (m_Data)
    {
        for (int v = 0; v < vertexCount; ++v)
        {
            unsigned char* out = m_Data + size_t(v) * size_t(stride);
            for (int i = 0; i < kShaderChannelCount; ++i)
            {
                if (!data.channel[i])
                    continue;
                const int channelSize = GetVertexChannelSize(i);
                // Each source channel is its own tightly packed array, so vertex v starts at v
                // times the channel's size.
                const unsigned char* in = static_cast<const unsigned char*>(data.channel[i]) + size_t(v) * channelSize;
                unsigned char* dst = out + offsets[i];
                // Swaps the first and third bytes: 10 20 30 40 is stored as 30 20 10 40. The copy
                // keeps this order too, so colours read through the mapped streams come back
                // swapped.
                if (i == kShaderChannelColor && bgra)
                {
                    dst[0] = in[2];
                    dst[1] = in[1];
                    dst[2] = in[0];
                    dst[3] = in[3];
                }
                else
                    std::memcpy(dst, in, size_t(channelSize));
            }
        }
    }

    m_Streams = data;
    m_ChannelMask = mask;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        // The source arrays belong to the caller and may be gone after this call; StreamsInCopy
        // fills in addresses inside the copy instead.
        m_Streams.channel[i] = nullptr;
        m_ChannelOffsets[i] = offsets[i];
    }

    if (m_Buffer == 0)
        gGL.glGenBuffers(1, &m_Buffer);
    if (m_Buffer != 0)
    {
        gGL.glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        gGL.glBufferData(GL_ARRAY_BUFFER, m_DataSize, m_Data, GL_STATIC_DRAW);
        // Leaves no buffer bound, since GL would take later client-array pointers for offsets into
        // it.
        gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
        GfxDeviceStats& stats = m_Device.GetFrameStats();
        ++stats.vertexBufferUploads;
        stats.vertexBufferUploadBytes += m_DataSize;
    }
    // The recorded objects hold the old offsets and stride, so the next draw has to record them
    // afresh.
    DeleteVertexArrayObjects();
}

void GLESVBO::UpdateIndexData(const VertexBufferData& data)
{
    // Only the pointer is kept, not the indices: the array must stay valid for as long as DrawVBO
    // is used.
    m_Streams.indices = data.indices;
    m_Streams.indexSize = data.indexSize;
    m_Streams.indexCount = data.indexCount;
}

void GLESVBO::DrawVBO(const ChannelAssigns& channels, int indexByteOffset, int indexCount, bool strip, int triangles,
                      int /*firstVertex*/, int vertexCount, int missingChannels)
{
    if (m_Streams.indices == nullptr)
        return;
    // The offset is in bytes: with 16-bit indices, a part that starts at index 300 has the offset
    // 600.
    DrawIndexed(channels, static_cast<const unsigned char*>(m_Streams.indices) + indexByteOffset, indexCount, strip,
                triangles, vertexCount, missingChannels);
}

void GLESVBO::DrawCustomIndexed(const ChannelAssigns& channels, const void* indices, int indexCount, bool strip,
                                int triangles, int /*firstVertex*/, int /*lastVertex*/, int vertexCount,
                                int missingChannels)
{
    DrawIndexed(channels, indices, indexCount, strip, triangles, vertexCount, missingChannels);
}

void GLESVBO::DrawIndexed(const ChannelAssigns& channels, const void* indices, int indexCount, bool strip,
                          int triangles, int vertexCount, int missingChannels)
{
    // Without a GL buffer the stored channel positions are offsets, not
    // addresses: nothing is drawn until the mesh refills the buffer.
    if (m_Buffer == 0 || indices == nullptr)
        return;

    // A reference to the shared record of which vertex arrays are enabled. Each vertex-array
    // object has its own set of enabled arrays, so the record has to be put back once the object
    // is unbound.
    unsigned& enabled = EnabledVertexArraysGLES();
    const unsigned rememberedArrays = enabled;
    bool boundVertexArray = false;
    bool arraysRecorded = false;
    if (HasVertexArrayObjects())
    {
        // The cache key is the source map alone, so draws whose texture coordinates are generated
        // from positions or normals, and those with indirect channels, set up their arrays each
        // time on object 0.
        if (!m_Device.AnyTexGenFromPositions() && !m_Device.AnyTexGenFromNormals() && channels.IsDirect())
        {
            auto found = m_VertexArrayObjects.find(channels.GetSourceMap());
            if (found != m_VertexArrayObjects.end())
            {
                gGL.glBindVertexArrayOES(found->second);
                // The object already holds the pointers, the buffer they refer to and the enabled
                // arrays, so the setup below is skipped.
                arraysRecorded = true;
            }
            else
            {
                GLuint vertexArray = 0;
                gGL.glBindVertexArrayOES(0);
                gGL.glGenVertexArraysOES(1, &vertexArray);
                m_VertexArrayObjects[channels.GetSourceMap()] = vertexArray;
                enabled = 0; // a new vertex-array object has no arrays enabled
                gGL.glBindVertexArrayOES(vertexArray);
            }
            boundVertexArray = true;
        }
        else
            gGL.glBindVertexArrayOES(0);
    }

    if (!arraysRecorded)
    {
        // Channel positions as offsets into the bound GL buffer.
        const void* offsets[kShaderChannelCount];
        for (int i = 0; i < kShaderChannelCount; ++i)
            offsets[i] = reinterpret_cast<const void*>(uintptr_t(m_ChannelOffsets[i]));
        gGL.glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        // Channels this mesh does not have are added to the missing ones; their offsets point at
        // other channels' data and must not be used.
        SetupVertexArrays(m_Device, channels, offsets, m_Stride, unsigned(missingChannels) | ~m_ChannelMask);
    }
    m_Device.ApplyTextureMatrices();

    const uint64_t start = GetGfxTimestamp();
    gGL.glDrawElements(strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indices);
    const uint64_t end = GetGfxTimestamp();
    // The time covers only the glDrawElements call. The last argument is the number of triangles
    // submitted: six indices make four in a strip and two in a list.
    m_Device.GetFrameStats().AddDrawCall(triangles, vertexCount, end - start, strip ? indexCount - 2 : indexCount / 3);

    if (boundVertexArray)
    {
        // Unbinds the object so that array setup by later code does not change what it has
        // recorded.
        gGL.glBindVertexArrayOES(0);
        enabled = rememberedArrays;
    }
}

// Forgets every recorded setup. Without support the map is just emptied, because the delete
// function may be null.
void GLESVBO::DeleteVertexArrayObjects()
{
    if (m_VertexArrayObjects.empty() || !HasVertexArrayObjects())
    {
        m_VertexArrayObjects.clear();
        return;
    }
    gGL.glBindVertexArrayOES(0);
    for (const auto& entry : m_VertexArrayObjects)
        gGL.glDeleteVertexArraysOES(1, &entry.second);
    m_VertexArrayObjects.clear();
}

void GLESVBO::ReleaseBuffers()
{
    if (m_Buffer != 0)
        gGL.glDeleteBuffers(1, &m_Buffer);
    // Pointers handed out by the map calls or GetVertexStreams are invalid from here on.
    std::free(m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
    m_Buffer = 0;
    DeleteVertexArrayObjects();
}

// Makes a new GL buffer from the CPU copy. The old name is overwritten and not deleted, so the old
// buffer must already be gone.
void GLESVBO::RecreateBuffers()
{
    gGL.glGenBuffers(1, &m_Buffer);
    if (m_Buffer != 0)
    {
        gGL.glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        gGL.glBufferData(GL_ARRAY_BUFFER, m_DataSize, m_Data, GL_STATIC_DRAW);
        ++m_Device.GetFrameStats().vertexBufferUploads;
        gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    DeleteVertexArrayObjects();
}

// Gives the channels' addresses inside the CPU copy. Absent channels, or all of them when there is
// no copy, come out null so that nobody reads a neighbour's bytes; consecutive vertices are a
// whole interleaved vertex apart.
void GLESVBO::StreamsInCopy(VertexStreams& out) const
{
    out = m_Streams;
    for (int i = 0; i < kShaderChannelCount; ++i)
        out.channel[i] = m_Data && (m_ChannelMask & (1u << i)) ? m_Data + m_ChannelOffsets[i] : nullptr;
}

// The caller writes to the CPU copy, and GL sees nothing of it until UnmapVertexStreams. The
// buffer stays bound in between.
void GLESVBO::MapVertexStreams(VertexStreams& out)
{
    gGL.glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    StreamsInCopy(out);
    m_IsMapped = true;
}

void GLESVBO::MapVertexStreamsForRead(VertexStreams& out)
{
    StreamsInCopy(out);
    m_IsMapped = true;
    // The copy is not changed by reading, so the matching UnmapVertexStreams returns early and
    // makes no GL call.
    m_SkipNextUpload = true;
}

void GLESVBO::UnmapVertexStreams()
{
    m_IsMapped = false;
    if (m_SkipNextUpload)
    {
        m_SkipNextUpload = false;
        return;
    }
    if (m_Buffer != 0)
    {
        gGL.glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        // Sends the whole copy, as there is no record of which vertices were written. The layout
        // is unchanged, so the recorded vertex-array objects stay valid.
        gGL.glBufferData(GL_ARRAY_BUFFER, m_DataSize, m_Data, GL_STATIC_DRAW);
    }
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool GLESVBO::GetVertexStreams(VertexStreams& out) const
{
    // Addresses in the CPU copy: callers read vertices through them.
    StreamsInCopy(out);
    return true;
}

} // namespace Mirel
