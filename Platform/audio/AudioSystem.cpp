// The audio system: drivers, speaker modes and the loopback device, the output
// (opened at Init or ahead of it; the loopback device when it is first
// needed), the DSP clock and the listener's 3D settings.

#include "Platform/audio/AudioSystemImpl.h"
#include "Runtime/Utilities/LargePageHeap.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace Mirel
{

namespace
{

AudioLoopbackSettings g_LoopbackSettings;

// The effect sends of each voice. OpenAL Soft lays out and clears the
// mixing state of 256 voices when a context is made, whatever the number of
// sources asked for, and each send adds about a sixth to it (1.5 MB for
// four): where the library can change a device's settings in place, the
// output opens without sends and takes them when the first effect or reverb
// is made.
const ALCint kEffectSends = 4;

// What the library's voices take when a context is made, with room for the
// sends.
const size_t kVoiceMemoryBytes = size_t(12) << 20;

typedef ALCboolean(ALC_APIENTRY* ResetDevice)(ALCdevice*, const ALCint*);

ResetDevice DeviceReset()
{
    return reinterpret_cast<ResetDevice>(alcGetProcAddress(nullptr, "alcResetDeviceSOFT"));
}

// The attributes of a request with its sends set to the given number.
std::vector<int> WithSends(std::vector<int> attributes, ALCint sends)
{
    for (size_t i = 0; i + 1 < attributes.size(); i += 2)
        if (attributes[i] == ALC_MAX_AUXILIARY_SENDS)
            attributes[i + 1] = sends;
    return attributes;
}

// The name of the n-th real device; null (the default device) past the end.
const ALCchar* DriverName(int driver)
{
    const ALCchar* list = nullptr;
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
        list = alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
    else if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT"))
        list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    for (int i = 0; list != nullptr && *list != '\0'; ++i, list += std::strlen(list) + 1)
        if (i == driver)
            return list;
    return nullptr;
}

// The loopback format that renders a speaker mode. OpenAL has no five-speaker
// layout: surround renders as 5.1 with a silent low-frequency channel. Raw
// and Pro Logic (matrixed into two channels) render as stereo.
ALCint LoopbackChannels(int speakerMode)
{
    switch (speakerMode)
    {
    case kAudioSpeakerModeMono:
        return ALC_MONO_SOFT;
    case kAudioSpeakerModeQuad:
        return ALC_QUAD_SOFT;
    case kAudioSpeakerModeSurround:
    case kAudioSpeakerMode5Point1:
        return ALC_5POINT1_SOFT;
    case kAudioSpeakerMode7Point1:
        return ALC_7POINT1_SOFT;
    default:
        return ALC_STEREO_SOFT;
    }
}

} // namespace

AudioSystem::AudioSystem()
{
}

AudioSystem::~AudioSystem()
{
    Close();
}

AudioResult AudioSystem::Create(AudioSystem** system)
{
    if (system == nullptr)
        return kAudioErrInvalidParam;
    *system = new AudioSystem();
    return kAudioOK;
}

AudioResult AudioSystem::Release()
{
    delete this;
    return kAudioOK;
}

bool AudioSystem::IsInitialized() const
{
    return m_Initialized;
}

AudioResult AudioSystem::GetNumDrivers(int* count)
{
    if (count == nullptr)
        return kAudioErrInvalidParam;
    *count = 0;
    if (IsLoopback() && g_LoopbackSettings.driverCount >= 0)
    {
        *count = g_LoopbackSettings.driverCount;
        return kAudioOK;
    }
    const ALCchar* list = nullptr;
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
        list = alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
    else if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT"))
        list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    // The list is a run of strings ended by an empty one.
    while (list != nullptr && *list != '\0')
    {
        ++*count;
        list += std::strlen(list) + 1;
    }
    return kAudioOK;
}

AudioResult AudioSystem::SetOutput(AudioOutputType output)
{
    if (IsInitialized())
        return kAudioErrInvalidParam;
    if (output != kAudioOutputAuto && output != kAudioOutputNoSound)
        return kAudioErrInvalidParam;
    m_Output = output;
    return kAudioOK;
}

AudioResult AudioSystem::SetDriver(int driver)
{
    int count = 0;
    GetNumDrivers(&count);
    if (driver < 0 || (count > 0 && driver >= count))
        return kAudioErrInvalidParam;
    m_Driver = driver;
    return kAudioOK;
}

AudioResult AudioSystem::GetDriver(int* driver) const
{
    if (driver == nullptr)
        return kAudioErrInvalidParam;
    *driver = m_Driver;
    return kAudioOK;
}

AudioResult AudioSystem::GetDriverCaps(int driver, int* caps, int* speakerMode)
{
    if (driver < 0)
        return kAudioErrInvalidParam;
    if (caps != nullptr)
        *caps = 0;
    if (IsLoopback())
    {
        if (speakerMode != nullptr)
            *speakerMode = g_LoopbackSettings.speakerMode;
        return kAudioOK;
    }
    int count = 0;
    GetNumDrivers(&count);
    if (driver >= count)
        return kAudioErrInvalidParam;
    // OpenAL opens a real device in the system's default layout, which it
    // does not report before opening; the engine asks for stereo there.
    if (speakerMode != nullptr)
        *speakerMode = kAudioSpeakerModeStereo;
    return kAudioOK;
}

AudioResult AudioSystem::SetSpeakerMode(int speakerMode)
{
    if (IsInitialized() || speakerMode < kAudioSpeakerModeRaw || speakerMode > kAudioSpeakerModeProLogic)
        return kAudioErrInvalidParam;
    m_SpeakerMode = speakerMode;
    return kAudioOK;
}

int AudioSystem::SpeakerModeChannels(int speakerMode)
{
    switch (LoopbackChannels(speakerMode))
    {
    case ALC_MONO_SOFT:
        return 1;
    case ALC_QUAD_SOFT:
        return 4;
    case ALC_5POINT1_SOFT:
        return 6;
    case ALC_7POINT1_SOFT:
        return 8;
    default:
        return 2;
    }
}

void AudioSystem::SetLoopbackSettings(const AudioLoopbackSettings& settings)
{
    g_LoopbackSettings = settings;
}

void AudioSystem::UseLoopbackOutputOnly()
{
    // The library's list of backends to start: its silent one alone. A list
    // set in the environment is replaced as well: whatever it names, the
    // loopback device would not play through it.
    setenv("ALSOFT_DRIVERS", "null", 1);
}

AudioLoopbackSettings AudioSystem::GetLoopbackSettings()
{
    return g_LoopbackSettings;
}

AudioResult AudioSystem::SetCallback(SystemCallback callback)
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    m_Callback = callback;
    return kAudioOK;
}

