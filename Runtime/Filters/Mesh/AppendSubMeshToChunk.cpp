/*
 * Appends one sub-mesh to a chunk that gathers several meshes in shared vertex and 16-bit index
 * arrays. Indices are rebased to where the vertices land, and vertices are transformed by the
 * given matrix. The four reference parameters are the chunk's write cursors; they move only at the
 * end, so an early return leaves the chunk as it was.
 */
#include "Runtime/Filters/Mesh/AppendSubMeshToChunk.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/VertexRoutines.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace Mirel
{

namespace
{

// memcpy reads the index without needing the byte pointer to be aligned.
uint32_t ReadMeshIndex(const uint8_t* indices, bool sixteenBit, uint32_t i)
{
    if (sixteenBit)
    {
        uint16_t value;
        std::memcpy(&value, indices + size_t(i) * 2, 2);
        return value;
    }
    uint32_t value;
    std::memcpy(&value, indices + size_t(i) * 4, 4);
    return value;
}

} // namespace

void AppendSubMeshToChunk(uint8_t*& vertexOut, uint16_t*& indexOut, int& vertexBase, int& indexCount,
                          const Matrix4x4f& matrix, Mesh& mesh, const SubMesh& subMesh, unsigned sourceMask,
                          int chunkStride)
{
    // The caller provides the room, as nothing here checks it: vertexCount * chunkStride bytes,
    // and up to 3 indices beyond indexCount for a strip. Indices are stored in 16 bits, so the
    // chunk's vertex numbers must stay below 65536.
    unsigned missing = 0;
    VBO* buffer = mesh.GetVertexBuffer(sourceMask, missing);
    if (!buffer)
        return;
    const bool sixteenBit = mesh.Uses16BitIndices();
    const size_t indexSize = sixteenBit ? 2 : 4;
    const std::vector<uint8_t>& indexBuffer = mesh.GetIndexBuffer();
    if (size_t(subMesh.firstByte) + size_t(subMesh.indexCount) * indexSize > indexBuffer.size() ||
        size_t(subMesh.firstVertex) + size_t(subMesh.vertexCount) > size_t(mesh.GetVertexCount()))
        return;

    VertexStreams streams;
    buffer->MapVertexStreamsForRead(streams);
    const int stride = buffer->GetStride();

    // Indices, offset to where this sub-mesh's vertices land in the chunk.
    const uint8_t* source = indexBuffer.data() + subMesh.firstByte;
    // Signed, because it can be negative: with vertexBase 40 and firstVertex 100 the offset is
    // -60, and mesh index 103 becomes 43.
    const int offset = vertexBase - int(subMesh.firstVertex);
    uint16_t* out = indexOut;
    const uint32_t count = subMesh.indexCount;
    // Strips are joined by repeating the previous strip's last index and the new one's first,
    // which makes triangles without area. After an index 7, a strip 40, 41, 42 is written as 7,
    // 40, 40, 41, 42. The test on indexCount makes sure that indexOut[-1] exists.
    if (subMesh.isTriStrip && vertexBase != 0 && indexCount > 0 && count > 0)
    {
        const uint16_t previous = indexOut[-1];
        *out++ = previous;
        *out++ = uint16_t(int(ReadMeshIndex(source, sixteenBit, 0)) + offset);
    }
    for (uint32_t i = 0; i < count; ++i)
        *out++ = uint16_t(int(ReadMeshIndex(source, sixteenBit, i)) + offset);
    // Padding to an even length makes the next strip start at an even position, which keeps its
    // winding. Five indices become 6, the join adds 2, and the next strip starts at 8.
    if (subMesh.isTriStrip && (count & 1))
    {
        const uint16_t last = out[-1];
        *out++ = last;
    }

    // Source pointers of the requested channels at the sub-mesh's first vertex.
    const uint8_t* channels[kShaderChannelCount] = {};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(sourceMask & (1u << c)))
            continue;
        if (!streams.channel[c])
        {
            PrintConsoleLevel5("chns: %d req: %d\n", 1 << c, int(sourceMask));
            continue;
        }
        // Interleaved channels advance by the whole vertex, separate arrays by their own element.
        // For firstVertex 10, a stride of 32 skips 320 bytes, while a separate position array
        // skips 120.
        const size_t step = stride != 0 ? size_t(stride) : size_t(GetVertexChannelSize(c));
        channels[c] = static_cast<const uint8_t*>(streams.channel[c]) + size_t(subMesh.firstVertex) * step;
    }

    const size_t vertexCount = subMesh.vertexCount;
    if (channels[kShaderChannelVertex])
    {
        if (stride != 0)
            TransformVerticesStrided(channels[kShaderChannelVertex], channels[kShaderChannelNormal],
                                     channels[kShaderChannelColor], channels[kShaderChannelTexCoord0],
                                     channels[kShaderChannelTexCoord1], channels[kShaderChannelTangent], vertexOut,
                                     matrix, vertexCount, size_t(stride));
        else
        {
            // Separate, tightly packed channel arrays.
            const bool bgra = GetGraphicsCaps().needsBGRAVertexColors;
            uint8_t* dst = vertexOut;
            for (size_t v = 0; v < vertexCount; ++v)
            {
                for (int c = 0; c < kShaderChannelCount; ++c)
                {
                    if (!channels[c])
                        continue;
                    const size_t size = size_t(GetVertexChannelSize(c));
                    const uint8_t* in = channels[c] + v * size;
                    float vec[4];
                    switch (c)
                    {
                    case kShaderChannelVertex:
                        std::memcpy(vec, in, 12);
                        TransformPoint3x4(matrix.GetPtr(), vec, vec + 0);
                        std::memcpy(dst, vec, 12);
                        break;
                    case kShaderChannelNormal:
                        std::memcpy(vec, in, 12);
                        TransformDirection3x3(matrix.GetPtr(), vec, vec + 0);
                        std::memcpy(dst, vec, 12);
                        break;
                    case kShaderChannelTangent:
                        // All 16 bytes are loaded so that the fourth float travels along in vec[3]
                        // beside the transformed direction.
                        std::memcpy(vec, in, 16);
                        TransformDirection3x3(matrix.GetPtr(), vec, vec + 0);
                        std::memcpy(dst, vec, 16);
                        break;
                    case kShaderChannelColor:
                        // Swaps the first and third bytes for devices that want blue first: 1, 2,
                        // 3, 4 becomes 3, 2, 1, 4.
                        if (bgra)
                        {
                            dst[0] = in[2];
                            dst[1] = in[1];
                            dst[2] = in[0];
                            dst[3] = in[3];
                        }
                        else
                            std::memcpy(dst, in, 4);
                        break;
                    default:
                        std::memcpy(dst, in, size);
                        break;
                    }
                    dst += size;
                }
            }
        }
    }
    buffer->UnmapVertexStreams();

    // Taken from the pointers so that join and padding indices count too: a joined strip of 5 adds
    // 2 + 5 + 1 = 8. It must be computed before indexOut moves.
    const int written = int(out - indexOut);
    indexOut = out;
    indexCount += written;
    // chunkStride has to equal the packed size of the channels written, or the next sub-mesh would
    // not start where this one ended.
    vertexOut += vertexCount * size_t(chunkStride);
    vertexBase += int(vertexCount);
}

} // namespace Mirel
