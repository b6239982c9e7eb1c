#pragma once

// The global manager of the audio subsystem (slot 3). It owns the audio kit's
// system object, starts it from its serialized settings, keeps the master
// group and a group for sources that ignore the listener volume, and the
// lists that drive the components: playing sources, paused sources,
// listeners and sources waiting for their scheduled start.
//
// The kit mixes on the loopback device when no real device is wanted
// (SetAudioOutputNoSound: headless runs and tests) or none is present; the
// loopback device then advances by the frame's time in each Update, into the
// mix recorder when one is set.

#include "Platform/audio/AudioSystem.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/ListNode.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace Mirel
{

class AudioClip;
class AudioListener;
class AudioReverbZone;
class AudioSource;
class GameObject;

// What a clip tells the kit about its data (the kit's extended info).
struct AudioSoundInfo
{
    int suggestedType = 0;
    int format = 0;
    int defaultFrequency = 0;
    int numChannels = 0;
    uint32_t length = 0;
    uint32_t fileOffset = 0;
};

class AudioManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(AudioManager, GlobalGameManager, kAudioManagerClassID)
    MIREL_DECLARE_TRANSFER()

    AudioManager(BaseAllocator* allocator, ObjectCreationMode mode);
    ~AudioManager() override;

    void AwakeObject(int mode) override;

    bool InitializeAudio();
    bool InitializeOutput();
    void ReloadAudio();
    void ShutdownAudio();

    void Update();
    void FixedUpdate();
    void SetPause(bool pause);
    bool GetPause() const { return m_IsPaused; }
    static int GetUpdateMode(GameObject& gameObject);
    // Whether an audio component updates in this step (1: the fixed step, 2:
    // the frame); its update mode, while 0, is first taken from its game
    // object and kept.
    static bool UpdatesInStep(int& updateMode, GameObject* gameObject, int step);

    void AddAudioListener(ListNode<AudioListener>& node);
    void RemoveAudioListener(ListNode<AudioListener>& node);
    AudioListener* GetFirstListener();
    // The zones that are enabled and active; each frame's Update follows
    // them.
    void AddReverbZone(ListNode<AudioReverbZone>& node);
    size_t GetReverbZoneCount() const;
    void AddPlayingSource(AudioSource& source);
    void ScheduleSource(AudioSource& source, uint64_t delay);
    // A script's start delay, counted in samples at 44100 per second, in
    // samples at the output rate; a delay beyond the 64-bit range is held at
    // its largest value (a start that never comes).
    static uint64_t ScaleStartDelayToOutputRate(uint64_t delay, AudioSystem* system);
    void UnscheduleSource(AudioSource& source);
    void Set3DListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                                 const Vector3f& up);

    // From memory (data, with info.length bytes) or from a file path.
    AudioSound* CreateSound(const char* nameOrData, const AudioSoundInfo& info, uint32_t mode, bool useHardware,
                            bool fromFile);
    // The kit stream of a clip fed with samples at run time.
    AudioSound* CreatePCMStreamSound(AudioClip& clip, bool is3D);
    // The kit stream of a download clip, over the bytes its download has
    // received (the kit decodes WAV).
    AudioSound* CreateDownloadStreamSound(AudioClip& clip, bool is3D, int type, int format, int frequency,
                                          int channels);
    // A paused (or running) channel of the sound; a null handle on failure.
    AudioChannel PlaySound(AudioSound* sound, bool paused);

    static float RolloffCallback(AudioChannel channel, float distance);
    // The kit's system callback: a changed device list moves the output to
    // the first driver.
    static AudioResult DeviceChangedCallback(AudioSystem* system, int type, void* data1, void* data2);

    AudioSystem* GetSystem() const { return m_System; }
    AudioChannelGroup* GetMasterGroup() const { return m_MasterGroup; }
    AudioChannelGroup* GetIgnoreVolumeGroup() const { return m_IgnoreVolumeGroup; }
    // Clips make their sounds on the loading thread too: the last error is
    // kept under a lock.
    std::string GetLastErrorString() const;
    int GetLastError() const;
    float GetRolloffScale() const { return m_RolloffScale; }
    int GetSpeakerModeInUse() const { return m_SpeakerModeInUse; }
    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }
    size_t GetPlayingSourceCount() const;
    size_t GetPausedSourceCount() const;

    // Serialized settings.
    float m_Volume;
    float m_SpeedOfSound;
    float m_DopplerFactor;
    int m_DefaultSpeakerMode;
    float m_RolloffScale;
    int m_DSPBufferSize;

private:
    // Stores the kit's failure; true on success.
    bool CheckResult(AudioResult result);
    // The start-up failure pattern: store, log the step's message with the
    // kit's text at the given line.
    bool CheckStartup(AudioResult result, const char* message, int line, int mode);

    float m_AppliedVolume;
    bool m_IsPaused;
    List<AudioSource> m_Sources;
    List<AudioSource> m_PausedSources;
    List<AudioListener> m_Listeners;
    List<AudioSource> m_ScheduledSources;
    List<AudioReverbZone> m_ReverbZones;
    AudioSystem* m_System;
    AudioChannelGroup* m_MasterGroup;
    AudioChannelGroup* m_IgnoreVolumeGroup;
    int m_SpeakerModeInUse;
    int m_DriverCaps;
    int m_DriverSpeakerMode;
    mutable std::mutex m_LastErrorLock;
    std::string m_LastErrorString;
    int m_LastError;
    // Output samples owed to the loopback device (fractions of a sample
    // carry over to the next frame).
    double m_LoopbackSamplesOwed;
};

AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();

// The kit mixes on its loopback device (no real output) when set; the
// player sets it for headless runs. Takes effect at the next start.
void SetAudioOutputNoSound(bool noSound);
bool GetAudioOutputNoSound();
// For a process that never opens a real sound output (the headless player):
// the audio library starts no sound server or card backend. Call before any
// thread of the process starts (it writes the environment).
void PrepareAudioEnvironmentWithoutSound();
// Opens, on a thread of its own, the output that the manager will open for
// a data folder with the default audio settings, so that start-up goes on
// meanwhile; the manager takes it when it starts (see
// AudioSystem::OpenOutputAhead). Call after SetAudioOutputNoSound.
void OpenAudioOutputAhead();
// Whether the loopback device renders the frame's time in each Update (on
// by default; tests that render by hand turn it off).
void SetAudioLoopbackFollowsFrames(bool follows);
// Receives the loopback device's mix (stereo float) as the frames render it;
// an empty function stops recording.
void SetAudioMixRecorder(AudioSystem::MixRecorder recorder);

} // namespace Mirel
