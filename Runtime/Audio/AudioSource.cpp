/*
 * Plays a clip on one main channel and any number of overlapping one-shot channels, all sharing
 * the source's settings. Play and PlayOneShot create a channel, route it through the source's dry
 * or wet group, push the stored properties and the 3D placement to it, and then hand the source to
 * the manager. The setters store a value and pass it on to the main channel and to every one-shot.
 * UpdateChannels moves the channels with the game object and drops those that have ended. Stop
 * tears down channels, one-shot records and groups, and the next play builds them again.
 */
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioRigidbodyVelocity.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

namespace
{

const char kSourceFile[] = "Runtime/Audio/AudioSource";

template <class T>
T Clamp(T value, T low, T high)
{
    return std::max(low, std::min(high, value));
}

// Vectors of length 1e-5 or less become zero, which avoids dividing by a length near nothing.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f::zero;
}

AudioVector ToKitVector(const Vector3f& v)
{
    AudioVector out;
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    return out;
}

// A failure is only logged, so callers carry on with whatever state the failed call left. The line
// argument is just the number printed with the message.
void LogGroupError(AudioResult result, int line)
{
    if (result != kAudioOK)
        ReportLogMessage(AudioResultString(result), 0, kSourceFile, line, kLogModeError, 0, 0);
}

// A curve of one key gives that key's value; otherwise its value at the
// distance clamped to its key range (0 without keys).
float EvaluateDistanceCurve(const AnimationCurve& curve, float distance)
{
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    const std::pair<float, float> range = curve.GetRange();
    return curve.Evaluate(Clamp(distance, range.first, range.second));
}

AudioManager* Manager()
{
    return GetAudioManagerPtr();
}

} // namespace

// Marks the pointer as a one-shot record by setting its lowest bit, which alignment leaves clear
// because the record holds pointers. A record at 0x1000 is stored as 0x1001, while a main channel
// stores the plain source pointer. GetChannelSource relies on this to tell the two apart.
void* OneShotUserData(OneShotChannel* record)
{
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(record) | uintptr_t(1));
}

// Finds the owner of a channel from its user data. Null means the channel was detached, as the
// stop paths here do before stopping it. With the lowest bit set, the bit is masked off and the
// record leads to its source; otherwise the data is the source itself. Anything else stored as
// user data would be misread.
AudioSource* GetChannelSource(AudioChannel channel)
{
    void* data = nullptr;
    channel.GetUserData(&data);
    if (data == nullptr)
        return nullptr;
    const uintptr_t bits = reinterpret_cast<uintptr_t>(data);
    if (bits & uintptr_t(1))
        return reinterpret_cast<OneShotChannel*>(bits & ~uintptr_t(1))->source;
    return static_cast<AudioSource*>(data);
}

template <class Apply>
void AudioSource::ForEachOneShot(Apply apply)
{
    for (OneShotChannel* record : m_OneShots)
        apply(*record);
}

// Without a main channel the value is clamped here: priority 300 is stored as 255. With one, the
// channel gets the raw value and the stored field is then read back, so it holds what the channel
// reports. The one-shots come last because they receive the stored result, not the caller's value.
template <class T>
void AudioSource::SetChannelProperty(T& stored, T value, T low, T high, AudioResult (AudioChannel::*set)(T),
                                     AudioResult (AudioChannel::*get)(T*) const)
{
    if (m_Channel.IsNull())
        stored = Clamp(value, low, high);
    else
    {
        stored = value;
        (m_Channel.*set)(value);
        (m_Channel.*get)(&stored);
    }
    ForEachOneShot([&stored, set](OneShotChannel& record) { (record.channel.*set)(stored); });
}

void AudioSource::StopOneShots()
{
    for (OneShotChannel* record : m_OneShots)
    {
        // Detached first, so that GetChannelSource cannot reach the record once it is deleted.
        record->channel.SetUserData(nullptr);
        record->channel.Stop();
        delete record;
    }
    m_OneShots.clear();
}

template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The key strings are independent of the member names, so renaming a member must leave its
    // string alone. The cone settings, m_IgnoreListenerVolume and m_UpdateMode are not transferred
    // here and keep their current values.
    transfer.Transfer(m_AudioClip, "m_audioClip", 2);
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 0x800);
    // Bools come just before each Align, which brings the stream back to an aligned position for
    // the wider field that follows.
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
}
MIREL_IMPLEMENT_TRANSFER(AudioSource)

