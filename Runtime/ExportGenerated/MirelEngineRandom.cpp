#include "Runtime/ExportGenerated/MirelEngineRandom.h"

#include <ctime>

namespace Mirel
{

namespace
{
// Seeded during static initialisation, before any script can draw from it.
Random gScriptingRandom(uint32_t(std::time(nullptr)));
} // namespace

Random& GetScriptingRandom()
{
    return gScriptingRandom;
}

float Random_CUSTOM_Range(float min, float max)
{
    return RangedRandom(gScriptingRandom, min, max);
}

int Random_CUSTOM_RandomRangeInt(int min, int max)
{
    return RangedRandom(gScriptingRandom, min, max);
}

void Random_Set_Custom_PropSeed(int seed)
{
    gScriptingRandom.SetSeed(uint32_t(seed));
}

} // namespace Mirel
