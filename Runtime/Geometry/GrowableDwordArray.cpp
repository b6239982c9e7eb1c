/*
 * Stores values in a chain of doubling blocks, filling only the last one, and joins them in append
 * order when a flat copy is asked for.
 */
#include "Runtime/Geometry/GrowableDwordArray.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Mirel
{

// 4096 bytes make 1024 values; the minimum of one keeps the doubling from sticking at zero.
GrowableDwordArray::GrowableDwordArray(size_t firstBlockBytes)
    : m_FirstBlockValues(std::max<size_t>(1, firstBlockBytes / sizeof(uint32_t)))
{
}

bool GrowableDwordArray::Append(uint32_t value)
{
    if (m_Blocks.empty() || m_Blocks.back().used == m_Blocks.back().capacity)
    {
        const size_t capacity = m_Blocks.empty() ? m_FirstBlockValues : m_Blocks.back().capacity * 2;
        Block block;
        block.values.reset(new (std::nothrow) uint32_t[capacity]);
        // Leaves before the chain or the count has changed.
        if (!block.values)
            return false;
        block.capacity = capacity;
        m_Blocks.push_back(std::move(block));
    }
    Block& current = m_Blocks.back();
    current.values[current.used++] = value;
    ++m_Count;
    return true;
}

bool GrowableDwordArray::Flatten()
{
    // Dropped first, so a failed allocation leaves no flat buffer and a zero count.
    m_Flat.reset();
    m_FlatCount = 0;
    if (m_Count == 0)
        return true;
    m_Flat.reset(new (std::nothrow) uint32_t[m_Count]);
    if (!m_Flat)
        return false;
    size_t at = 0;
    for (const Block& block : m_Blocks)
    {
        std::memcpy(m_Flat.get() + at, block.values.get(), block.used * sizeof(uint32_t));
        at += block.used;
    }
    m_FlatCount = m_Count;
    return true;
}

} // namespace Mirel
