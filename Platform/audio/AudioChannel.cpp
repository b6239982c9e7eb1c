// Channel handles: each call finds its slot by generation and reads or
// changes it under the DSP lock.

#include "Platform/audio/AudioSystemImpl.h"

#include <algorithm>
#include <mutex>

namespace Mirel
{

// Opens a channel method: declares the lock and the slot in the method's own scope, so the lock is
// held until the method returns. It is therefore not wrapped in a block and can appear only once
// per scope. The system pointer is tested first because the mutex lives in the system. The slot
// pointer must not be kept past the method, as the slot may be freed once the lock is released.
#define MIREL_CHANNEL_SLOT(slotName)                                                                                   \
    if (m_System == nullptr)                                                                                           \
        return kAudioErrInvalidHandle;                                                                                 \
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);                                                   \
    AudioSystem::Slot* slotName = m_System->Lookup(*this);                                                             \
    if (slotName == nullptr)                                                                                           \
        return kAudioErrInvalidHandle;

// The shared body of the single-value getters; the member pointer selects the slot field. A null
// out still checks the handle and answers kAudioOK, and on a stale handle *out stays untouched.
template <class T>
AudioResult AudioSystem::ReadChannelField(const AudioChannel& channel, T Slot::*field, T* out)
{
    if (channel.m_System == nullptr)
        return kAudioErrInvalidHandle;
    std::lock_guard<std::recursive_mutex> lock(channel.m_System->m_DSPLock);
    Slot* slot = channel.m_System->Lookup(channel);
    if (slot == nullptr)
        return kAudioErrInvalidHandle;
    if (out != nullptr)
        *out = slot->*field;
    return kAudioOK;
}

AudioResult AudioChannel::Stop()
{
    MIREL_CHANNEL_SLOT(slot)
    m_System->FreeSlot(*slot);
    return kAudioOK;
}

// Serves both as the first start and as pause and resume. The started flag tells them apart: a
// source not yet started is never paused or resumed through OpenAL, only marked. Repeating the
// current state does nothing.
AudioResult AudioChannel::SetPaused(bool paused)
{
    MIREL_CHANNEL_SLOT(slot)
    if (paused == slot->paused)
        return kAudioOK;
    slot->paused = paused;
    if (paused)
    {
        if (slot->started)
            alSourcePause(slot->source);
        return kAudioOK;
    }
    if (slot->started)
    {
        // Playing a paused OpenAL source continues from where it stopped.
        alSourcePlay(slot->source);
        return kAudioOK;
    }
    // The first start happens at once only when there is no delay or its clock has been reached.
    // With delayClock 48000 and the clock at 40000 the slot is just left unpaused and not started
    // here.
    uint64_t clock = 0;
    m_System->GetDSPClock(&clock);
    if (!slot->hasDelay || slot->delayClock <= clock)
        m_System->StartSlot(*slot);
    return kAudioOK;
}

AudioResult AudioChannel::GetPaused(bool* paused) const
{
    return AudioSystem::ReadChannelField(*this, &AudioSystem::Slot::paused, paused);
}

// A handle that still finds its slot counts as playing, so a paused or delayed channel answers
// true too. A finished lookup without a slot gives the error and leaves *playing unset.
AudioResult AudioChannel::IsPlaying(bool* playing) const
{
    MIREL_CHANNEL_SLOT(slot)
    if (playing != nullptr)
        *playing = true;
    return kAudioOK;
}

// The volume is held to 0..1, so GetVolume may answer less than was asked for: 1.5 reads back as
// 1.
AudioResult AudioChannel::SetVolume(float volume)
{
    MIREL_CHANNEL_SLOT(slot)
    slot->volume = std::max(0.0f, std::min(1.0f, volume));
    m_System->ApplyGain(*slot);
    return kAudioOK;
}

AudioResult AudioChannel::GetVolume(float* volume) const
{
    return AudioSystem::ReadChannelField(*this, &AudioSystem::Slot::volume, volume);
}

