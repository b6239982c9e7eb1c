#pragma once

// Plays an audio clip at its game object, on one kit channel at a time. The
// channel hangs in the source's "Dry Group" or "Wet Group", under the master
// group or the manager's ignore-volume group. Each frame (or fixed step,
// under a rigid body) the channel gets its 3D place and its pan level and
// spread from the distance curves; the manager's roll-off callback gives its
// distance attenuation.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/ListNode.h"

#include <cstdint>
#include <vector>

namespace Mirel
{

class AudioClip;
class AudioSource;
class GameObject;

// An extra kit channel of a source playing a clip of its own at a volume
// scale of its own; it shares the source's place, distance model and
// properties and never loops. Its channel's user data is the record's
// address with the lowest bit set (see GetChannelSource).
struct OneShotChannel
{
    AudioChannel channel;
    AudioClip* clip = nullptr;
    float volumeScale = 1.0f;
    AudioSource* source = nullptr;
};

// The user data that marks a channel as this one-shot's.
void* OneShotUserData(OneShotChannel* record);
// The source a channel plays for: its main channel's source, or the source
// of the one-shot record it carries; null for a channel of no source.
AudioSource* GetChannelSource(AudioChannel channel);

enum AudioRolloffMode
{
    kRolloffLogarithmic = 0,
    kRolloffLinear = 1,
    kRolloffCustom = 2,
};

class AudioSource : public AudioBehaviour
{
    MIREL_DECLARE_OBJECT(AudioSource, AudioBehaviour, kAudioSourceClassID)
    MIREL_DECLARE_TRANSFER()

    AudioSource(BaseAllocator* allocator, ObjectCreationMode mode);
    ~AudioSource() override;

    void AwakeObject(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int mode) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void Play(uint64_t delay = 0);
    // Plays the clip once more on a channel of its own beside the main one,
    // at the source's volume times the scale; it never loops and goes when
    // it has ended.
    void PlayOneShot(AudioClip* clip, float volumeScale);
    void Pause();
    void Stop();
    bool IsPlaying();
    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;
    void SetTime(float seconds);
    float GetTime();
    void ApplyProperties();
    bool AssignChannelGroups(AudioChannel channel);
    void UpdateChannels();
    bool UpdateChannel3D(AudioChannel channel);
    void Cleanup();
    // Moves the units of the game object's audio filters onto the wet
    // group (nothing before the source has one).
    void AttachFilters();
    static void InitializeClass();

    void SetConeOutsideAngle(float angle);
    void SetConeInsideAngle(float angle);
    void SetConeOutsideVolume(float volume);
    void SetPriority(int priority);
    void SetDopplerLevel(float level);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetPan(float pan);
    void SetPitch(float pitch);
    void SetVolume(float volume);
    void SetLoop(bool loop);
    void SetMute(bool mute);
    void SetBypassEffects(bool bypass);
    void SetIgnoreListenerVolume(bool ignore);

    float GetVolume() const { return m_Volume; }
    float GetPitch() const { return m_Pitch; }
    bool GetLoop() const { return m_Loop; }
    int GetPriority() const { return m_Priority; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    int GetRolloffMode() const { return m_RolloffMode; }
    bool GetPaused() const { return m_Paused; }
    uint64_t GetStartDelay() const { return m_StartDelay; }
    void SetStartDelay(uint64_t delay) { m_StartDelay = delay; }
    AudioChannel GetChannel() const { return m_Channel; }
    // The source owns the records: a one-shot player appends them here
    // (channel tagged with OneShotUserData, groups assigned).
    std::vector<OneShotChannel*>& GetOneShots() { return m_OneShots; }
    uint32_t GetStoredSamplePosition() const { return m_SamplePosition; }

    // The distance attenuation of this source at a distance (the manager's
    // roll-off callback).
    float ComputeRolloff(float distance, float rolloffScale) const;

    ListNode<AudioSource>& GetPlayNode() { return m_PlayNode; }
    ListNode<AudioSource>& GetScheduleNode() { return m_ScheduleNode; }

    static void PlayOnAwakeCallback(Object* object, void* userData);

    // Serialized fields.
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    int m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan;
    int m_RolloffMode;
    bool m_BypassEffects;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;

private:
    void SetDefaults();

    // Gives a setter's stored value to every one-shot channel.
    template <class Apply>
    void ForEachOneShot(Apply apply);
    // A channel property: clamped here while there is no channel, else set
    // on the channel and read back as it clamped it; the one-shots take it.
    template <class T>
    void SetChannelProperty(T& stored, T value, T low, T high, AudioResult (AudioChannel::*set)(T),
                            AudioResult (AudioChannel::*get)(T*) const);
    void StopOneShots();
    void ApplyConeToOneShots();
    void RegroupOneShots();
    void UpdateLowPass(GameObject& gameObject, float distance);

    std::vector<OneShotChannel*> m_OneShots;
    float m_ConeInsideAngle;
    float m_ConeOutsideAngle;
    float m_ConeOutsideVolume;
    AudioChannel m_Channel;
    ListNode<AudioSource> m_PlayNode;
    ListNode<AudioSource> m_ScheduleNode;
    uint64_t m_StartDelay;
    AudioChannelGroup* m_DryGroup;
    AudioChannelGroup* m_WetGroup;
    bool m_IgnoreListenerVolume;
    int m_UpdateMode;
    Vector3f m_LastPosition;
    uint32_t m_SamplePosition;
    bool m_Paused;
};

} // namespace Mirel
