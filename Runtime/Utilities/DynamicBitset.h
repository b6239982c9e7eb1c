#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Mirel
{

// A bit set of run-time size over 32-bit words: bit i lives in word i / 32 at
// position i mod 32.
class DynamicBitset
{
public:
    DynamicBitset() {}

    uint32_t size() const { return m_BitCount; }
    uint32_t word_count() const { return uint32_t(m_Words.size()); }
    const uint32_t* words() const { return m_Words.empty() ? nullptr : m_Words.data(); }

    bool test(uint32_t bit) const { return (m_Words[bit >> 5] >> (bit & 31)) & 1u; }
    void set(uint32_t bit, bool value = true)
    {
        uint32_t mask = 1u << (bit & 31);
        if (value)
            m_Words[bit >> 5] |= mask;
        else
            m_Words[bit >> 5] &= ~mask;
    }

    // Clears every bit, a word at a time.
    void reset() { std::fill(m_Words.begin(), m_Words.end(), 0u); }

    // Keeps the old bits, fills new ones with value and clears the unused
    // high bits of the last word; resizing to 0 frees the words.
    void resize(uint32_t bits, bool value = false)
    {
        if (bits == 0)
        {
            m_Words.clear();
            m_Words.shrink_to_fit();
            m_BitCount = 0;
            return;
        }
        uint32_t oldBits = m_BitCount;
        m_Words.resize((bits + 31) / 32, value ? ~0u : 0u);
        if (value)
        {
            for (uint32_t bit = oldBits; bit < bits && (bit & 31) != 0; ++bit)
                set(bit, true);
        }
        m_BitCount = bits;
        if (bits & 31)
            m_Words.back() &= (1u << (bits & 31)) - 1u;
    }

private:
    uint32_t m_BitCount = 0;
    std::vector<uint32_t> m_Words;
};

} // namespace Mirel