AudioResult AudioSystem::RaiseDeviceListChanged()
{
    SystemCallback callback = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
        callback = m_Callback;
    }
    return callback != nullptr ? callback(this, kAudioCallbackDeviceListChanged, nullptr, nullptr) : kAudioOK;
}

AudioResult AudioSystem::SetDSPBufferSize(unsigned length, int buffers)
{
    if (IsInitialized() || buffers < 1 || length > 65536)
        return kAudioErrInvalidParam;
    m_DSPBufferLength = length;
    return kAudioOK;
}

AudioResult AudioSystem::BuildOutputRequest(int maxChannels, OutputRequest& request) const
{
    if (maxChannels < 1 || maxChannels > 4093)
        return kAudioErrInvalidParam;
    request = OutputRequest();
    request.loopback = m_Output == kAudioOutputNoSound;
    if (request.loopback)
    {
        request.attributes = {ALC_FORMAT_CHANNELS_SOFT, LoopbackChannels(m_SpeakerMode), ALC_FORMAT_TYPE_SOFT,
                              ALC_FLOAT_SOFT};
    }
    else
    {
        request.driver = m_Driver;
        if (const ALCchar* name = DriverName(m_Driver))
        {
            request.hasDriverName = true;
            request.driverName = name;
        }
        if (m_DSPBufferLength != 0)
            request.attributes = {ALC_REFRESH, ALCint(std::max(1u, unsigned(m_SampleRate) / m_DSPBufferLength))};
    }
    // The mix is left as computed: no output limiter, no head-related
    // filtering, the channel count we asked for.
    const ALCint rest[] = {ALC_FREQUENCY,
                           m_SampleRate,
                           ALC_MONO_SOURCES,
                           maxChannels,
                           ALC_STEREO_SOURCES,
                           maxChannels,
                           ALC_OUTPUT_LIMITER_SOFT,
                           ALC_FALSE,
                           ALC_HRTF_SOFT,
                           ALC_FALSE,
                           ALC_MAX_AUXILIARY_SENDS,
                           DeviceReset() != nullptr ? 0 : kEffectSends,
                           0};
    request.attributes.insert(request.attributes.end(), std::begin(rest), std::end(rest));
    return kAudioOK;
}

