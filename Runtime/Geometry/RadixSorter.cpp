/*
 * Sorts 32-bit keys by producing a list of their indices in ascending order; the keys themselves
 * stay in place. One pass counts all four bytes and detects keys already in order, then up to four
 * stable passes reorder the indices from the lowest byte to the highest. The order is kept between
 * calls, so a repeat with the same count starts from the last result, and ties keep their places
 * in it. The returned pointer is to the sorter's own storage, which the next call may rewrite.
 */
#include "Runtime/Geometry/RadixSorter.h"

namespace Mirel
{

void RadixSorter::ResetRanks(size_t count)
{
    for (size_t i = 0; i < count; ++i)
        m_Ranks[i] = static_cast<uint32_t>(i);
}

const uint32_t* RadixSorter::SortInts(const uint32_t* keys, size_t count, bool signedKeys)
{
    if (count > m_Ranks.size())
    {
        m_Ranks.resize(count);
        m_Ranks2.resize(count);
        ResetRanks(count);
    }
    else if (count != m_CurrentCount)
    {
        // The previous order may name keys beyond this call's count; only an
        // order of the same length can be continued.
        ResetRanks(count);
    }
    m_CurrentCount = count;
    if (count == 0)
        return m_Ranks.data();

    uint32_t histogram[4][256] = {};
    bool sorted = true;
    uint32_t previous = keys[m_Ranks[0]];
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t key = keys[m_Ranks[i]];
        if (sorted && i > 0)
        {
            const bool less = signedKeys ? static_cast<int32_t>(key) < static_cast<int32_t>(previous) : key < previous;
            if (less)
                sorted = false;
        }
        previous = key;
        for (int b = 0; b < 4; ++b)
            ++histogram[b][(key >> (8 * b)) & 0xFF];
    }
    if (sorted)
        return m_Ranks.data();

    // The counts stay valid throughout, as passes only reorder the keys.
    for (int b = 0; b < 4; ++b)
    {
        const uint32_t* bins = histogram[b];
        const uint32_t firstBin = (keys[m_Ranks[0]] >> (8 * b)) & 0xFF;
        // All keys share this byte, so the pass would change nothing.
        if (bins[firstBin] == count)
            continue;

        uint32_t offsets[256];
        if (signedKeys && b == 3)
        {
            // Negative keys (top bit set) come first.
            uint32_t at = 0;
            // For keys {5, -1} the top bytes are 0x00 and 0xFF: -1 gets slot 0 and 5 slot 1,
            // giving ranks {1, 0}.
            for (int bin = 128; bin < 256; ++bin)
            {
                offsets[bin] = at;
                at += bins[bin];
            }
            for (int bin = 0; bin < 128; ++bin)
            {
                offsets[bin] = at;
                at += bins[bin];
            }
        }
        else
        {
            uint32_t at = 0;
            for (int bin = 0; bin < 256; ++bin)
            {
                offsets[bin] = at;
                at += bins[bin];
            }
        }
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t rank = m_Ranks[i];
            m_Ranks2[offsets[(keys[rank] >> (8 * b)) & 0xFF]++] = rank;
        }
        m_Ranks.swap(m_Ranks2);
    }
    return m_Ranks.data();
}

} // namespace Mirel
