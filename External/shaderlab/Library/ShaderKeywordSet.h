#pragma once

// A set of shader keywords as the bits of their keyword-map indices (bit n =
// keyword n), and the global set: the keywords switched on for the next
// draws.

#include <cstdint>

namespace Mirel
{

class ShaderKeywordSet
{
public:
    void Enable(int index) { m_Mask |= Bit(index); }
    void Disable(int index) { m_Mask &= ~Bit(index); }
    bool IsEnabled(int index) const { return (m_Mask & Bit(index)) != 0; }
    uint32_t GetMask() const { return m_Mask; }
    void Reset() { m_Mask = 0; }

private:
    static uint32_t Bit(int index) { return index >= 0 && index < 32 ? (1u << index) : 0u; }
    uint32_t m_Mask = 0;
};

inline ShaderKeywordSet& GetGlobalShaderKeywords()
{
    static ShaderKeywordSet keywords;
    return keywords;
}

} // namespace Mirel
