// Playing sounds on the system's slots: starting, gains and 3D placement,
// the update that collects ended slots and the loopback render.

#include "Platform/audio/AudioSystemImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace Mirel
{

namespace
{

bool Is3D(uint32_t mode)
{
    return (mode & kAudioMode3D) != 0;
}

// Frames rendered in one call to the mixer.
const size_t kRenderBlock = 4096;
const size_t kStreamRenderBlock = 1024;

} // namespace

// Takes a free slot, loads the sound into its source and returns a handle made of the slot's index
// and generation. The handle is cleared first, so a failure never leaves the caller holding an old
// one.
AudioResult AudioSystem::PlaySound(AudioSound* sound, bool paused, AudioChannel* channel)
{
    if (channel == nullptr)
        return kAudioErrInvalidParam;
    *channel = AudioChannel();
    if (!IsInitialized())
        return kAudioErrUninitialized;
    if (sound == nullptr)
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    const AudioResult opened = NeedOutput();
    if (opened != kAudioOK)
        return opened;
    if (!sound->IsUserStream() && sound->m_Buffer == 0)
        return kAudioErrMemory;
    if (sound->m_File != nullptr)
    {
        // A file stream plays on one channel at a time, from its start.
        for (Slot& slot : m_Slots)
            if (slot.inUse && slot.sound == sound)
                FreeSlot(slot);
        AudioSound::FileStream& file = *sound->m_File;
        // A fresh stream keeps the bytes it already has pending. Any other is sought back to its
        // first sample, and a failed seek returns before the read state is touched.
        if (!file.fresh || file.ended)
        {
            const AudioResult seeked =
                file.info.seek != nullptr ? file.info.seek(file.handle, uint32_t(file.format.dataOffset), file.userData)
                                          : kAudioErrFileCouldNotSeek;
            if (seeked != kAudioOK)
                return seeked;
            file.pending.clear();
            file.position = file.format.dataOffset;
            file.dataEnd = file.format.dataOffset + file.format.dataSize;
            file.fresh = true;
            file.ended = false;
        }
    }
    CollectEnded();
    Slot* free = nullptr;
    int index = 0;
    for (Slot& slot : m_Slots)
    {
        if (!slot.inUse && slot.source != 0)
        {
            free = &slot;
            break;
        }
        ++index;
    }
    if (free == nullptr)
        return kAudioErrChannelAlloc;
    Slot& slot = *free;
    const uint32_t generation = slot.generation;
    const ALuint source = slot.source;
    const ALuint directFilter = slot.directFilter;
    // Settings go back to their defaults so none carry over from the last sound. The source and
    // filter belong to the slot and stay, as does the generation: back at 1, it could match an old
    // handle.
    slot = Slot();
    slot.source = source;
    slot.directFilter = directFilter;
    slot.generation = generation;
    slot.inUse = true;
    slot.sound = sound;
    slot.group = m_Master;
    slot.mode = sound->m_Mode;
    slot.frequency = float(sound->m_Frequency);
    alSourceRewind(source);
    if (sound->IsUserStream())
    {
        // OpenAL refuses to queue buffers on a source that holds a static one, so it is detached
        // first. Looping stays off because a looping source never marks queued buffers as
        // processed.
        alSourcei(source, AL_BUFFER, 0);
        alSourcei(source, AL_LOOPING, AL_FALSE);
        ServiceStream(slot);
    }
    else
    {
        alSourcei(source, AL_BUFFER, ALint(sound->m_Buffer));
        alSourcei(source, AL_LOOPING, (slot.mode & kAudioModeLoopNormal) ? AL_TRUE : AL_FALSE);
    }
    alSourcef(source, AL_PITCH, 1.0f);
    *channel = AudioChannel(this, index, generation);
    ApplyEffects(slot);
    ApplySpatial(slot);
    ApplyGain(slot);
    if (!paused)
        channel->SetPaused(false);
    return kAudioOK;
}

// Resolves a handle to its slot, or to null once the playback is over. If a handle carries
// generation 5 and its slot has since been freed, the slot is at 6 and the handle no longer
// matches. A playback found to have ended is freed here, so a lookup can change the slot.
AudioSystem::Slot* AudioSystem::Lookup(const AudioChannel& channel)
{
    if (channel.m_System != this || channel.m_Index < 0 || size_t(channel.m_Index) >= m_Slots.size())
        return nullptr;
    Slot& slot = m_Slots[size_t(channel.m_Index)];
    if (!slot.inUse || slot.generation != channel.m_Generation)
        return nullptr;
    // A PCM stream has no end: it stops only when asked. A file stream ends
    // once its last samples have played.
    if (slot.started && !slot.paused && (!slot.sound->IsUserStream() || slot.sound->HasStreamEnded()))
    {
        // A source that runs out of queued buffers also reports AL_STOPPED, which is why a stream
        // that has not ended must not reach this test.
        ALint state = AL_INITIAL;
        alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED)
        {
            FreeSlot(slot);
            return nullptr;
        }
    }
    return &slot;
}

