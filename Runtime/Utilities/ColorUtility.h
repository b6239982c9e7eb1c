#pragma once

#include <cstdint>

namespace Mirel
{

// Interpolates two packed 32-bit colours (four 8-bit channels, byte 0 the
// lowest) with an 8-bit weight t (the fraction times 255, rounded): each byte
// is a + ((b - a) * t) / 256, two bytes at a time in 16-bit lanes. t = 0 gives
// a exactly; t = 255 gives a value within one step of b.
inline uint32_t LerpColorRGBA32(uint32_t a, uint32_t b, uint32_t t)
{
    const uint32_t mask = 0x00FF00FFu;
    uint32_t rb = (a & mask) + ((((b & mask) - (a & mask)) * t) >> 8);
    uint32_t ag = (a & ~mask) + ((((b >> 8) & mask) - ((a >> 8) & mask)) * t);
    return (rb & mask) | (ag & ~mask);
}

} // namespace Mirel
