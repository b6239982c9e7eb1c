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

// Where a WAV file's samples lie and how they are laid out, read from the
// file's first bytes (a stream reads the samples itself afterwards).
struct WavStreamFormat
{
    int frequency = 0;
    int channels = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    // Bytes of one frame in the file.
    int blockAlign = 0;
    // The "data" chunk's body: where it starts in the file and its length.
    size_t dataOffset = 0;
    size_t dataSize = 0;
};

// True when the bytes start like a RIFF WAVE file (enough to choose the
// decoder; ReadWav checks the rest).
bool LooksLikeWav(const void* data, size_t size);

AudioResult ReadWav(const void* data, size_t size, WavData& out);

// Reads the header of a WAV file from its first size bytes, of a file of
// totalSize bytes (SIZE_MAX when not known): kAudioOK once the "fmt " chunk
// and the start of the "data" chunk are among them, kAudioErrNotReady while
// more bytes are needed, kAudioErrFormat when the file cannot be one the
// reader takes (a chunk past the file's end among the reasons). The "fmt "
// chunk must come before the samples.
AudioResult ReadWavStreamHeader(const void* data, size_t size, size_t totalSize, WavStreamFormat& out);

// Converts whole frames of the file's samples into signed 16-bit ones.
void ConvertWavFrames(const uint8_t* data, size_t frames, const WavStreamFormat& format, int16_t* out);

} // namespace Mirel
