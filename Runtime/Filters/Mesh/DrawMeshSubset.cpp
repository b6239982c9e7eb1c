/*
 * Turns a sub-mesh number into one DrawVBO call: the mesh first supplies a vertex buffer for the
 * channels in use, then the sub-mesh's byte offset, counts and vertex range are passed on.
 */
#include "Runtime/Filters/Mesh/DrawMeshSubset.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/VBO.h"

#include <algorithm>

namespace Mirel
{

void DrawMeshSubset(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex)
{
    unsigned missing = 0;
    VBO* buffer = mesh.GetVertexBuffer(channels.GetSourceMap(), missing);
    if (!buffer)
        return;
    DrawMeshSubsetInternal(*buffer, mesh, channels, subMeshIndex, missing);
}

void DrawMeshSubsetInternal(VBO& buffer, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex,
                            unsigned missingChannels)
{
    const int count = mesh.GetSubMeshCount();
    if (count == 0)
        return;
    // As unsigned, -1 becomes 4294967295, so the minimum is the last sub-mesh for negative numbers
    // too.
    const unsigned index = std::min(static_cast<unsigned>(subMeshIndex), static_cast<unsigned>(count - 1));
    const SubMesh& subMesh = mesh.GetSubMesh(static_cast<int>(index));
    const uint64_t indexSize = mesh.Uses16BitIndices() ? 2 : 4;
    // Summed in 64 bits, as the 32-bit byte offset plus the size of the range could wrap and pass
    // the test.
    if (uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * indexSize > mesh.GetIndexBuffer().size())
        return;
    buffer.DrawVBO(channels, static_cast<int>(subMesh.firstByte), static_cast<int>(subMesh.indexCount),
                   subMesh.isTriStrip != 0, static_cast<int>(subMesh.triangleCount),
                   static_cast<int>(subMesh.firstVertex), static_cast<int>(subMesh.vertexCount),
                   static_cast<int>(missingChannels));
}

} // namespace Mirel