AudioResult AudioSystem::OpenOutput(const OutputRequest& request, OpenedOutput& output)
{
    output = OpenedOutput();
    ALCdevice* device = nullptr;
    if (request.loopback)
    {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return kAudioErrOutputInit;
        device = alcLoopbackOpenDeviceSOFT(nullptr);
    }
    else
    {
        device = alcOpenDevice(request.hasDriverName ? request.driverName.c_str() : nullptr);
        if (device == nullptr && request.driver != 0)
            device = alcOpenDevice(nullptr);
    }
    if (device == nullptr)
        return kAudioErrOutputInit;
    // Making the context takes long: OpenAL clears the memory of every
    // voice it may mix (7.4 MB in one block, on the thread that opens it),
    // and on fresh heap each 4 KB of it is a fault of its own: large pages
    // under that stretch of this thread's heap spare most of them.
    ALCcontext* context = nullptr;
    {
        const LargePageHeapStretch voices(kVoiceMemoryBytes);
        context = alcCreateContext(device, request.attributes.data());
    }
    if (context == nullptr)
    {
        alcCloseDevice(device);
        return kAudioErrOutputInit;
    }
    output.device = device;
    output.context = context;
    return kAudioOK;
}

void AudioSystem::CloseOutput(OpenedOutput& output)
{
    if (output.context != nullptr)
    {
        ALCcontext* context = static_cast<ALCcontext*>(output.context);
        if (alcGetCurrentContext() == context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (output.device != nullptr)
        alcCloseDevice(static_cast<ALCdevice*>(output.device));
    output = OpenedOutput();
}

namespace
{

// How long Init waits for the output to open. An output that never answers
// (a sound server that does not reply, a wave file that is a pipe nobody
// reads) would otherwise hold the player before its first frame for good;
// past this the player goes on without sound.
constexpr std::chrono::seconds kOutputOpenTimeLimit(10);

// The output being opened on a thread of its own, by OpenOutputAhead or by
// Init, and the request it answers.
class OutputOpenedAhead
{
public:
    enum class Taken
    {
        Yes,
        No,
        TimedOut
    };
    using Opener = std::function<bool(AudioSystem::OutputRequest&, AudioSystem::OpenedOutput&)>;

    // Starts opening; false, with nothing started, while an earlier opening
    // has not finished within the time limit.
    bool Start(Opener open)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        if (!WaitLocked(lock))
            return false;
        if (m_Opened)
            AudioSystem::CloseOutput(m_Output);
        m_Opened = false;
        m_Running = true;
        // Detached, so that an opening that never ends does not hold up the
        // end of the process either; this holder is never destroyed.
        std::thread(
            [this, open = std::move(open)]
            {
                AudioSystem::OutputRequest request;
                AudioSystem::OpenedOutput output;
                const bool opened = open(request, output);
                std::lock_guard<std::mutex> done(m_Lock);
                if (opened)
                {
                    m_Request = request;
                    m_Output = output;
                    m_Opened = true;
                }
                m_Running = false;
                m_Finished.notify_all();
            })
            .detach();
        return true;
    }

    // The output when it answers this request; any other is closed.
    Taken Take(const AudioSystem::OutputRequest& request, AudioSystem::OpenedOutput& output)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        if (!WaitLocked(lock))
            return Taken::TimedOut;
        if (!m_Opened)
            return Taken::No;
        m_Opened = false;
        if (!(m_Request == request))
        {
            AudioSystem::CloseOutput(m_Output);
            return Taken::No;
        }
        output = m_Output;
        m_Output = AudioSystem::OpenedOutput();
        return Taken::Yes;
    }

    // True when no opening is under way, or it ended within the time limit.
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        return WaitLocked(lock);
    }

    // At the process's end: an opening under way is waited for (within the
    // time limit) and an output that no Init took is closed, while the
    // audio library can still close it.
    void Finish()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        if (!WaitLocked(lock))
            return;
        if (m_Opened)
            AudioSystem::CloseOutput(m_Output);
        m_Opened = false;
    }

