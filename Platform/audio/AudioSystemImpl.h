#pragma once

// The private half of the audio system: the playback slots behind channel
// handles and the file streams behind stream sounds. Only the kit's own
// sources include this.

#include "Platform/audio/AudioSystem.h"
#include "Platform/audio/WavReader.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirel
{

struct AudioSystem::Slot
{
    ALuint source = 0;
    uint32_t generation = 1;
    bool inUse = false;
    AudioSound* sound = nullptr;
    AudioChannelGroup* group = nullptr;
    bool paused = true;
    // alSourcePlay has been issued for this playback.
    bool started = false;
    bool hasDelay = false;
    uint64_t delayClock = 0;
    float volume = 1.0f;
    float frequency = 0.0f;
    float pan = 0.0f;
    bool mute = false;
    int priority = 128;
    uint32_t mode = 0;
    AudioVector position;
    AudioVector velocity;
    AudioVector coneOrientation;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float coneInside = 360.0f;
    float coneOutside = 360.0f;
    float coneOutsideVolume = 1.0f;
    float dopplerLevel = 1.0f;
    float panLevel = 1.0f;
    float spread = 0.0f;
    float rolloff = 1.0f;
    void* userData = nullptr;
    // A user stream's own buffers, queued on the source in turn.
    std::vector<ALuint> streamBuffers;
    // The direct-path filter the group's units give the source.
    ALuint directFilter = 0;
};

struct AudioSound::FileStream
{
    AudioFileStreamInfo info;
    void* handle = nullptr;
    void* userData = nullptr;
    WavStreamFormat format;
    // The file's end as announced at opening, and the samples' end.
    size_t fileSize = 0;
    size_t dataEnd = 0;
    // Where the next read begins in the file.
    size_t position = 0;
    // Bytes read but not yet decoded (part of a frame among them).
    std::vector<uint8_t> pending;
    // Nothing has been decoded since opening or the last seek.
    bool fresh = true;
    bool ended = false;
};

inline ALCdevice* Device(void* device)
{
    return static_cast<ALCdevice*>(device);
}

} // namespace Mirel