AudioSource::AudioSource(BaseAllocator* allocator, ObjectCreationMode mode)
    : AudioBehaviour(allocator, mode)
    , m_PlayNode(this)
    , m_ScheduleNode(this)
    , m_StartDelay(0)
    , m_DryGroup(nullptr)
    , m_WetGroup(nullptr)
    , m_IgnoreListenerVolume(false)
    , m_UpdateMode(0)
    , m_LastPosition(Vector3f::zero)
    , m_SamplePosition(0)
    , m_Paused(true)
{
    SetDefaults();
    // A single key makes a curve constant, so by default the pan level is 1 and the spread 0 at
    // every distance. SetDefaults leaves the curves alone, so Reset repeats these assignments.
    AnimationCurve::Keyframe one(0.0f, 1.0f);
    m_PanLevelCustomCurve.Assign(&one, &one + 1);
    AnimationCurve::Keyframe zero(0.0f, 0.0f);
    m_SpreadCustomCurve.Assign(&zero, &zero + 1);
}

void AudioSource::SetDefaults()
{
    m_AudioClip = PPtr<AudioClip>();
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = false;
    m_Mute = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_BypassEffects = false;
    m_ConeInsideAngle = 360.0f;
    m_ConeOutsideAngle = 360.0f;
    m_ConeOutsideVolume = 1.0f;
}

AudioSource::~AudioSource()
{
    // Cleanup runs while the members are still intact; the nodes are then unlinked because they
    // are part of this object and must not stay in a list after it.
    Cleanup();
    m_PlayNode.RemoveFromList();
    m_ScheduleNode.RemoveFromList();
}

void AudioSource::Reset()
{
    Super::Reset();
    SetDefaults();
    AnimationCurve::Keyframe one(0.0f, 1.0f);
    m_PanLevelCustomCurve.Assign(&one, &one + 1);
    AnimationCurve::Keyframe zero(0.0f, 0.0f);
    m_SpreadCustomCurve.Assign(&zero, &zero + 1);
}

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = Clamp(m_Volume, 0.0f, 1.0f);
    m_Priority = Clamp(m_Priority, 0, 255);
    m_Pitch = Clamp(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = Clamp(m_DopplerLevel, 0.0f, 5.0f);
    // The minimum is fixed first because the maximum is measured against it: -5 and -3 become 0
    // and 0, and 10 and 4 become 10 and 10.
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    for (AnimationCurve* curve : {&m_PanLevelCustomCurve, &m_SpreadCustomCurve})
    {
        // Afterwards neither curve is empty. A lone key has its value limited to 0 .. 1 but keeps
        // its time; curves with two or more keys are left as they are.
        if (curve->GetKeyCount() == 0)
        {
            AnimationCurve::Keyframe one(0.0f, 1.0f);
            curve->Assign(&one, &one + 1);
        }
        else if (curve->GetKeyCount() == 1)
        {
            AnimationCurve::Keyframe key = curve->GetKey(0);
            key.value = Clamp(key.value, 0.0f, 1.0f);
            curve->Assign(&key, &key + 1);
        }
    }
}

void AudioSource::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    ApplyProperties();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && (mode & (0x1 | 0x4 | 0x8)))
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            m_LastPosition = transform->GetPosition();
}

void AudioSource::Deactivate(int mode)
{
    if (mode == 1)
        return;
    Super::Deactivate(mode);
    Stop();
}

void AudioSource::AddToManager()
{
    // The start is queued instead of made here, and PlayOnAwakeCallback decides again when it
    // runs.
    if (m_PlayOnAwake && IsGamePlaying())
        CallDelayed(&AudioSource::PlayOnAwakeCallback, PPtr<Object>(this), -10.0f, nullptr, 0.0f, nullptr, 6);
}

void AudioSource::RemoveFromManager()
{
    Stop();
}

void AudioSource::PlayOnAwakeCallback(Object* object, void*)
{
    AudioSource* source = static_cast<AudioSource*>(object);
    GameObject* gameObject = source->GetGameObjectPtr();
    // Everything is tested at call time, since the source may have been started, deactivated or
    // had m_PlayOnAwake cleared after the call was queued.
    if (IsGamePlaying() && !source->IsPlaying() && gameObject != nullptr && gameObject->IsActive() &&
        source->m_PlayOnAwake)
        source->Play(0);
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_AudioClip;
}

