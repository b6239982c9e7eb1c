#include "Runtime/Math/Random.h"

namespace Mirel
{

float RangedRandom(Random& random, float min, float max)
{
    // 23 random bits scaled by one unit of the last place above 2^-23, so
    // that the largest value rounds to exactly 1 and min itself is reachable.
    const float f = float(random.Get() & 0x7FFFFFu) * 1.1920930e-7f;
    return f * min + (1.0f - f) * max;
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
