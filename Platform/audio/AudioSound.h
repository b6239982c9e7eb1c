#pragma once

// One decoded sound of the kit: its samples live in a mixer buffer; the
// format fields describe the source data.

#include "Platform/audio/AudioResult.h"

#include <cstddef>
#include <cstdint>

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

class AudioSound
{
public:
    void* GetUserData() const { return m_UserData; }
    bool IsUserStream() const { return m_Read != nullptr; }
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
    AudioSound() {}
    ~AudioSound() {}

    AudioSystem* m_System = nullptr;
    unsigned m_Buffer = 0;
    int m_Channels = 0;
    int m_Bits = 0;
    int m_Frequency = 0;
    size_t m_Frames = 0;
    uint32_t m_Mode = 0;
    AudioPCMReadCallback m_Read = nullptr;
    void* m_UserData = nullptr;
    unsigned m_DecodeBufferSize = 0;
};

} // namespace Mirel