// Ends a playback but keeps the source and filter for the next one. The order matters: OpenAL will
// not delete a buffer still attached to a source, so the source is stopped and detached before its
// stream buffers go. Raising the generation cuts off handles still held by callers.
void AudioSystem::FreeSlot(Slot& slot)
{
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0);
    if (!slot.streamBuffers.empty())
    {
        alDeleteBuffers(ALsizei(slot.streamBuffers.size()), slot.streamBuffers.data());
        slot.streamBuffers.clear();
    }
    slot.inUse = false;
    slot.sound = nullptr;
    slot.group = nullptr;
    slot.userData = nullptr;
    ++slot.generation;
}

// Calls Lookup only for its side effect of freeing slots whose source has stopped.
void AudioSystem::CollectEnded()
{
    for (size_t i = 0; i < m_Slots.size(); ++i)
        if (m_Slots[i].inUse)
            Lookup(AudioChannel(this, int(i), m_Slots[i].generation));
}

// Counts slots in use, so paused and delayed sounds are included.
int AudioSystem::GetPlayingChannelCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    CollectEnded();
    int count = 0;
    for (const Slot& slot : m_Slots)
        count += slot.inUse ? 1 : 0;
    return count;
}

void AudioSystem::StartSlot(Slot& slot)
{
    slot.started = true;
    slot.hasDelay = false;
    alSourcePlay(slot.source);
}

void AudioSystem::ApplyGain(Slot& slot)
{
    float gain = slot.mute ? 0.0f : slot.volume * (slot.group != nullptr ? slot.group->GetAudibleVolume() : 1.0f);
    if (Is3D(slot.mode))
        gain *= std::max(0.0f, slot.rolloff);
    alSourcef(slot.source, AL_GAIN, std::max(0.0f, gain));
}

// Group volume is folded into each source's gain, so a change to it is heard only once ApplyGain
// runs again.
void AudioSystem::ApplyAllGains()
{
    for (Slot& slot : m_Slots)
        if (slot.inUse)
            ApplyGain(slot);
}