AudioResult AudioChannel::SetFrequency(float frequency)
{
    MIREL_CHANNEL_SLOT(slot)
    slot->frequency = frequency;
    // OpenAL plays forwards only: a negative or zero rate is held at the
    // slowest rate it takes.
    const float pitch = frequency / float(slot->sound->m_Frequency);
    // Only the pitch is limited; the slot keeps the requested frequency, so a negative rate reads
    // back as it was set.
    alSourcef(slot->source, AL_PITCH, std::max(pitch, 1.0f / 256.0f));
    return kAudioOK;
}

AudioResult AudioChannel::GetFrequency(float* frequency) const
{
    return AudioSystem::ReadChannelField(*this, &AudioSystem::Slot::frequency, frequency);
}

// Held to -1..1 and stored before ApplySpatial, which works from the slot.
AudioResult AudioChannel::SetPan(float pan)
{
    MIREL_CHANNEL_SLOT(slot)
    slot->pan = std::max(-1.0f, std::min(1.0f, pan));
    m_System->ApplySpatial(*slot);
    return kAudioOK;
}

AudioResult AudioChannel::GetPan(float* pan) const
{
    return AudioSystem::ReadChannelField(*this, &AudioSystem::Slot::pan, pan);
}

// Mute is kept apart from the volume, so unmuting needs no saved volume and SetVolume stays
// possible while muted.
AudioResult AudioChannel::SetMute(bool mute)
{
    MIREL_CHANNEL_SLOT(slot)
    slot->mute = mute;
    m_System->ApplyGain(*slot);
    return kAudioOK;
}

AudioResult AudioChannel::GetMute(bool* mute) const
{
    return AudioSystem::ReadChannelField(*this, &AudioSystem::Slot::mute, mute);
}

// Held to 0..256, both ends included. Nothing is sent to OpenAL.
AudioResult AudioChannel::SetPriority(int priority)
{
    MIREL_CHANNEL_SLOT(slot)
    slot->priority = std::max(0, std::min(256, priority));
    return kAudioOK;
}

AudioResult AudioChannel::GetPriority(int* priority) const
{
    return AudioSystem::ReadChannelField(*this, &AudioSystem::Slot::priority, priority);
}

// Changes only the loop and the 2D/3D choice; other bits of mode are ignored, and a pair with
// neither bit given keeps its setting. Setting one bit clears its opposite. When both of a pair
// are given, the later test wins: loop off over loop, 3D over 2D.
AudioResult AudioChannel::SetMode(uint32_t mode)
{
    MIREL_CHANNEL_SLOT(slot)
    if (mode & kAudioModeLoopNormal)
        slot->mode = (slot->mode & ~uint32_t(kAudioModeLoopOff)) | kAudioModeLoopNormal;
    if (mode & kAudioModeLoopOff)
        slot->mode = (slot->mode & ~uint32_t(kAudioModeLoopNormal)) | kAudioModeLoopOff;
    if (mode & kAudioMode2D)
        slot->mode = (slot->mode & ~uint32_t(kAudioMode3D)) | kAudioMode2D;
    if (mode & kAudioMode3D)
        slot->mode = (slot->mode & ~uint32_t(kAudioMode2D)) | kAudioMode3D;
    // Looping is taken from the merged slot mode, not from the argument, so a call that only
    // switches to 3D does not stop the loop.
    alSourcei(slot->source, AL_LOOPING, (slot->mode & kAudioModeLoopNormal) ? AL_TRUE : AL_FALSE);
    m_System->ApplySpatial(*slot);
    return kAudioOK;
}

AudioResult AudioChannel::GetMode(uint32_t* mode) const
{
    return AudioSystem::ReadChannelField(*this, &AudioSystem::Slot::mode, mode);
}

