/*
 * Hands out the caller's blocks directly, cutting the last range at the length.
 */
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <algorithm>

namespace Mirel
{

bool MemoryCacherReadBlocks::PinBlock(size_t block, const unsigned char*& start, const unsigned char*& end)
{
    size_t blockStart = block * kBlockSize;
    if (!m_Blocks || blockStart >= m_Length)
    {
        start = end = nullptr;
        // A start exactly at the length succeeds with an empty range.
        return blockStart == m_Length;
    }
    start = m_Blocks[block];
    end = start + std::min(kBlockSize, m_Length - blockStart);
    return true;
}

} // namespace Mirel