// Resumes a paused main channel, or replaces the current one with a new channel scheduled after
// the delay. One-shots are unpaused before any test, so they resume even when the source has no
// clip of its own.
void AudioSource::Play(uint64_t delay)
{
    ForEachOneShot([](OneShotChannel& record) { record.channel.SetPaused(false); });
    AudioClip* clip = m_AudioClip;
    AudioManager* manager = Manager();
    if (clip == nullptr || manager == nullptr)
        return;
    if (!clip->PrepareForPlay())
        return;
    if (!m_Channel.IsNull())
    {
        bool paused = false;
        if (m_Channel.GetPaused(&paused) == kAudioOK && paused)
        {
            // Properties are pushed again before the sound resumes, and the channel keeps its play
            // position because no new one is made.
            ApplyProperties();
            m_Channel.SetPaused(false);
            manager->AddPlayingSource(*this);
            return;
        }
        Stop();
    }
    m_Channel = clip->CreateChannel();
    m_Channel.SetUserData(this);
    // A null channel passes this call, which still creates the groups, and is caught by the test
    // after it.
    if (!AssignChannelGroups(m_Channel))
    {
        m_Channel = AudioChannel();
        return;
    }
    if (m_Channel.IsNull())
        return;
    ApplyProperties();
    UpdateChannel3D(m_Channel);
    // The start position is set before scheduling, so playback begins there. m_SamplePosition
    // counts samples: SetTime(2) without a channel on a 44100 Hz clip gives 88200. Stop does not
    // clear it.
    m_Channel.SetPosition(m_SamplePosition, kAudioTimeUnitPCM);
    manager->ScheduleSource(*this, delay);
    m_Paused = false;
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    AudioManager* manager = Manager();
    if (clip == nullptr || manager == nullptr || !clip->PrepareForPlay())
        return;
    AudioChannel channel = clip->CreateChannel();
    if (channel.IsNull())
        return;
    // The record carries what the source cannot supply for this sound: its own clip, for the
    // frequency, and its volume scale. The source owns it from here until the channel ends or is
    // stopped.
    OneShotChannel* record = new OneShotChannel();
    record->channel = channel;
    record->clip = clip;
    record->volumeScale = volumeScale;
    record->source = this;
    channel.SetUserData(OneShotUserData(record));
    if (!AssignChannelGroups(channel))
    {
        // The record is not in m_OneShots yet, so no other path would free it.
        channel.SetUserData(nullptr);
        channel.Stop();
        delete record;
        return;
    }
    // The record has to be in the list before ApplyProperties, which reaches one-shots only
    // through it. A source volume of 0.5 and a scale of 0.5 then give the channel 0.25.
    m_OneShots.push_back(record);
    // The source's values, the record's scale and no loop reach it as they
    // reach every one-shot.
    ApplyProperties();
    UpdateChannel3D(channel);
    channel.SetPaused(false);
    // Ended one-shots are collected by the playing sources' updates.
    manager->AddPlayingSource(*this);
}

void AudioSource::Pause()
{
    // Once this is set, IsPlaying goes by the channel's own state.
    m_Paused = true;
    m_Channel.SetPaused(true);
    ForEachOneShot([](OneShotChannel& record) { record.channel.SetPaused(true); });
}

// Ends the main channel and all one-shots, releases both groups and takes the source off the
// manager. Nothing needs to be playing, so Deactivate, RemoveFromManager, Cleanup and SetAudioClip
// can call it freely.
void AudioSource::Stop()
{
    if (!m_Channel.IsNull())
    {
        m_Channel.SetUserData(nullptr);
        m_Channel.Stop();
    }
    m_Channel = AudioChannel();
    StopOneShots();
    // The groups go only after the channels routed through them have stopped. Null pointers make
    // AssignChannelGroups create new groups on the next play, and a new wet group gets the filters
    // attached again.
    if (m_WetGroup != nullptr)
        m_WetGroup->Release();
    if (m_DryGroup != nullptr)
        m_DryGroup->Release();
    m_WetGroup = nullptr;
    m_DryGroup = nullptr;
    if (AudioManager* manager = Manager())
        manager->UnscheduleSource(*this);
    else
    {
        // With no manager to unschedule the source, it takes its own nodes out of their lists.
        m_PlayNode.RemoveFromList();
        m_ScheduleNode.RemoveFromList();
    }
}

