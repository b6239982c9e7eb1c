#pragma once

// The audio kit's one system object, over OpenAL Soft. It owns the device
// and context, the sounds, a fixed pool of channels and the channel groups.
//
// Two outputs: a real device (its own mixing thread) or the loopback device,
// which mixes only when Render is called and renders into the caller's
// buffer. Headless runs and tests use the loopback device: the mix is then a
// pure function of the calls made, and a delayed start lands exactly on its
// sample because Render stops at that sample, starts the channel and goes on.
//
// A context costs the same whatever it is asked for: OpenAL Soft 1.19 clears
// 256 voices (about 9 MB) when it makes one. The loopback device is therefore
// opened when the first sound, unit or reverb needs it, not at Init: a run
// that never makes a sound never pays for it. Until then it renders silence
// and keeps its clock. The first sound made starts the opening on a thread of
// its own and keeps its samples; the first play (or unit, or reverb) waits
// for it and hands the samples over.
//
// What OpenAL lacks is done here: channel groups (their volumes multiply into
// each channel's gain), the DSP clock and delayed starts, a custom distance
// attenuation callback (OpenAL's own distance model is switched off and the
// callback's value becomes part of the gain), handles that go invalid when
// a playback ends.

#include "Platform/audio/AudioChannel.h"
#include "Platform/audio/AudioChannelGroup.h"
#include "Platform/audio/AudioDSP.h"
#include "Platform/audio/AudioKitTypes.h"
#include "Platform/audio/AudioResult.h"
#include "Platform/audio/AudioReverb.h"
#include "Platform/audio/AudioSound.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Mirel
{

enum AudioOutputType
{
    // A real device when one opens, else nothing (Init fails).
    kAudioOutputAuto = 0,
    // The loopback device: mixes into Render's buffer, or into nothing.
    kAudioOutputNoSound = 2,
};

// Speaker modes: 0 raw, 1 mono, 2 stereo, 3 quad, 4 surround, 5 5.1, 6 7.1,
// 7 Pro Logic (matrixed into stereo).
enum AudioSpeakerMode
{
    kAudioSpeakerModeRaw = 0,
    kAudioSpeakerModeMono = 1,
    kAudioSpeakerModeStereo = 2,
    kAudioSpeakerModeQuad = 3,
    kAudioSpeakerModeSurround = 4,
    kAudioSpeakerMode5Point1 = 5,
    kAudioSpeakerMode7Point1 = 6,
    kAudioSpeakerModeProLogic = 7,
};

enum AudioSystemCallbackType
{
    // The output devices came or went (a real device was disconnected).
    kAudioCallbackDeviceListChanged = 0,
};

// What the loopback device stands for. Headless runs keep the defaults;
// tests set the layout to see how a start-up treats a device of another
// shape, and the driver count to see how a device change treats drivers.
struct AudioLoopbackSettings
{
    // The speaker mode the loopback device reports as its driver's.
    int speakerMode = kAudioSpeakerModeStereo;
    // The drivers GetNumDrivers reports while the loopback device is the
    // output; -1 reports the real devices.
    int driverCount = -1;
};

class AudioSystem
{
public:
    // The distance attenuation of a 3D channel: (channel, distance) ->
    // volume factor.
    typedef float (*RolloffCallback)(AudioChannel channel, float distance);
    // Receives every block the loopback device renders in Update (stereo
    // float, interleaved).
    typedef std::function<void(const float* samples, size_t frames)> MixRecorder;
    // A system event (AudioSystemCallbackType); the answer is passed back
    // to whoever raised it.
    typedef AudioResult (*SystemCallback)(AudioSystem* system, int type, void* data1, void* data2);

    static AudioResult Create(AudioSystem** system);

    // The real output devices present (0 on a machine without sound).
    AudioResult GetNumDrivers(int* count);
    AudioResult SetOutput(AudioOutputType output);
    // The driver the next Init opens (an index into the real devices);
    // while running, the choice is kept for the next start.
    AudioResult SetDriver(int driver);
    AudioResult GetDriver(int* driver) const;
    // The driver's capability bits (OpenAL reports none: 0) and its speaker
    // mode: the loopback device's layout, a real device's channel count.
    AudioResult GetDriverCaps(int driver, int* caps, int* speakerMode);
    // The speaker mode the next Init mixes in: the loopback device renders
    // in its channel count; a real device takes it as a request.
    AudioResult SetSpeakerMode(int speakerMode);
    int GetSpeakerMode() const { return m_SpeakerMode; }
    static int SpeakerModeChannels(int speakerMode);
    static void SetLoopbackSettings(const AudioLoopbackSettings& settings);
    // For a process whose every output is the loopback device: the library
    // starts no sound server or card backend (it probes them all when it is
    // first called, though the loopback device uses none). Call before the
    // first call into the library and before other threads start: it writes
    // the environment.
    static void UseLoopbackOutputOnly();
    static AudioLoopbackSettings GetLoopbackSettings();
    AudioResult SetCallback(SystemCallback callback);
    // Tells the installed callback that the device list changed and gives
    // back its answer (kAudioOK without a callback). Update raises it when
    // a real device reports that it was disconnected.
    AudioResult RaiseDeviceListChanged();
    AudioOutputType GetOutput() const { return m_Output; }
    // Mixing block length in samples (a real device's period); 0 keeps the
    // device's own.
    AudioResult SetDSPBufferSize(unsigned length, int buffers);
    // Opens the output and the mixer with this many channels; the output
    // rate is 44100 Hz stereo. An output that does not open within 10 s
    // answers kAudioErrOutputTimeout. The loopback device is only checked
    // for here and opens when it is first needed (above).
    AudioResult Init(int maxChannels);
    // Whether the device and context are open (the loopback device may not
    // be yet while the system is initialised).
    bool IsOutputOpen() const { return m_Context != nullptr; }

    // What Init opens: the device and the context's attributes.
    struct OutputRequest
    {
        bool loopback = false;
        int driver = 0;
        bool hasDriverName = false;
        std::string driverName;
        std::vector<int> attributes;
        bool operator==(const OutputRequest& other) const
        {
            return loopback == other.loopback && driver == other.driver && hasDriverName == other.hasDriverName &&
                   driverName == other.driverName && attributes == other.attributes;
        }
    };
    struct OpenedOutput
    {
        void* device = nullptr;
        void* context = nullptr;
    };
    // Opening the output takes tens of milliseconds (the mixer clears the
    // memory of every voice it may play). At start-up it can run beside the
    // rest: this opens, on a thread of its own, the real output that Init
    // would open for a system that configure has set up (a loopback device
    // opens when it is needed, so nothing is opened for one). The next Init
    // that asks
    // for the same output takes it; an Init that asks for another closes it
    // and opens its own, on a thread as well. Init waits for the opening at
    // most 10 s: past that it answers kAudioErrOutputTimeout and the system
    // stays without output (the opening, left to itself, holds up nothing).
    static void OpenOutputAhead(std::function<void(AudioSystem&)> configure, int maxChannels);
    // Waits, at most 10 s, for an opening under way to end; true when none
    // is (or it ended in time). An opening that hangs inside the audio
    // library may hold the library's own locks, so that any other call into
    // it (listing the drivers, say) would hang too: past this the system is
    // left without output, and nothing calls into the library for it.
    static bool WaitForOutputOpening();
    static void CloseOutput(OpenedOutput& output);
    // Stops everything and closes the output; Init may be called again.
    AudioResult Close();
    // Close, then frees the system object.
    AudioResult Release();
    bool IsInitialized() const;

    // A sound from a file in memory (WAV), or from a file on disk at an
    // offset and length (length 0: to the end).
    AudioResult CreateSound(const void* data, size_t size, uint32_t mode, AudioSound** sound);
    AudioResult CreateSoundFromFile(const std::string& path, size_t offset, size_t length, uint32_t mode,
                                    AudioSound** sound);
    // A stream of 16-bit samples that the info's callback gives while it
    // plays; it has no length and never ends by itself.
    AudioResult CreateStreamSound(const AudioStreamInfo& info, uint32_t mode, AudioSound** sound);
    // A stream of a WAV file read through the info's callbacks: the header
    // is read at once (kAudioErrNotReady while it has not all arrived, a
    // format failure when it cannot be read), the samples as the sound
    // plays; a stretch not yet there plays as silence. One channel at a
    // time plays it; playing it again seeks back to its first sample.
    AudioResult CreateFileStreamSound(const void* name, const AudioFileStreamInfo& info, uint32_t mode,
                                      AudioSound** sound);
    // A free channel (or the lowest-priority one that is not busy) playing
    // the sound from its start; paused when asked.
    AudioResult PlaySound(AudioSound* sound, bool paused, AudioChannel* channel);

    AudioResult GetMasterChannelGroup(AudioChannelGroup** group);
    // A new group of its own, under no other (its volume alone applies to
    // it until AddGroup hangs it somewhere).
    AudioResult CreateChannelGroup(const char* name, AudioChannelGroup** group);

    // A unit of the type with its default parameters, in no group.
    AudioResult CreateDSPByType(AudioDSPType type, AudioDSP** dsp);
    // A 3D reverb, inactive, with the off row's properties.
    AudioResult CreateReverb(AudioReverb** reverb);

    AudioResult Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    AudioResult Set3DListenerAttributes(int listener, const AudioVector& position, const AudioVector& velocity,
                                        const AudioVector& forward, const AudioVector& up);
    AudioResult Set3DRolloffCallback(RolloffCallback callback);

    // The DSP lock: while held, no mixing happens, so every change made
    // under it reaches the mixer at once.
    AudioResult LockDSP();
    AudioResult UnlockDSP();
    // Output samples mixed since Init.
    AudioResult GetDSPClock(uint64_t* clock);
    AudioResult GetSoftwareFormat(int* sampleRate, int* channels);

    // Per-frame work: ended channels are freed, 3D gains recomputed and, on
    // a real device, the delayed starts whose clock has come are started
    // (there they land on the first update after their clock, not on the
    // sample).
    AudioResult Update();

    // --- loopback device ---
    bool IsLoopback() const { return m_Output == kAudioOutputNoSound; }
    // Mixes frames of float into out (may be null: mixed and thrown away),
    // interleaved in the speaker mode's channel count (stereo unless set
    // otherwise), starting delayed channels on their exact sample. The mix
    // recorder, when set, receives every rendered block as well.
    AudioResult Render(float* out, size_t frames);
    void SetMixRecorder(MixRecorder recorder) { m_Recorder = std::move(recorder); }

    // For tests and the mixer's internals.
    int GetPlayingChannelCount();

private:
    friend class AudioChannel;
    friend class AudioChannelGroup;
    friend class AudioSound;
    friend class AudioDSP;
    friend class AudioReverb;
    struct Slot;

    AudioSystem();
    ~AudioSystem();

    AudioResult BuildOutputRequest(int maxChannels, OutputRequest& request) const;
    static AudioResult OpenOutput(const OutputRequest& request, OpenedOutput& output);
    // Takes the output this system asked for from the opening under way (or
    // opens it) and sets it up: the first need of the loopback device, and
    // Init of a real one.
    AudioResult TakeOutput();
    AudioResult SetUpOutput(OpenedOutput& output);
    // kAudioOK once the output is open; opens it when it is not.
    AudioResult NeedOutput();
    // The open output with its effect sends: asked for when the first
    // effect or reverb is made, not at the start (below).
    AudioResult NeedEffectSends();
    // Starts opening the loopback device beside the caller, once.
    void OpenOutputSoon();
    // Gives a sound made before the output opened its mixer buffer.
    AudioResult UploadSound(AudioSound& sound);

    Slot* Lookup(const AudioChannel& channel);
    // A field of a channel's slot copied out under the DSP lock (where out is
    // given); the handle of an ended playback is invalid.
    template <class T>
    static AudioResult ReadChannelField(const AudioChannel& channel, T Slot::*field, T* out);
    void FreeSlot(Slot& slot);
    void ApplyGain(Slot& slot);
    void ApplyAllGains();
    void ApplySpatial(Slot& slot);
    void StartSlot(Slot& slot);
    void ReleaseGroup(AudioChannelGroup* group);
    void ReleaseSound(AudioSound* sound);
    void ReleaseDSP(AudioDSP* dsp);
    void ReleaseReverb(AudioReverb* reverb);
    // A reverb's slot gain from the listener's place; its sends when it was
    // switched on or off.
    void ApplyReverb(AudioReverb& reverb, bool sendsChanged);
    void ApplyReverbGains();
    void ApplyDSPSettings(AudioDSP& dsp);
    // The filters and sends of a channel from the units of its groups.
    void ApplyEffects(Slot& slot);
    void ApplyAllEffects();
    void CollectEnded();
    // Refills the buffers a user stream has played and restarts one that
    // ran dry.
    void ServiceStream(Slot& slot);
    void ServiceStreams();
    // The next buffer of a file stream, as 16-bit samples; its byte count.
    size_t FillFileStream(AudioSound& sound, std::vector<uint8_t>& out);
    void CloseFileStream(AudioSound& sound);
    AudioResult CreateSoundFromBytes(const void* data, size_t size, uint32_t mode, AudioSound** sound);

    std::recursive_mutex m_DSPLock;
    bool m_Initialized = false;
    // What Init asked for, kept for the loopback device's later opening.
    OutputRequest m_Request;
    int m_MaxChannels = 0;
    bool m_OpeningStarted = false;
    AudioOutputType m_Output = kAudioOutputAuto;
    unsigned m_DSPBufferLength = 0;
    int m_Driver = 0;
    int m_SpeakerMode = kAudioSpeakerModeStereo;
    int m_RenderChannels = 2;
    SystemCallback m_Callback = nullptr;
    bool m_DisconnectReported = false;
    void* m_Device = nullptr;
    void* m_Context = nullptr;
    int m_SampleRate = 44100;
    uint64_t m_LoopbackClock = 0;
    std::vector<Slot> m_Slots;
    std::vector<AudioSound*> m_Sounds;
    std::vector<AudioChannelGroup*> m_Groups;
    std::vector<AudioDSP*> m_DSPs;
    std::vector<AudioReverb*> m_Reverbs;
    int m_MaxSends = 0;
    AudioChannelGroup* m_Master = nullptr;
    RolloffCallback m_Rolloff = nullptr;
    float m_DopplerScale = 1.0f;
    float m_DistanceFactor = 1.0f;
    float m_RolloffScale = 1.0f;
    AudioVector m_ListenerPosition;
    AudioVector m_ListenerVelocity;
    // The last orientation set (OpenAL's axes); none before the first.
    bool m_HasListenerOrientation = false;
    float m_ListenerOrientation[6] = {0, 0, -1, 0, 1, 0};
    MixRecorder m_Recorder;
    std::vector<float> m_Scratch;
};

} // namespace Mirel