private:
    bool WaitLocked(std::unique_lock<std::mutex>& lock)
    {
        return m_Finished.wait_for(lock, kOutputOpenTimeLimit, [this] { return !m_Running; });
    }

    std::mutex m_Lock;
    std::condition_variable m_Finished;
    bool m_Running = false;
    AudioSystem::OutputRequest m_Request;
    AudioSystem::OpenedOutput m_Output;
    bool m_Opened = false;
};

OutputOpenedAhead& GetOutputOpenedAhead()
{
    // Lives for the whole process: an opening thread may outlive everything
    // else.
    static OutputOpenedAhead* ahead = new OutputOpenedAhead();
    // Our objects' destructors run before the audio library's own clean-up.
    static struct FinishAtExit
    {
        ~FinishAtExit() { ahead->Finish(); }
    } finishAtExit;
    return *ahead;
}

} // namespace

void AudioSystem::OpenOutputAhead(std::function<void(AudioSystem&)> configure, int maxChannels)
{
    GetOutputOpenedAhead().Start(
        [configure, maxChannels](OutputRequest& request, OpenedOutput& output)
        {
            AudioSystem settings;
            configure(settings);
            // The loopback device opens when it is needed, if ever.
            return settings.BuildOutputRequest(maxChannels, request) == kAudioOK && !request.loopback &&
                   OpenOutput(request, output) == kAudioOK;
        });
}

bool AudioSystem::WaitForOutputOpening()
{
    return GetOutputOpenedAhead().Wait();
}

AudioResult AudioSystem::Init(int maxChannels)
{
    OutputRequest request;
    if (IsInitialized() || BuildOutputRequest(maxChannels, request) != kAudioOK)
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    m_Request = request;
    m_MaxChannels = maxChannels;
    m_OpeningStarted = false;
    if (request.loopback)
    {
        // Asking the library costs nothing here: the process uses only its
        // silent backend.
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return kAudioErrOutputInit;
    }
    else
    {
        const AudioResult opened = TakeOutput();
        if (opened != kAudioOK)
            return opened;
    }
    m_Initialized = true;
    m_LoopbackClock = 0;
    m_RenderChannels = m_Output == kAudioOutputNoSound ? SpeakerModeChannels(m_SpeakerMode) : 2;
    m_DisconnectReported = false;
    m_Master = new AudioChannelGroup();
    m_Master->m_System = this;
    m_Master->m_Name = "master";
    return kAudioOK;
}

AudioResult AudioSystem::TakeOutput()
{
    OpenedOutput output;
    OutputOpenedAhead& opening = GetOutputOpenedAhead();
    const OutputRequest& request = m_Request;
    OutputOpenedAhead::Taken taken = opening.Take(request, output);
    if (taken == OutputOpenedAhead::Taken::No)
    {
        // Opened here the same way, so that an output that never answers
        // cannot hold the player either.
        const bool started = opening.Start(
            [request](OutputRequest& opened, OpenedOutput& out)
            {
                opened = request;
                return OpenOutput(request, out) == kAudioOK;
            });
        taken = started ? opening.Take(request, output) : OutputOpenedAhead::Taken::TimedOut;
    }
    if (taken == OutputOpenedAhead::Taken::TimedOut)
        return kAudioErrOutputTimeout;
    if (taken == OutputOpenedAhead::Taken::No)
        return kAudioErrOutputInit;
    return SetUpOutput(output);
}

