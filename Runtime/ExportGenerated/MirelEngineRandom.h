#pragma once

// Internal calls of MirelEngine.Random, and the generator they draw from.

#include "Runtime/Math/Random.h"

namespace Mirel
{

// The one generator of the scripts' random numbers, seeded when the program
// starts from the calendar time in seconds. Tests reseed it for a known
// sequence.
Random& GetScriptingRandom();

float Random_CUSTOM_Range(float min, float max);
int Random_CUSTOM_RandomRangeInt(int min, int max);
void Random_Set_Custom_PropSeed(int seed);

} // namespace Mirel
