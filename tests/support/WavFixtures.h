#pragma once

// RIFF WAVE files made on the spot (a sine of a given pitch, or silence), so
// that audio tests, benchmarks and fuzz seeds need no sample files.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Mirel
{

inline void AppendU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline void AppendU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// A PCM WAVE file: 8 or 16 bits, every channel the same sine of the given
// peak amplitude (0..1); pitch 0 gives a constant of that amplitude.
inline std::vector<uint8_t> MakeSineWav(double pitch, int sampleRate, size_t frames, double amplitude = 0.5,
                                        int channels = 1, int bits = 16)
{
    const int bytesPerSample = bits / 8;
    const uint32_t dataSize = uint32_t(frames * size_t(channels) * size_t(bytesPerSample));
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    AppendU32(out, 36 + dataSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    AppendU32(out, 16);
    AppendU16(out, 1);
    AppendU16(out, uint16_t(channels));
    AppendU32(out, uint32_t(sampleRate));
    AppendU32(out, uint32_t(sampleRate * channels * bytesPerSample));
    AppendU16(out, uint16_t(channels * bytesPerSample));
    AppendU16(out, uint16_t(bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    AppendU32(out, dataSize);
    const double kTwoPi = 6.283185307179586;
    for (size_t i = 0; i < frames; ++i)
    {
        const double value = pitch > 0 ? amplitude * std::sin(kTwoPi * pitch * double(i) / sampleRate) : amplitude;
        for (int c = 0; c < channels; ++c)
        {
            if (bits == 8)
                out.push_back(uint8_t(std::lround(128.0 + value * 127.0)));
            else
                AppendU16(out, uint16_t(int16_t(std::lround(value * 32767.0))));
        }
    }
    return out;
}

} // namespace Mirel
