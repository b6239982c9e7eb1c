#pragma once

// One decoded sound of the kit: its samples live in a mixer buffer (or, made
// before the loopback device opened, in the sound until it does); the format
// fields describe the source data.

#include "Platform/audio/AudioResult.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirel
{

class AudioSystem;
class AudioSound;

// Fills a stream's buffer with length bytes of 16-bit samples; an answer
// other than kAudioOK leaves that stretch silent.
typedef AudioResult (*AudioPCMReadCallback)(AudioSound* sound, void* data, unsigned length);

// A sound whose samples a callback gives while it plays (a user stream).
struct AudioStreamInfo
{
    int channels = 1;
    int frequency = 22050;
    // Bytes asked of the callback at a time.
    unsigned decodeBufferSize = 4096;
    AudioPCMReadCallback read = nullptr;
    void* userData = nullptr;
};

// A stream over a file that the engine reads for the kit: the kit opens it
// by name (any pointer the engine understands), reads it in pieces as it
// plays and seeks in it to play it again. Reads may come back short: with
// kAudioErrFileEOF and the bytes there were, or kAudioErrNotReady with none.
typedef AudioResult (*AudioFileOpenCallback)(const void* name, uint32_t* fileSize, void** handle, void** userData);
typedef AudioResult (*AudioFileCloseCallback)(void* handle, void* userData);
typedef AudioResult (*AudioFileReadCallback)(void* handle, void* buffer, uint32_t bytes, uint32_t* bytesRead,
                                             void* userData);
typedef AudioResult (*AudioFileSeekCallback)(void* handle, uint32_t position, void* userData);

struct AudioFileStreamInfo
{
    AudioFileOpenCallback open = nullptr;
    AudioFileCloseCallback close = nullptr;
    AudioFileReadCallback read = nullptr;
    AudioFileSeekCallback seek = nullptr;
    // Bytes of 16-bit samples decoded at a time.
    unsigned decodeBufferSize = 16384;
};

class AudioSound
{
public:
    void* GetUserData() const { return m_UserData; }
    // A sound whose samples the kit fetches while it plays: a PCM stream or
    // a file stream.
    bool IsUserStream() const { return m_Read != nullptr || m_File != nullptr; }
    bool IsFileStream() const { return m_File != nullptr; }
    // A file stream that has given all its samples.
    bool HasStreamEnded() const;
    AudioResult GetFormat(int* channels, int* bitsPerSample) const;
    AudioResult GetDefaults(float* frequency) const;
    // Length in samples of one channel (kAudioTimeUnitPCM) or milliseconds.
    AudioResult GetLength(uint32_t* length, int timeUnit) const;
    AudioResult SetMode(uint32_t mode);
    uint32_t GetMode() const { return m_Mode; }
    // Stops every channel that plays the sound and frees it.
    AudioResult Release();

private:
    friend class AudioSystem;
    friend class AudioChannel;
    struct FileStream;
    AudioSound() {}
    ~AudioSound() {}

    AudioSystem* m_System = nullptr;
    unsigned m_Buffer = 0;
    // 16-bit samples waiting for the output to open.
    std::vector<int16_t> m_WaitingSamples;
    int m_Channels = 0;
    int m_Bits = 0;
    int m_Frequency = 0;
    size_t m_Frames = 0;
    uint32_t m_Mode = 0;
    AudioPCMReadCallback m_Read = nullptr;
    void* m_UserData = nullptr;
    unsigned m_DecodeBufferSize = 0;
    FileStream* m_File = nullptr;
};

} // namespace Mirel