AudioResult AudioSystem::SetUpOutput(OpenedOutput& output)
{
    ALCdevice* device = static_cast<ALCdevice*>(output.device);
    ALCcontext* context = static_cast<ALCcontext*>(output.context);
    if (!alcMakeContextCurrent(context))
    {
        CloseOutput(output);
        return kAudioErrOutputInit;
    }
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    if (rate > 0)
        m_SampleRate = rate;
    alDistanceModel(AL_NONE);
    alDopplerFactor(m_DopplerScale);
    // What was set before a loopback device opened.
    alListener3f(AL_POSITION, m_ListenerPosition.x, m_ListenerPosition.y, m_ListenerPosition.z);
    alListener3f(AL_VELOCITY, m_ListenerVelocity.x, m_ListenerVelocity.y, m_ListenerVelocity.z);
    if (m_HasListenerOrientation)
        alListenerfv(AL_ORIENTATION, m_ListenerOrientation);
    m_MaxSends = 0;
    if (alcIsExtensionPresent(device, "ALC_EXT_EFX"))
        alcGetIntegerv(device, ALC_MAX_AUXILIARY_SENDS, 1, &m_MaxSends);

    m_Slots.assign(size_t(m_MaxChannels), Slot());
    for (Slot& slot : m_Slots)
    {
        alGenSources(1, &slot.source);
        if (alGetError() != AL_NO_ERROR)
        {
            slot.source = 0;
            break;
        }
    }
    m_Device = device;
    m_Context = context;
    for (AudioSound* sound : m_Sounds)
        if (!sound->m_WaitingSamples.empty())
            UploadSound(*sound);
    return kAudioOK;
}

AudioResult AudioSystem::NeedOutput()
{
    if (!IsInitialized())
        return kAudioErrUninitialized;
    if (IsOutputOpen())
        return kAudioOK;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    m_OpeningStarted = true;
    return TakeOutput();
}

AudioResult AudioSystem::NeedEffectSends()
{
    const AudioResult opened = NeedOutput();
    if (opened != kAudioOK || m_MaxSends >= kEffectSends)
        return opened;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    ALCdevice* device = static_cast<ALCdevice*>(m_Device);
    const ResetDevice reset = DeviceReset();
    if (reset == nullptr || !alcIsExtensionPresent(device, "ALC_EXT_EFX"))
        return kAudioOK;
    // The voices are laid out again with their sends; what plays keeps
    // playing. A device that refuses keeps what it had.
    const std::vector<int> attributes = WithSends(m_Request.attributes, kEffectSends);
    if (reset(device, attributes.data()))
        alcGetIntegerv(device, ALC_MAX_AUXILIARY_SENDS, 1, &m_MaxSends);
    return kAudioOK;
}

void AudioSystem::OpenOutputSoon()
{
    if (IsOutputOpen() || m_OpeningStarted)
        return;
    m_OpeningStarted = true;
    const OutputRequest request = m_Request;
    GetOutputOpenedAhead().Start(
        [request](OutputRequest& opened, OpenedOutput& out)
        {
            opened = request;
            return OpenOutput(request, out) == kAudioOK;
        });
}

AudioResult AudioSystem::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    if (!IsInitialized())
        return kAudioOK;
    // A loopback device that never opened holds nothing of the library's: its
    // sounds, groups and units are ours alone.
    const bool open = IsOutputOpen();
    for (Slot& slot : m_Slots)
    {
        if (slot.source != 0)
        {
            alSourceStop(slot.source);
            alSourcei(slot.source, AL_BUFFER, 0);
            alDeleteSources(1, &slot.source);
        }
        if (!slot.streamBuffers.empty())
            alDeleteBuffers(ALsizei(slot.streamBuffers.size()), slot.streamBuffers.data());
        if (slot.directFilter != 0)
            alDeleteFilters(1, &slot.directFilter);
    }
    m_Slots.clear();
    for (AudioSound* sound : m_Sounds)
    {
        CloseFileStream(*sound);
        if (sound->m_Buffer != 0)
            alDeleteBuffers(1, &sound->m_Buffer);
        delete sound;
    }
    m_Sounds.clear();
    for (AudioDSP* dsp : m_DSPs)
    {
        alDeleteAuxiliaryEffectSlots(1, &dsp->m_EffectSlot);
        alDeleteEffects(1, &dsp->m_Effect);
        delete dsp;
    }
    m_DSPs.clear();
    for (AudioReverb* reverb : m_Reverbs)
    {
        alDeleteAuxiliaryEffectSlots(1, &reverb->m_EffectSlot);
        alDeleteEffects(1, &reverb->m_Effect);
        delete reverb;
    }
    m_Reverbs.clear();
    for (AudioChannelGroup* group : m_Groups)
        delete group;
    m_Groups.clear();
    delete m_Master;
    m_Master = nullptr;
    if (open)
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(m_Context));
        alcCloseDevice(Device(m_Device));
    }
    m_Context = nullptr;
    m_Device = nullptr;
    m_Initialized = false;
    m_OpeningStarted = false;
    return kAudioOK;
}