void AudioSource::Cleanup()
{
    // Stopping first releases the wet group before the filters attached to it give up their DSPs.
    Stop();
    if (GameObject* gameObject = GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (AudioFilter* filter = IsAudioFilter(gameObject->GetComponentPtrAtIndex(i)))
                filter->ReleaseDSP();
}

// Puts the DSP of each filter on the game object into the wet group, in component order. It runs
// when the wet group is created and again when a component is added; before the group exists there
// is nothing to attach to.
void AudioSource::AttachFilters()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (m_WetGroup == nullptr || gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        AudioFilter* filter = IsAudioFilter(gameObject->GetComponentPtrAtIndex(i));
        AudioDSP* dsp = filter != nullptr ? filter->GetDSP() : nullptr;
        if (dsp == nullptr)
            continue;
        // Each DSP is taken out of its present place before it is added, so a repeated call moves
        // the filters already attached instead of adding them a second time.
        LogGroupError(dsp->Remove(), 1032);
        LogGroupError(m_WetGroup->AddDSP(dsp), 1034);
    }
}

void AudioSource::InitializeClass()
{
    // Lets a filter added while the source already has its wet group take effect without a
    // restart.
    GameObject::RegisterMessageHandler(
        kClassID, kOnDidAddComponent,
        [](Object* receiver, int, MessageData&) { static_cast<AudioSource*>(receiver)->AttachFilters(); },
        Component::kClassID);
}

// From a fresh Play until Pause, m_Paused is false and a channel with a valid handle counts as
// playing, whatever its own paused flag says. After Pause the channel decides: it must report
// playing and not paused. One-shots do not count.
bool AudioSource::IsPlaying()
{
    if (m_Channel.IsNull())
        return false;
    bool playing = false;
    bool paused = false;
    m_Channel.IsPlaying(&playing);
    if (m_Channel.GetPaused(&paused) != kAudioOK)
        return false;
    if (!m_Paused)
        return true;
    return playing && !paused;
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    const int instanceID = clip != nullptr ? clip->GetInstanceID() : 0;
    // Setting the same clip again returns here and leaves playback running; a different clip, or
    // null, stops the source first.
    if (instanceID == m_AudioClip.GetInstanceID())
        return;
    Stop();
    m_AudioClip.SetInstanceID(instanceID);
}

// With a channel the time moves its position in milliseconds: 1.5 becomes 1500. Without one it
// becomes a sample position for the next Play, using the clip's frequency. Negative times become 0
// in both cases, and so does any time set with neither a channel nor a clip.
void AudioSource::SetTime(float seconds)
{
    if (!m_Channel.IsNull())
    {
        m_Channel.SetPosition(uint32_t(std::max(0.0f, seconds) * 1000.0f), kAudioTimeUnitMS);
        return;
    }
    AudioClip* clip = m_AudioClip;
    const float samples = clip != nullptr ? float(clip->GetFrequency()) * seconds : 0.0f;
    m_SamplePosition = samples > 0.0f ? uint32_t(samples) : 0u;
}

float AudioSource::GetTime()
{
    if (!m_Channel.IsNull())
    {
        uint32_t milliseconds = 0;
        m_Channel.GetPosition(&milliseconds, kAudioTimeUnitMS);
        return float(milliseconds) / 1000.0f;
    }
    AudioClip* clip = m_AudioClip;
    // A frequency of 0 would make the division below meaningless.
    if (clip == nullptr || clip->GetFrequency() == 0)
        return 0.0f;
    return float(m_SamplePosition) / float(clip->GetFrequency());
}

// --- properties ---

void AudioSource::SetConeOutsideAngle(float angle)
{
    m_ConeOutsideAngle = angle;
    // The channel takes the three cone values together, so each cone setter sends the other two as
    // stored. They are read back only when the call succeeds; otherwise the stored values stand
    // and still go to the one-shots.
    if (m_Channel.Set3DConeSettings(m_ConeInsideAngle, angle, m_ConeOutsideVolume) == kAudioOK)
        m_Channel.Get3DConeSettings(&m_ConeInsideAngle, &m_ConeOutsideAngle, &m_ConeOutsideVolume);
    ApplyConeToOneShots();
}

void AudioSource::SetConeInsideAngle(float angle)
{
    m_ConeInsideAngle = angle;
    if (m_Channel.Set3DConeSettings(angle, m_ConeOutsideAngle, m_ConeOutsideVolume) == kAudioOK)
        m_Channel.Get3DConeSettings(&m_ConeInsideAngle, &m_ConeOutsideAngle, &m_ConeOutsideVolume);
    ApplyConeToOneShots();
}

