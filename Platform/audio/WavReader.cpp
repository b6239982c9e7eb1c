/*
 * Turns RIFF WAVE bytes into interleaved signed 16-bit samples, either from a whole file in memory
 * or piece by piece for a stream. Both paths share the format chunk parser, the layout check and
 * the sample conversion, so they accept the same encodings. A stream first calls
 * ReadWavStreamHeader with a growing run of the file's first bytes until it stops asking for more,
 * then passes the format it filled in to ConvertWavFrames. Nothing is kept between calls, so each
 * header attempt parses again from the first byte.
 */
#include "Platform/audio/WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Mirel
{

namespace
{

// Builds the value byte by byte, lowest first, so neither the alignment of p nor the host's byte
// order matters. The caller must have checked that four bytes are there.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ReadU16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

const uint16_t kFormatPCM = 1;
const uint16_t kFormatFloat = 3;
const uint16_t kFormatExtensible = 0xFFFE;
// More than a day of stereo audio at 48 kHz is not a sound effect.
const size_t kMaxFrames = size_t(48000) * 60 * 60 * 24;

// Converts one little-endian sample of bits / 8 bytes. Integers wider than 16 bits keep their top
// 16 and drop the rest without rounding. Floats are scaled by 32767 and clamped, so 1.0 gives
// 32767 and -1.5 gives -32768.
int16_t ConvertSample(const uint8_t* p, int bits, bool isFloat)
{
    if (isFloat)
    {
        float value;
        std::memcpy(&value, p, 4);
        // NaN passes through both clamps below, and its conversion to an integer is not defined,
        // so it becomes silence here.
        if (!(value == value))
            return 0;
        double scaled = double(value) * 32767.0;
        if (scaled > 32767.0)
            scaled = 32767.0;
        if (scaled < -32768.0)
            scaled = -32768.0;
        return int16_t(std::lrint(scaled));
    }
    switch (bits)
    {
    case 8:
        // Samples of 8 bits are unsigned around 128: 0 gives -32768, 128 gives 0 and 255 gives
        // 32512.
        return int16_t((int(p[0]) - 128) * 256);
    case 16:
        return int16_t(ReadU16(p));
    case 24:
        // Skips the lowest byte: 0x123456 becomes 0x1234.
        return int16_t(ReadU16(p + 1));
    default:
        return int16_t(ReadU16(p + 2));
    }
}

// Reads a "fmt " chunk's body; false when it is too short.
bool ReadFormatChunk(const uint8_t* body, size_t chunkSize, uint16_t& encoding, int& channels, uint32_t& frequency,
                     int& blockAlign, int& bits)
{
    // The fields read below end at byte 16 of the body.
    if (chunkSize < 16)
        return false;
    encoding = ReadU16(body);
    channels = ReadU16(body + 2);
    frequency = ReadU32(body + 4);
    blockAlign = ReadU16(body + 12);
    bits = ReadU16(body + 14);
    if (encoding == kFormatExtensible)
    {
        // The sub-format GUID starts with the plain format code.
        if (chunkSize < 40)
            return false;
        encoding = ReadU16(body + 24);
    }
    return true;
}

// Whether the reader takes the layout.
bool IsSupportedLayout(uint16_t encoding, int channels, uint32_t frequency, int blockAlign, int bits)
{
    const bool isFloat = encoding == kFormatFloat;
    if (encoding != kFormatPCM && !isFloat)
        return false;
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;
    if (channels < 1 || channels > 2 || frequency < 1000 || frequency > 192000)
        return false;
    // Frames must be tightly packed: 24-bit stereo needs 6 bytes. Passing this test also means
    // blockAlign is not zero, which the callers rely on when they divide by it.
    return blockAlign == bits / 8 * channels;
}

} // namespace

bool LooksLikeWav(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return data != nullptr && size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 &&
           std::memcmp(bytes + 8, "WAVE", 4) == 0;
}

// Walks the chunks, remembers where the format and samples are, and converts only after everything
// has been checked, so a failure leaves out empty. The two chunks may come in either order, and a
// repeated one replaces the earlier.
AudioResult ReadWav(const void* data, size_t size, WavData& out)
{
    out = WavData();
    if (!LooksLikeWav(data, size))
        return kAudioErrFormat;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The RIFF size may claim less than was given (trailing bytes are
    // ignored) but never more.
    size_t end = size_t(ReadU32(bytes + 4)) + 8;
    if (end > size)
        return kAudioErrFormat;

    bool haveFormat = false;
    uint16_t encoding = 0;
    int channels = 0;
    uint32_t frequency = 0;
    int blockAlign = 0;
    int bits = 0;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;

    size_t pos = 12;
    while (pos + 8 <= end)
    {
        const uint8_t* chunk = bytes + pos;
        size_t chunkSize = ReadU32(chunk + 4);
        // Written as a subtraction so that a huge chunk size cannot overflow a sum. The loop
        // condition keeps the right side from going below zero.
        if (chunkSize > end - pos - 8)
            return kAudioErrFormat;
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (!ReadFormatChunk(body, chunkSize, encoding, channels, frequency, blockAlign, bits))
                return kAudioErrFormat;
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            samples = body;
            sampleBytes = chunkSize;
        }
        // Chunks are padded to an even length; a missing pad byte at the very
        // end is tolerated.
        pos += 8 + chunkSize + (chunkSize & 1);
    }

    if (!haveFormat || samples == nullptr)
        return kAudioErrFormat;
    if (!IsSupportedLayout(encoding, channels, frequency, blockAlign, bits))
        return kAudioErrFormat;
    const bool isFloat = encoding == kFormatFloat;
    const int bytesPerSample = bits / 8;

    // Bytes of an incomplete last frame are dropped: 10 bytes at 4 per frame give 2 frames.
    const size_t frames = sampleBytes / size_t(blockAlign);
    if (frames == 0 || frames > kMaxFrames)
        return kAudioErrFormat;

    out.frequency = int(frequency);
    out.channels = channels;
    out.bitsPerSample = bits;
    out.isFloat = isFloat;
    out.frames = frames;
    out.samples.resize(frames * size_t(channels));
    for (size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = ConvertSample(samples + i * size_t(bytesPerSample), bits, isFloat);
    return kAudioOK;
}

AudioResult ReadWavStreamHeader(const void* data, size_t size, size_t totalSize, WavStreamFormat& out)
{
    out = WavStreamFormat();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Without data there are no bytes to judge, so the call asks for more or, for a file under 12
    // bytes, fails.
    if (data == nullptr)
        size = 0;
    size = std::min(size, totalSize);
    // The identifiers are judged as soon as they are there.
    if ((size >= 4 && std::memcmp(bytes, "RIFF", 4) != 0) || (size >= 12 && std::memcmp(bytes + 8, "WAVE", 4) != 0))
        return kAudioErrFormat;
    if (size < 12)
        return totalSize < 12 ? kAudioErrFormat : kAudioErrNotReady;
    // Every chunk lies within the RIFF size, which lies within the file.
    const size_t end = size_t(ReadU32(bytes + 4)) + 8;
    if (end > totalSize)
        return kAudioErrFormat;

    bool haveFormat = false;
    uint16_t encoding = 0;
    int channels = 0;
    uint32_t frequency = 0;
    int blockAlign = 0;
    int bits = 0;
    size_t pos = 12;
    while (true)
    {
        // Tested before the bytes at hand: passing the RIFF end without a data chunk is final,
        // while running out of bytes only means trying again with more.
        if (pos + 8 > end)
            return kAudioErrFormat;
        if (pos + 8 > size)
            return kAudioErrNotReady;
        const uint8_t* chunk = bytes + pos;
        const size_t chunkSize = ReadU32(chunk + 4);
        if (chunkSize > end - pos - 8)
            return kAudioErrFormat;
        // Only this chunk's header has to be present. The format must already be known, since the
        // walk stops here.
        if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat || !IsSupportedLayout(encoding, channels, frequency, blockAlign, bits))
                return kAudioErrFormat;
            if (chunkSize / size_t(blockAlign) == 0 || chunkSize / size_t(blockAlign) > kMaxFrames)
                return kAudioErrFormat;
            out.frequency = int(frequency);
            out.channels = channels;
            out.bitsPerSample = bits;
            out.isFloat = encoding == kFormatFloat;
            out.blockAlign = blockAlign;
            // With a 16-byte format chunk right after the RIFF header, the data chunk starts at 36
            // and its samples at 44.
            out.dataOffset = pos + 8;
            out.dataSize = chunkSize;
            return kAudioOK;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (pos + 8 + chunkSize > size)
                return kAudioErrNotReady;
            if (!ReadFormatChunk(chunk + 8, chunkSize, encoding, channels, frequency, blockAlign, bits))
                return kAudioErrFormat;
            haveFormat = true;
        }
        // The skipped body need not have arrived: pos may pass size, and the next round then asks
        // for more bytes.
        pos += 8 + chunkSize + (chunkSize & 1);
    }
}

// Needs a format filled in by a successful ReadWavStreamHeader, frames * blockAlign bytes of data
// and room for frames * channels samples in out.
void ConvertWavFrames(const uint8_t* data, size_t frames, const WavStreamFormat& format, int16_t* out)
{
    const size_t bytesPerSample = size_t(format.bitsPerSample / 8);
    const size_t samples = frames * size_t(format.channels);
    for (size_t i = 0; i < samples; ++i)
        out[i] = ConvertSample(data + i * bytesPerSample, format.bitsPerSample, format.isFloat);
}

} // namespace Mirel