AudioResult AudioSystem::GetSoftwareFormat(int* sampleRate, int* channels)
{
    if (sampleRate != nullptr)
        *sampleRate = m_SampleRate;
    if (channels != nullptr)
        *channels = m_RenderChannels;
    return kAudioOK;
}

AudioResult AudioSystem::LockDSP()
{
    m_DSPLock.lock();
    return kAudioOK;
}

AudioResult AudioSystem::UnlockDSP()
{
    m_DSPLock.unlock();
    return kAudioOK;
}

AudioResult AudioSystem::GetDSPClock(uint64_t* clock)
{
    if (clock == nullptr)
        return kAudioErrInvalidParam;
    if (!IsInitialized())
        return kAudioErrUninitialized;
    if (IsLoopback())
    {
        *clock = m_LoopbackClock;
        return kAudioOK;
    }
    // A real device counts its own time in nanoseconds.
    typedef void(ALC_APIENTRY * GetInteger64)(ALCdevice*, ALCenum, ALCsizei, ALCint64SOFT*);
    static GetInteger64 getInteger64 =
        reinterpret_cast<GetInteger64>(alcGetProcAddress(nullptr, "alcGetInteger64vSOFT"));
    if (getInteger64 != nullptr && alcIsExtensionPresent(Device(m_Device), "ALC_SOFT_device_clock"))
    {
        ALCint64SOFT nanoseconds = 0;
        getInteger64(Device(m_Device), ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
        *clock = uint64_t(double(nanoseconds) * m_SampleRate / 1e9);
        return kAudioOK;
    }
    static const auto start = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *clock = uint64_t(seconds * m_SampleRate);
    return kAudioOK;
}

AudioResult AudioSystem::Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    if (!IsInitialized())
        return kAudioErrUninitialized;
    if (dopplerScale < 0.0f || distanceFactor <= 0.0f || rolloffScale < 0.0f)
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    m_DopplerScale = dopplerScale;
    m_DistanceFactor = distanceFactor;
    m_RolloffScale = rolloffScale;
    if (IsOutputOpen())
        alDopplerFactor(dopplerScale);
    return kAudioOK;
}

AudioResult AudioSystem::Set3DListenerAttributes(int listener, const AudioVector& position, const AudioVector& velocity,
                                                 const AudioVector& forward, const AudioVector& up)
{
    if (!IsInitialized())
        return kAudioErrUninitialized;
    if (listener != 0)
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    m_ListenerPosition = position;
    m_ListenerVelocity = velocity;
    // The engine's forward is +z in a left-handed world; OpenAL's is -z in a
    // right-handed one: mirroring z keeps left and right where they belong.
    const bool degenerate =
        (forward.x == 0 && forward.y == 0 && forward.z == 0) || (up.x == 0 && up.y == 0 && up.z == 0);
    if (!degenerate)
    {
        const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
        std::copy(std::begin(orientation), std::end(orientation), m_ListenerOrientation);
        m_HasListenerOrientation = true;
    }
    if (!IsOutputOpen())
        return kAudioOK;
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    if (!degenerate)
        alListenerfv(AL_ORIENTATION, m_ListenerOrientation);
    ApplyReverbGains();
    return kAudioOK;
}

AudioResult AudioSystem::Set3DRolloffCallback(RolloffCallback callback)
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    m_Rolloff = callback;
    return kAudioOK;
}

} // namespace Mirel