void AudioSource::SetConeOutsideVolume(float volume)
{
    m_ConeOutsideVolume = volume;
    if (m_Channel.Set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, volume) == kAudioOK)
        m_Channel.Get3DConeSettings(&m_ConeInsideAngle, &m_ConeOutsideAngle, &m_ConeOutsideVolume);
    ApplyConeToOneShots();
}

void AudioSource::ApplyConeToOneShots()
{
    ForEachOneShot([this](OneShotChannel& record)
                   { record.channel.Set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume); });
}

void AudioSource::SetPriority(int priority)
{
    SetChannelProperty(m_Priority, priority, 0, 255, &AudioChannel::SetPriority, &AudioChannel::GetPriority);
}

void AudioSource::SetDopplerLevel(float level)
{
    SetChannelProperty(m_DopplerLevel, level, 0.0f, 5.0f, &AudioChannel::Set3DDopplerLevel,
                       &AudioChannel::Get3DDopplerLevel);
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
    if (m_Channel.Set3DMinMaxDistance(m_MinDistance, m_MaxDistance) == kAudioOK)
        m_Channel.Get3DMinMaxDistance(&m_MinDistance, &m_MaxDistance);
    ForEachOneShot([this](OneShotChannel& record)
                   { record.channel.Set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    // The maximum cannot fall below the minimum: with a minimum of 10, asking for 5 stores 10.
    m_MaxDistance = std::max(distance, m_MinDistance);
    if (m_Channel.Set3DMinMaxDistance(m_MinDistance, m_MaxDistance) == kAudioOK)
        m_Channel.Get3DMinMaxDistance(&m_MinDistance, &m_MaxDistance);
    ForEachOneShot([this](OneShotChannel& record)
                   { record.channel.Set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetPan(float pan)
{
    SetChannelProperty(m_Pan, pan, -1.0f, 1.0f, &AudioChannel::SetPan, &AudioChannel::GetPan);
}

void AudioSource::SetPitch(float pitch)
{
    AudioClip* clip = m_AudioClip;
    // Samples that arrive at run time cannot be read ahead of their time or
    // backwards.
    if (clip != nullptr && clip->IsPCMClip())
        pitch = Clamp(pitch, 0.0f, 3.0f);
    // The clamped pitch is what gets stored, so a run-time sample clip given -1 keeps 0. The
    // channel receives a frequency: pitch 0.5 on a 44100 Hz clip gives 22050.
    m_Pitch = pitch;
    if (!m_Channel.IsNull() && clip != nullptr)
        m_Channel.SetFrequency(pitch * float(clip->GetFrequency()));
    ForEachOneShot(
        [this](OneShotChannel& record)
        {
            // A one-shot may play a different clip from the source's, so its own clip's frequency
            // is scaled.
            if (record.clip != nullptr)
                record.channel.SetFrequency(m_Pitch * float(record.clip->GetFrequency()));
        });
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = Clamp(volume, 0.0f, 1.0f);
    m_Channel.SetVolume(m_Volume);
    ForEachOneShot([this](OneShotChannel& record) { record.channel.SetVolume(m_Volume * record.volumeScale); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    m_Channel.SetMode(loop ? kAudioModeLoopNormal : kAudioModeLoopOff);
    // One-shots never follow the loop flag. A looping one would not end, and UpdateChannels could
    // not collect it.
    ForEachOneShot([](OneShotChannel& record) { record.channel.SetMode(kAudioModeLoopOff); });
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    if (m_Channel.SetMute(mute) == kAudioOK)
        m_Channel.GetMute(&m_Mute);
    ForEachOneShot([this](OneShotChannel& record) { record.channel.SetMute(m_Mute); });
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    if (!m_Channel.IsNull() && !AssignChannelGroups(m_Channel))
        m_Channel = AudioChannel();
    // One-shots share the dry and wet groups, so they have to change group along with the main
    // channel.
    RegroupOneShots();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    m_IgnoreListenerVolume = ignore;
    if (!m_Channel.IsNull() && !AssignChannelGroups(m_Channel))
        m_Channel = AudioChannel();
    RegroupOneShots();
}

void AudioSource::RegroupOneShots()
{
    // A one-shot that cannot join its group is ended with its record: left
    // playing outside the list, nothing would update or free it.
    for (size_t i = 0; i < m_OneShots.size();)
    {
        OneShotChannel* record = m_OneShots[i];
        if (AssignChannelGroups(record->channel))
        {
            // The index moves on only for a kept record; after an erase the next one already sits
            // at i.
            ++i;
            continue;
        }
        record->channel.SetUserData(nullptr);
        record->channel.Stop();
        delete record;
        m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
    }
}

// Runs every setter with its own stored value, bringing new channels up to date. The setters may
// clamp a value or read it back, so the stored fields can change here too. PlayOneShot depends on
// this reaching the list of one-shots.
void AudioSource::ApplyProperties()
{
    SetConeOutsideAngle(m_ConeOutsideAngle);
    SetConeInsideAngle(m_ConeInsideAngle);
    SetConeOutsideVolume(m_ConeOutsideVolume);
    SetPriority(m_Priority);
    SetDopplerLevel(m_DopplerLevel);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan(m_Pan);
    SetPitch(m_Pitch);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    SetBypassEffects(m_BypassEffects);
    AudioClip* clip = m_AudioClip;
    if (clip != nullptr && !m_Channel.IsNull())
        m_Channel.SetMode(clip->m_3D ? kAudioMode3D : kAudioMode2D);
}

// Creates the two groups when needed, hangs them under the right parent and routes the channel to
// one of them. The wet group carries the filter DSPs, so choosing the dry one bypasses them. The
// result tells whether the channel joined; failures with the groups themselves are only logged.
bool AudioSource::AssignChannelGroups(AudioChannel channel)
{
    AudioManager* manager = Manager();
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return !channel.IsNull();
    AudioSystem* system = manager->GetSystem();
    if (m_DryGroup == nullptr)
        LogGroupError(system->CreateChannelGroup("Dry Group", &m_DryGroup), 205);
    if (m_WetGroup == nullptr)
    {
        LogGroupError(system->CreateChannelGroup("Wet Group", &m_WetGroup), 211);
        AttachFilters();
    }
    if (channel.IsNull())
        return true;
    // The parent is set on every call, so a change of m_IgnoreListenerVolume moves groups that
    // already exist.
    if (m_IgnoreListenerVolume)
    {
        AudioChannelGroup* parent = manager->GetIgnoreVolumeGroup();
        LogGroupError(parent != nullptr ? parent->AddGroup(m_DryGroup) : kAudioErrInvalidParam, 224);
        LogGroupError(parent != nullptr ? parent->AddGroup(m_WetGroup) : kAudioErrInvalidParam, 226);
    }
    else
    {
        AudioChannelGroup* parent = manager->GetMasterGroup();
        LogGroupError(parent != nullptr ? parent->AddGroup(m_DryGroup) : kAudioErrInvalidParam, 231);
        LogGroupError(parent != nullptr ? parent->AddGroup(m_WetGroup) : kAudioErrInvalidParam, 233);
    }
    return channel.SetChannelGroup(m_BypassEffects ? m_DryGroup : m_WetGroup) == kAudioOK;
}

// --- 3D ---

void AudioSource::Update()
{
    // Update passes 2 and FixedUpdate passes 1, and the manager answers from the update mode and
    // the game object whether this step moves the channels.
    if (AudioManager::UpdatesInStep(m_UpdateMode, GetGameObjectPtr(), 2))
        UpdateChannels();
}

void AudioSource::FixedUpdate()
{
    if (AudioManager::UpdatesInStep(m_UpdateMode, GetGameObjectPtr(), 1))
        UpdateChannels();
}

void AudioSource::UpdateChannels()
{
    for (size_t i = 0; i < m_OneShots.size();)
    {
        OneShotChannel* record = m_OneShots[i];
        // Starting at true means that a query which writes nothing does not end the sound by
        // itself; UpdateChannel3D then refuses an invalid handle.
        bool playing = true;
        record->channel.IsPlaying(&playing);
        if (playing && UpdateChannel3D(record->channel))
        {
            ++i;
            continue;
        }
        record->channel.SetUserData(nullptr);
        record->channel.Stop();
        delete record;
        m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
    }
    if (m_Channel.IsNull())
        return;
    bool paused = false;
    if (m_Channel.GetPaused(&paused) == kAudioErrInvalidHandle)
    {
        // The handle no longer names a channel. Dropping it makes IsPlaying answer false and the
        // next Play create a new channel.
        m_Channel = AudioChannel();
        return;
    }
    if (!paused)
        UpdateChannel3D(m_Channel);
}

// Gives the channel its place, direction, velocity and distance-driven settings. False means there
// was nothing to place: a null or invalid channel, or no transform. UpdateChannels takes that as
// the end of a one-shot.
bool AudioSource::UpdateChannel3D(AudioChannel channel)
{
    bool playing = false;
    if (channel.IsNull() || channel.IsPlaying(&playing) == kAudioErrInvalidHandle)
        return false;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return false;
    const Vector3f position = transform->GetPosition();
    Vector3f velocity;
    if (!GetAudioRigidbodyVelocity(*gameObject, velocity))
    {
        TimeManager* time = GetTimeManager();
        velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    }
    // The cone points along the object's local z axis, turned into world space.
    channel.Set3DConeOrientation(ToKitVector(NormalizeOrZero(transform->TransformDirection(Vector3f(0, 0, 1)))));
    channel.Set3DAttributes(ToKitVector(position), ToKitVector(velocity));
    AudioManager* manager = Manager();
    AudioListener* listener = manager != nullptr ? manager->GetFirstListener() : nullptr;
    if (listener != nullptr)
    {
        // Both curves are read at the distance to the listener. Without a listener the pan level,
        // spread and low-pass cutoff stay as they were.
        const float distance = Magnitude(position - listener->GetLastPosition());
        channel.Set3DPanLevel(EvaluateDistanceCurve(m_PanLevelCustomCurve, distance));
        // The curve value is a share of the full circle: 0.25 gives a spread of 90 degrees.
        if (static_cast<AudioClip*>(m_AudioClip) != nullptr)
            channel.Set3DSpread(360.0f * EvaluateDistanceCurve(m_SpreadCustomCurve, distance));
        UpdateLowPass(*gameObject, distance);
    }
    m_LastPosition = position;
    return true;
}

void AudioSource::UpdateLowPass(GameObject& gameObject, float distance)
{
    Component* component = gameObject.QueryComponentByClassID(AudioLowPassFilter::kClassID);
    if (component == nullptr)
        return;
    AudioLowPassFilter* filter = static_cast<AudioLowPassFilter*>(component);
    const AnimationCurve& curve = filter->GetDistanceCurve();
    // With no key or one key there is no change over distance to follow, so the filter's cutoff is
    // left alone.
    if (curve.GetKeyCount() <= 1)
        return;
    const std::pair<float, float> range = curve.GetRange();
    // A curve that leaves 0 .. 1 would ask for a cutoff below nothing.
    const float level = Clamp(curve.Evaluate(Clamp(distance, range.first, range.second)), 0.0f, 1.0f);
    // Maps level 0 to 22000, 0.5 to 11005 and 1 to 10, so a higher curve value muffles more.
    filter->SetCutoffFrequency(22000.0f - 21990.0f * level);
    filter->Update();
}

float AudioSource::ComputeRolloff(float distance, float rolloffScale) const
{
    const float minDistance = m_MinDistance;
    const float maxDistance = m_MaxDistance;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
    {
        float d = distance;
        // The scale stretches only the part beyond the minimum distance. With minimum 1, distance
        // 10 and scale 2, d becomes 1 + 2 * 9 = 19 and the result is 1 / 19; with scale 1 it is 1
        // / 10.
        if (minDistance < d && rolloffScale != 1.0f)
            d = minDistance + rolloffScale * (d - minDistance);
        // Keeps the division defined when the listener is at the source.
        if (d < 1e-6f)
            d = 1e-6f;
        return minDistance / d;
    }
    case kRolloffLinear:
    {
        const float range = maxDistance - minDistance;
        // With minimum 10, maximum 110 and distance 60 this gives 50 / 100 = 0.5. Equal distances
        // leave no range to divide by and give 1.
        return range > 0.0f ? (maxDistance - distance) / range : 1.0f;
    }
    case kRolloffCustom:
    {
        if (m_RolloffCustomCurve.GetKeyCount() == 0)
            return 0.0f;
        // Distances outside the keys take the value at the nearest end of the curve.
        const std::pair<float, float> range = m_RolloffCustomCurve.GetRange();
        return m_RolloffCustomCurve.Evaluate(Clamp(distance, range.first, range.second));
    }
    default:
        return 1.0f;
    }
}

} // namespace Mirel