// Works in frames: 1500 ms of a 44100 Hz sound become 66150. The unit is checked before the kind
// of sound, so an unknown unit fails for streams as well.
AudioResult AudioChannel::SetPosition(uint32_t position, int timeUnit)
{
    MIREL_CHANNEL_SLOT(slot)
    double frames = position;
    if (timeUnit == kAudioTimeUnitMS)
        frames = double(position) * slot->sound->m_Frequency / 1000.0;
    else if (timeUnit != kAudioTimeUnitPCM)
        return kAudioErrInvalidParam;
    // A user stream cannot seek here. Position 0 is accepted without touching the source.
    if (slot->sound->IsUserStream())
        return position == 0 ? kAudioOK : kAudioErrFileCouldNotSeek;
    // The last valid position is m_Frames - 1; the length itself is refused. Comparing as double
    // keeps a large millisecond value from wrapping before the check.
    if (frames >= double(slot->sound->m_Frames))
        return kAudioErrInvalidParam;
    alSourcei(slot->source, AL_SAMPLE_OFFSET, ALint(frames));
    return kAudioOK;
}

// Unlike the field getters, this one refuses a null pointer. Milliseconds are cut to whole
// numbers: 22050 frames at 44100 Hz give 500. An unknown unit leaves *position as it was.
AudioResult AudioChannel::GetPosition(uint32_t* position, int timeUnit) const
{
    MIREL_CHANNEL_SLOT(slot)
    if (position == nullptr)
        return kAudioErrInvalidParam;
    ALint frames = 0;
    alGetSourcei(slot->source, AL_SAMPLE_OFFSET, &frames);
    if (timeUnit == kAudioTimeUnitPCM)
        *position = uint32_t(frames);
    else if (timeUnit == kAudioTimeUnitMS)
        *position = uint32_t(double(frames) * 1000.0 / slot->sound->m_Frequency);
    else
        return kAudioErrInvalidParam;
    return kAudioOK;
}

// The start is an absolute DSP clock value, not a duration. It has to be set before the channel
// starts; afterwards the call succeeds without effect. SetPaused(false) compares it with the
// current clock.
AudioResult AudioChannel::SetDelay(uint64_t dspClockStart)
{
    MIREL_CHANNEL_SLOT(slot)
    if (slot->started)
        return kAudioOK;
    slot->hasDelay = true;
    slot->delayClock = dspClockStart;
    return kAudioOK;
}

// A group of another system is refused, as is null, so a channel cannot be detached this way. The
// slot gets its new group before gain and effects are applied again.
AudioResult AudioChannel::SetChannelGroup(AudioChannelGroup* group)
{
    MIREL_CHANNEL_SLOT(slot)
    if (group == nullptr || group->m_System != m_System)
        return kAudioErrInvalidParam;
    slot->group = group;
    m_System->ApplyGain(*slot);
    m_System->ApplyEffects(*slot);
    return kAudioOK;
}

AudioResult AudioChannel::GetChannelGroup(AudioChannelGroup** group) const
{
    return AudioSystem::ReadChannelField(*this, &AudioSystem::Slot::group, group);
}

// The pointer is stored as it is and handed back by GetUserData; this call takes no ownership.
AudioResult AudioChannel::SetUserData(void* data)
{
    MIREL_CHANNEL_SLOT(slot)
    slot->userData = data;
    return kAudioOK;
}

AudioResult AudioChannel::GetUserData(void** data) const
{
    return AudioSystem::ReadChannelField(*this, &AudioSystem::Slot::userData, data);
}

// Both vectors are stored before the one ApplySpatial call, so position and velocity take effect
// together.
AudioResult AudioChannel::Set3DAttributes(const AudioVector& position, const AudioVector& velocity)
{
    MIREL_CHANNEL_SLOT(slot)
    slot->position = position;
    slot->velocity = velocity;
    m_System->ApplySpatial(*slot);
    return kAudioOK;
}

