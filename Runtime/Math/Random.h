#pragma once

// Marsaglia's xorshift-128 generator: four 32-bit words of state, one word
// out per step. Cheap and deterministic for a given seed, which is all game
// scripts ask of it; not for anything that must be unpredictable.

#include <cstdint>

namespace Mirel
{

class Random
{
public:
    explicit Random(uint32_t seed) { SetSeed(seed); }

    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = seed * 1812433253u + 1u;
        z = seed * 88293849u + 1812433254u;
        w = seed * 1790253981u + 1900727103u;
    }

    // Advances the state and returns the new last word.
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

private:
    uint32_t x, y, z, w;
};

// A float between min and max, both ends included; min may exceed max. One
// step of the generator.
float RangedRandom(Random& random, float min, float max);

// An integer in [min, max) when min < max, in (max, min] when min > max, and
// min without a step of the generator when the two are equal.
int RangedRandom(Random& random, int min, int max);

} // namespace Mirel
