/*
 * Joins sub-mesh index lists into one 16-bit list kept in the graphics device state, so its
 * storage is reused from batch to batch until it is freed.
 */
#include "Runtime/GfxDevice/StaticBatchIndices.h"

#include "Runtime/GfxDevice/GraphicsDeviceState.h"

#include <memory>

namespace Mirel
{

unsigned NextPowerOfTwo(unsigned v)
{
    // Copies the top bit of v - 1 into the bits below it: 5 becomes 4, then 7, and returns 8; 0
    // wraps round to all ones and returns 0.
    v -= 1;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return v + 1;
}

int AppendStripIndices(std::vector<uint16_t>& list, const SubMeshIndexRange& subMesh)
{
    if (subMesh.indexCount <= 0 || subMesh.indices == nullptr)
        return subMesh.vertexCount;
    if (subMesh.isStrip && !list.empty())
    {
        const uint16_t last = list.back();
        list.push_back(last);
        list.push_back(subMesh.indices[0]);
    }
    list.insert(list.end(), subMesh.indices, subMesh.indices + subMesh.indexCount);
    if (subMesh.isStrip && (subMesh.indexCount & 1))
    {
        // An even length keeps the next strip starting at an even position: 3 indices become 4,
        // and the two joining ones make 6.
        const uint16_t last = list.back();
        list.push_back(last);
    }
    return subMesh.vertexCount;
}

std::vector<uint16_t>& GetStaticBatchIndexList()
{
    std::unique_ptr<std::vector<uint16_t>>& indices = gGraphicsDeviceState->staticBatchIndices;
    if (!indices)
    {
        indices.reset(new std::vector<uint16_t>());
        indices->reserve(24576 / sizeof(uint16_t));
    }
    return *indices;
}

void FreeStaticBatchIndexList()
{
    gGraphicsDeviceState->staticBatchIndices.reset();
}

} // namespace Mirel
