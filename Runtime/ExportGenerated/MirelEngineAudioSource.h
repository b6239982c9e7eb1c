#pragma once

// The start of MirelEngine.AudioSource, whose delay is rescaled to the
// output rate.

#include "Runtime/Mono/MonoIncludes.h"

#include <cstdint>

namespace Mirel
{

class AudioSystem;

void AudioSource_CUSTOM_Play(MonoObject* self, uint64_t delay);

// A delay in samples at 44100 per second as output samples of the system.
uint64_t ScaleStartDelayToOutputRate(uint64_t delay, AudioSystem* system);

} // namespace Mirel
