#pragma once

// Writes sounds as RIFF WAVE files of 16-bit PCM: what the data-folder
// builder stores in the clips it generates.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirel
{

// A WAVE file of the interleaved samples.
std::vector<uint8_t> WriteWav(const std::vector<int16_t>& samples, int channels, int frequency);

// A mono tone: a sine of the pitch (0: a constant) at the peak amplitude
// (0..1), with a linear fade-out over the last fadeSeconds.
std::vector<uint8_t> MakeToneWav(double pitch, int frequency, double seconds, double amplitude, double fadeSeconds);

} // namespace Mirel
