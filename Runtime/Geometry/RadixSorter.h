#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirel
{

// A least-significant-byte-first radix sort over 32-bit keys that answers
// ranks (key indices in ascending key order) rather than moving keys. Each
// pass is stable and starts from the previous call's order while the key
// count stays the same, so successive calls sort by several keys at once:
// the last call's key is the primary one.
class RadixSorter
{
public:
    // The ranks of keys[0..count), ascending; signedKeys compares the keys as
    // two's-complement integers. The array stays valid until the next call.
    const uint32_t* SortInts(const uint32_t* keys, size_t count, bool signedKeys);

private:
    void ResetRanks(size_t count);

    std::vector<uint32_t> m_Ranks;
    std::vector<uint32_t> m_Ranks2;
    size_t m_CurrentCount = 0;
};

} // namespace Mirel
