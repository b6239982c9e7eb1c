#include "Runtime/Math/Random.h"

#include <algorithm>

namespace Mirel
{

float RangedRandom(Random& random, float min, float max)
{
    // 23 random bits scaled by one unit of the last place above 2^-23, so
    // that the largest value rounds to exactly 1 and min itself is reachable.
    const float f = float(random.Get() & 0x7FFFFFu) * 1.1920930e-7f;
    const float value = f * min + (1.0f - f) * max;
    // The two products are rounded apart, so their sum can stray a unit in
    // the last place past a bound (equal bounds could give a neighbour of
    // the bound): the draw is held to the range.
    const float low = std::min(min, max), high = std::max(min, max);
    return std::min(std::max(value, low), high);
}

int RangedRandom(Random& random, int min, int max)
{
    // The span and the sum are taken on unsigned words: the full int range
    // has a span that does not fit an int.
    if (min < max)
    {
        const uint32_t span = uint32_t(max) - uint32_t(min);
        return int(uint32_t(min) + random.Get() % span);
    }
    if (min > max)
    {
        const uint32_t span = uint32_t(min) - uint32_t(max);
        return int(uint32_t(min) - random.Get() % span);
    }
    return min;
}

} // namespace Mirel