AudioResult AudioChannel::Set3DMinMaxDistance(float minDistance, float maxDistance)
{
    // Keeps 0 <= minimum <= maximum by raising the maximum: 5 and 2 are stored as 5 and 5.
    MIREL_CHANNEL_SLOT(slot)
    slot->minDistance = std::max(0.0f, minDistance);
    slot->maxDistance = std::max(slot->minDistance, maxDistance);
    m_System->ApplySpatial(*slot);
    return kAudioOK;
}

// Either pointer may be null when only the other distance is wanted.
AudioResult AudioChannel::Get3DMinMaxDistance(float* minDistance, float* maxDistance) const
{
    MIREL_CHANNEL_SLOT(slot)
    if (minDistance != nullptr)
        *minDistance = slot->minDistance;
    if (maxDistance != nullptr)
        *maxDistance = slot->maxDistance;
    return kAudioOK;
}

AudioResult AudioChannel::Set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    // Angles are held to 0..360 degrees with the outside angle at least the inside one: 90 and 60
    // become 90 and 90. The limited values, not the arguments, go to the source.
    MIREL_CHANNEL_SLOT(slot)
    slot->coneInside = std::max(0.0f, std::min(360.0f, insideAngle));
    slot->coneOutside = std::max(slot->coneInside, std::min(360.0f, outsideAngle));
    slot->coneOutsideVolume = std::max(0.0f, std::min(1.0f, outsideVolume));
    alSourcef(slot->source, AL_CONE_INNER_ANGLE, slot->coneInside);
    alSourcef(slot->source, AL_CONE_OUTER_ANGLE, slot->coneOutside);
    alSourcef(slot->source, AL_CONE_OUTER_GAIN, slot->coneOutsideVolume);
    return kAudioOK;
}

AudioResult AudioChannel::Get3DConeSettings(float* insideAngle, float* outsideAngle, float* outsideVolume) const
{
    MIREL_CHANNEL_SLOT(slot)
    if (insideAngle != nullptr)
        *insideAngle = slot->coneInside;
    if (outsideAngle != nullptr)
        *outsideAngle = slot->coneOutside;
    if (outsideVolume != nullptr)
        *outsideVolume = slot->coneOutsideVolume;
    return kAudioOK;
}

// The vector is not normalised. OpenAL takes a zero vector as no direction, which makes the source
// play evenly all round.
AudioResult AudioChannel::Set3DConeOrientation(const AudioVector& orientation)
{
    MIREL_CHANNEL_SLOT(slot)
    slot->coneOrientation = orientation;
    alSource3f(slot->source, AL_DIRECTION, orientation.x, orientation.y, orientation.z);
    return kAudioOK;
}

// Held to 0..5, where 0 is the lowest level that can be stored.
AudioResult AudioChannel::Set3DDopplerLevel(float level)
{
    MIREL_CHANNEL_SLOT(slot)
    slot->dopplerLevel = std::max(0.0f, std::min(5.0f, level));
    m_System->ApplySpatial(*slot);
    return kAudioOK;
}

AudioResult AudioChannel::Get3DDopplerLevel(float* level) const
{
    return AudioSystem::ReadChannelField(*this, &AudioSystem::Slot::dopplerLevel, level);
}

// Held to 0..1 and stored before ApplySpatial runs on the slot.
AudioResult AudioChannel::Set3DPanLevel(float level)
{
    MIREL_CHANNEL_SLOT(slot)
    slot->panLevel = std::max(0.0f, std::min(1.0f, level));
    m_System->ApplySpatial(*slot);
    return kAudioOK;
}

AudioResult AudioChannel::Set3DSpread(float degrees)
{
    MIREL_CHANNEL_SLOT(slot)
    // Kept for read-back; OpenAL Soft 1.19 has no per-source spread.
    slot->spread = std::max(0.0f, std::min(360.0f, degrees));
    return kAudioOK;
}

#undef MIREL_CHANNEL_SLOT

} // namespace Mirel
