#pragma once

// A bounds-checked reader of RIFF WAVE files held in memory: integer PCM of
// 8, 16, 24 or 32 bits and IEEE float of 32 bits, one or two channels. Every
// length in the file is checked against the bytes actually given; anything
// else (a truncated chunk, a missing "fmt " or "data" chunk, an unsupported
// encoding) is a format failure, never a read past the end.

#include "Platform/audio/AudioResult.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirel
{

struct WavData
{
    int frequency = 0;
    int channels = 0;
    // Bits per sample of the file (8, 16, 24 or 32).
    int bitsPerSample = 0;
    bool isFloat = false;
    // Frames (one sample per channel) in the data chunk.
    size_t frames = 0;
    // The samples as signed 16-bit, interleaved.
    std::vector<int16_t> samples;
};

// True when the bytes start like a RIFF WAVE file (enough to choose the
// decoder; ReadWav checks the rest).
bool LooksLikeWav(const void* data, size_t size);

AudioResult ReadWav(const void* data, size_t size, WavData& out);

} // namespace Mirel
