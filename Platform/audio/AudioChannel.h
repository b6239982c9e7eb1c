#pragma once

// A handle of one playback. It stays a plain value that can be copied and
// kept; once the playback ends (its sound ran out, it was stopped, or its
// slot went to another playback) every call through it answers
// kAudioErrInvalidHandle.

#include "Platform/audio/AudioKitTypes.h"
#include "Platform/audio/AudioResult.h"

#include <cstdint>

namespace Mirel
{

class AudioSystem;
class AudioChannelGroup;

class AudioChannel
{
public:
    AudioChannel() {}
    bool IsNull() const { return m_System == nullptr; }
    bool operator==(const AudioChannel& other) const
    {
        return m_System == other.m_System && m_Index == other.m_Index && m_Generation == other.m_Generation;
    }
    bool operator!=(const AudioChannel& other) const { return !(*this == other); }

    AudioResult Stop();
    AudioResult SetPaused(bool paused);
    AudioResult GetPaused(bool* paused) const;
    // True from the start of the playback until it ends (also while paused
    // or waiting for its delayed start).
    AudioResult IsPlaying(bool* playing) const;
    AudioResult SetVolume(float volume);
    AudioResult GetVolume(float* volume) const;
    // Playback rate in samples per second; the sound's own rate plays at
    // pitch 1.
    AudioResult SetFrequency(float frequency);
    AudioResult GetFrequency(float* frequency) const;
    AudioResult SetPan(float pan);
    AudioResult GetPan(float* pan) const;
    AudioResult SetMute(bool mute);
    AudioResult GetMute(bool* mute) const;
    AudioResult SetPriority(int priority);
    AudioResult GetPriority(int* priority) const;
    // kAudioModeLoopOff / kAudioModeLoopNormal and kAudioMode2D / kAudioMode3D.
    AudioResult SetMode(uint32_t mode);
    AudioResult GetMode(uint32_t* mode) const;
    AudioResult SetPosition(uint32_t position, int timeUnit);
    AudioResult GetPosition(uint32_t* position, int timeUnit) const;
    // Starts the channel at this DSP clock (output samples) once it is
    // unpaused; a clock already passed starts it at once.
    AudioResult SetDelay(uint64_t dspClockStart);
    AudioResult SetChannelGroup(AudioChannelGroup* group);
    AudioResult GetChannelGroup(AudioChannelGroup** group) const;
    AudioResult SetUserData(void* data);
    AudioResult GetUserData(void** data) const;

    AudioResult Set3DAttributes(const AudioVector& position, const AudioVector& velocity);
    AudioResult Set3DMinMaxDistance(float minDistance, float maxDistance);
    AudioResult Get3DMinMaxDistance(float* minDistance, float* maxDistance) const;
    AudioResult Set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    AudioResult Get3DConeSettings(float* insideAngle, float* outsideAngle, float* outsideVolume) const;
    AudioResult Set3DConeOrientation(const AudioVector& orientation);
    AudioResult Set3DDopplerLevel(float level);
    AudioResult Get3DDopplerLevel(float* level) const;
    AudioResult Set3DPanLevel(float level);
    AudioResult Set3DSpread(float degrees);

private:
    friend class AudioSystem;
    AudioChannel(AudioSystem* system, int index, uint32_t generation)
        : m_System(system)
        , m_Index(index)
        , m_Generation(generation)
    {
    }

    AudioSystem* m_System = nullptr;
    int m_Index = -1;
    uint32_t m_Generation = 0;
};

} // namespace Mirel
