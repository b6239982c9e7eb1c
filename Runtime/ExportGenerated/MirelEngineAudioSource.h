#pragma once

// The start of MirelEngine.AudioSource, whose delay is rescaled to the
// output rate.

#include "Runtime/Mono/MonoIncludes.h"

#include <cstdint>

namespace Mirel
{

class AudioSystem;

void AudioSource_CUSTOM_Play(MonoObject* self, uint64_t delay);

} // namespace Mirel
