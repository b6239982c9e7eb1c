/*
 * Draws script random numbers from the one generator in gScriptingState, which must be set before
 * any call; reseeding affects both range calls.
 */
#include "Runtime/ExportGenerated/MirelEngineRandom.h"

#include "Runtime/Mono/ScriptingState.h"

namespace Mirel
{

Random& GetScriptingRandom()
{
    return gScriptingState->random;
}

float Random_CUSTOM_Range(float min, float max)
{
    return RangedRandom(gScriptingState->random, min, max);
}

int Random_CUSTOM_RandomRangeInt(int min, int max)
{
    return RangedRandom(gScriptingState->random, min, max);
}

void Random_Set_Custom_PropSeed(int seed)
{
    // A seed of -1 wraps to 4294967295.
    gScriptingState->random.SetSeed(uint32_t(seed));
}

} // namespace Mirel
