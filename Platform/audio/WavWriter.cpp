/*
 * Builds complete WAVE files in memory, with a fixed 44-byte header followed by 16-bit samples.
 * MakeToneWav computes a mono tone and passes it to WriteWav, which writes each number lowest byte
 * first through the two Put helpers.
 */
#include "Platform/audio/WavWriter.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

namespace
{

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

} // namespace

std::vector<uint8_t> WriteWav(const std::vector<int16_t>& samples, int channels, int frequency)
{
    const uint32_t dataSize = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataSize);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36.
    PutU32(out, 36 + dataSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, uint16_t(channels));
    PutU32(out, uint32_t(frequency));
    PutU32(out, uint32_t(frequency * channels * 2));
    PutU16(out, uint16_t(channels * 2));
    PutU16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, dataSize);
    for (int16_t sample : samples)
        PutU16(out, uint16_t(sample));
    return out;
}

std::vector<uint8_t> MakeToneWav(double pitch, int frequency, double seconds, double amplitude, double fadeSeconds)
{
    // A negative length gives no frames, and so a file with only a header.
    const size_t frames = size_t(std::max(0.0, seconds) * frequency);
    const double fadeFrames = std::max(0.0, fadeSeconds) * frequency;
    std::vector<int16_t> samples(frames);
    const double kTwoPi = 6.283185307179586;
    for (size_t i = 0; i < frames; ++i)
    {
        // Counts down to 1 at the last frame, so a 100-frame fade ends at 0.01 of the amplitude.
        const double left = double(frames - i);
        const double fade = fadeFrames > 0.0 && left < fadeFrames ? left / fadeFrames : 1.0;
        const double value = pitch > 0.0 ? std::sin(kTwoPi * pitch * double(i) / frequency) : 1.0;
        // Clamped before scaling so that the result fits in 16 bits.
        samples[i] = int16_t(std::lround(std::max(-1.0, std::min(1.0, value * amplitude * fade)) * 32767.0));
    }
    return WriteWav(samples, 1, frequency);
}

} // namespace Mirel