void AudioSystem::ApplySpatial(Slot& slot)
{
    // OpenAL places a source either in the world or on the listener; the
    // kit's pan level between 2D and 3D is rounded to the nearer of the two.
    if (Is3D(slot.mode) && slot.panLevel >= 0.5f)
    {
        alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(slot.source, AL_POSITION, slot.position.x, slot.position.y, slot.position.z);
        // The doppler level acts as a switch: 0.3 passes the full velocity, just as 1 does.
        const float doppler = slot.dopplerLevel > 0.0f ? 1.0f : 0.0f;
        alSource3f(slot.source, AL_VELOCITY, slot.velocity.x * doppler, slot.velocity.y * doppler,
                   slot.velocity.z * doppler);
    }
    else
    {
        alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
        // A panned sound sits on a unit circle in front of the listener, where forward is -z. A
        // pan of 0.6 gives x 0.6 and z -0.8, so its distance stays 1.
        const float pan = std::max(-1.0f, std::min(1.0f, slot.pan));
        if (pan == 0.0f)
            alSource3f(slot.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        else
            alSource3f(slot.source, AL_POSITION, pan, 0.0f, -std::sqrt(1.0f - pan * pan));
        alSource3f(slot.source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    }
    if (Is3D(slot.mode))
    {
        const float dx = slot.position.x - m_ListenerPosition.x;
        const float dy = slot.position.y - m_ListenerPosition.y;
        const float dz = slot.position.z - m_ListenerPosition.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz) * m_DistanceFactor;
        if (m_Rolloff != nullptr)
        {
            slot.rolloff = m_Rolloff(AudioChannel(this, int(&slot - m_Slots.data()), slot.generation), distance);
        }
        else
        {
            // Full gain up to minDistance, then inverse to the distance: with a minimum of 2, a
            // distance of 8 gives 0.25. The test on d avoids dividing zero by zero.
            const float d = std::max(distance, slot.minDistance);
            slot.rolloff = d > 0.0f ? slot.minDistance / d : 1.0f;
        }
        // Only NaN differs from itself. Such a result, which a rolloff callback could return,
        // becomes silence.
        if (!(slot.rolloff == slot.rolloff))
            slot.rolloff = 0.0f;
    }
    ApplyGain(slot);
}

AudioResult AudioSystem::Update()
{
    if (!IsInitialized())
        return kAudioErrUninitialized;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    if (!IsOutputOpen())
        return kAudioOK;
    CollectEnded();
    ServiceStreams();
    uint64_t clock = 0;
    GetDSPClock(&clock);
    for (Slot& slot : m_Slots)
    {
        if (!slot.inUse)
            continue;
        // On a real device a delayed sound starts at the first Update after its clock has passed.
        // In loopback Render starts it instead, on the exact frame.
        if (!IsLoopback() && !slot.started && !slot.paused && slot.hasDelay && slot.delayClock <= clock)
            StartSlot(slot);
        // Repeated on each update because the listener may have moved even if the sound has not.
        ApplySpatial(slot);
    }
    // OpenAL 1.19 has no device events: a real device that reports itself
    // disconnected is told to the callback once.
    if (!IsLoopback() && !m_DisconnectReported && alcIsExtensionPresent(Device(m_Device), "ALC_EXT_disconnect"))
    {
        // Starts as true so that a failed query does not count as a disconnect.
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(Device(m_Device), ALC_CONNECTED, 1, &connected);
        if (connected == ALC_FALSE)
        {
            // Set before the callback runs, so an Update made from inside it finds the loss
            // already reported.
            m_DisconnectReported = true;
            RaiseDeviceListChanged();
        }
    }
    return kAudioOK;
}

// Renders the frames in blocks, each followed by the recorder if there is one. A null out still
// renders into the scratch buffer and moves the clock on. The first loop tests the output again
// after each block, so if it opens midway the second loop takes over the remaining frames.
AudioResult AudioSystem::Render(float* out, size_t frames)
{
    if (!IsInitialized())
        return kAudioErrUninitialized;
    if (!IsLoopback())
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    size_t done = 0;
    while (done < frames && !IsOutputOpen())
    {
        // Nothing has needed the device yet: nothing plays, the mix is
        // silence, in the blocks the device would render.
        const size_t block = std::min(frames - done, kRenderBlock);
        const size_t channels = size_t(m_RenderChannels);
        if (out != nullptr)
            std::fill(out + done * channels, out + (done + block) * channels, 0.0f);
        if (m_Recorder)
        {
            m_Scratch.assign(block * channels, 0.0f);
            m_Recorder(m_Scratch.data(), block);
        }
        m_LoopbackClock += block;
        done += block;
    }
    while (done < frames)
    {
        ServiceStreams();
        // Start everything due now; stop the block at the next start.
        uint64_t next = UINT64_MAX;
        for (Slot& slot : m_Slots)
        {
            if (!slot.inUse || slot.started || slot.paused || !slot.hasDelay)
                continue;
            if (slot.delayClock <= m_LoopbackClock)
                StartSlot(slot);
            else
                next = std::min(next, slot.delayClock);
        }
        size_t block = std::min(frames - done, kRenderBlock);
        // A user stream is refilled between blocks: short blocks keep its
        // queue from running dry even at three times its rate.
        for (const Slot& slot : m_Slots)
            if (slot.inUse && slot.sound != nullptr && slot.sound->IsUserStream())
                block = std::min(block, kStreamRenderBlock);
        // Cuts the block so that the next delayed sound begins on a block boundary. With the clock
        // at 1000 and a start at 1300, 300 frames are rendered and the next pass starts the slot.
        // Starts already due were handled above, so next lies past the clock and the block is
        // never empty.
        if (next != UINT64_MAX)
            block = size_t(std::min<uint64_t>(block, next - m_LoopbackClock));
        const size_t channels = size_t(m_RenderChannels);
        float* target = out != nullptr ? out + done * channels : nullptr;
        if (target == nullptr || m_Recorder)
        {
            m_Scratch.resize(block * channels);
            target = m_Scratch.data();
        }
        alcRenderSamplesSOFT(Device(m_Device), target, ALCsizei(block));
        if (m_Recorder)
        {
            // Copied before the recorder is called, so the caller's samples do not depend on what
            // it does with its buffer.
            if (out != nullptr)
                std::memcpy(out + done * channels, target, block * channels * sizeof(float));
            m_Recorder(target, block);
        }
        m_LoopbackClock += block;
        done += block;
    }
    return kAudioOK;
}

} // namespace Mirel
