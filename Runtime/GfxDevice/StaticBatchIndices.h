#pragma once

// Index helpers of draw batching: the next power of two, and the joining of
// sub-mesh index lists into one list for static batches.

#include <cstdint>
#include <vector>

namespace Mirel
{

// The smallest power of two not below v; 0 for 0.
unsigned NextPowerOfTwo(unsigned v);

// What a sub-mesh tells about its indices.
struct SubMeshIndexRange
{
    const uint16_t* indices; // the sub-mesh's first index
    int indexCount;
    bool isStrip;
    int vertexCount;
};

// Appends the sub-mesh's indices; a strip after others is joined by two
// degenerate triangles, and a strip of odd length repeats its last index so
// that the next one keeps its winding. Answers the sub-mesh's vertex count.
int AppendStripIndices(std::vector<uint16_t>& list, const SubMeshIndexRange& subMesh);

// The process-wide index list of static batches (room for 24,576 bytes
// reserved on first use); FreeStaticBatchIndexList releases it.
std::vector<uint16_t>& GetStaticBatchIndexList();
void FreeStaticBatchIndexList();

} // namespace Mirel
