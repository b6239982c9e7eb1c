#include "Platform/audio/AudioSystem.h"
#include "Platform/audio/WavReader.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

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

namespace
{

// A file stream's header is read in pieces of this size, up to the limit.
const size_t kFileHeaderPiece = 4096;
const size_t kMaxFileHeader = size_t(1) << 20;
// Frames of silence queued while a file stream's samples have not arrived.
const size_t kStreamSilenceFrames = 256;

ALCdevice* Device(void* device)
{
    return static_cast<ALCdevice*>(device);
}

bool Is3D(uint32_t mode)
{
    return (mode & kAudioMode3D) != 0;
}

// Frames rendered in one call to the mixer.
const size_t kRenderBlock = 4096;
const size_t kStreamRenderBlock = 1024;
// Buffers a user stream keeps queued.
const int kStreamBuffers = 4;

AudioLoopbackSettings g_LoopbackSettings;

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

// --- system ---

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
    return m_Context != nullptr;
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
                           4,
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
    // voice it may mix.
    ALCcontext* context = alcCreateContext(device, request.attributes.data());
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
            return settings.BuildOutputRequest(maxChannels, request) == kAudioOK &&
                   OpenOutput(request, output) == kAudioOK;
        });
}

AudioResult AudioSystem::Init(int maxChannels)
{
    OutputRequest request;
    if (IsInitialized() || BuildOutputRequest(maxChannels, request) != kAudioOK)
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    OpenedOutput output;
    OutputOpenedAhead& opening = GetOutputOpenedAhead();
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
    m_MaxSends = 0;
    if (alcIsExtensionPresent(device, "ALC_EXT_EFX"))
        alcGetIntegerv(device, ALC_MAX_AUXILIARY_SENDS, 1, &m_MaxSends);

    m_Slots.assign(size_t(maxChannels), Slot());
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
    m_LoopbackClock = 0;
    m_RenderChannels = m_Output == kAudioOutputNoSound ? SpeakerModeChannels(m_SpeakerMode) : 2;
    m_DisconnectReported = false;
    m_Master = new AudioChannelGroup();
    m_Master->m_System = this;
    m_Master->m_Name = "master";
    return kAudioOK;
}

AudioResult AudioSystem::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    if (!IsInitialized())
        return kAudioOK;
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
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(m_Context));
    alcCloseDevice(Device(m_Device));
    m_Context = nullptr;
    m_Device = nullptr;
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

// --- sounds ---

AudioResult AudioSystem::CreateSound(const void* data, size_t size, uint32_t mode, AudioSound** sound)
{
    if (sound == nullptr)
        return kAudioErrInvalidParam;
    *sound = nullptr;
    if (!IsInitialized())
        return kAudioErrUninitialized;
    if (data == nullptr || size == 0)
        return kAudioErrInvalidParam;
    return CreateSoundFromBytes(data, size, mode, sound);
}

AudioResult AudioSystem::CreateSoundFromFile(const std::string& path, size_t offset, size_t length, uint32_t mode,
                                             AudioSound** sound)
{
    if (sound == nullptr)
        return kAudioErrInvalidParam;
    *sound = nullptr;
    if (!IsInitialized())
        return kAudioErrUninitialized;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return kAudioErrFileNotFound;
    file.seekg(0, std::ios::end);
    const std::streamoff fileSize = file.tellg();
    if (fileSize < 0 || offset > size_t(fileSize))
        return kAudioErrFormat;
    const size_t available = size_t(fileSize) - offset;
    if (length == 0)
        length = available;
    if (length > available)
        return kAudioErrFormat;
    std::vector<char> bytes(length);
    file.seekg(std::streamoff(offset));
    if (!file.read(bytes.data(), std::streamsize(length)))
        return kAudioErrFormat;
    return CreateSoundFromBytes(bytes.data(), bytes.size(), mode, sound);
}

AudioResult AudioSystem::CreateSoundFromBytes(const void* data, size_t size, uint32_t mode, AudioSound** sound)
{
    // Every load type is decoded whole here: a stream or compressed sample
    // costs the memory of its samples.
    WavData wav;
    AudioResult result = ReadWav(data, size, wav);
    if (result != kAudioOK)
        return result;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return kAudioErrMemory;
    alBufferData(buffer, wav.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, wav.samples.data(),
                 ALsizei(wav.samples.size() * sizeof(int16_t)), wav.frequency);
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteBuffers(1, &buffer);
        return kAudioErrMemory;
    }
    AudioSound* created = new AudioSound();
    created->m_System = this;
    created->m_Buffer = buffer;
    created->m_Channels = wav.channels;
    created->m_Bits = wav.bitsPerSample;
    created->m_Frequency = wav.frequency;
    created->m_Frames = wav.frames;
    created->m_Mode = mode;
    m_Sounds.push_back(created);
    *sound = created;
    return kAudioOK;
}

AudioResult AudioSystem::CreateStreamSound(const AudioStreamInfo& info, uint32_t mode, AudioSound** sound)
{
    if (sound == nullptr)
        return kAudioErrInvalidParam;
    *sound = nullptr;
    if (!IsInitialized())
        return kAudioErrUninitialized;
    if (info.read == nullptr || (info.channels != 1 && info.channels != 2) || info.frequency <= 0 ||
        info.decodeBufferSize < 4 || info.decodeBufferSize > (1u << 20))
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    AudioSound* created = new AudioSound();
    created->m_System = this;
    created->m_Channels = info.channels;
    created->m_Bits = 16;
    created->m_Frequency = info.frequency;
    created->m_Mode = mode;
    created->m_Read = info.read;
    created->m_UserData = info.userData;
    // Whole frames only.
    const unsigned frameBytes = unsigned(info.channels) * 2;
    created->m_DecodeBufferSize = info.decodeBufferSize / frameBytes * frameBytes;
    m_Sounds.push_back(created);
    *sound = created;
    return kAudioOK;
}

AudioResult AudioSystem::CreateFileStreamSound(const void* name, const AudioFileStreamInfo& info, uint32_t mode,
                                               AudioSound** sound)
{
    if (sound == nullptr)
        return kAudioErrInvalidParam;
    *sound = nullptr;
    if (!IsInitialized())
        return kAudioErrUninitialized;
    if (name == nullptr || info.open == nullptr || info.close == nullptr || info.read == nullptr ||
        info.decodeBufferSize < 4 || info.decodeBufferSize > (1u << 20))
        return kAudioErrInvalidParam;
    uint32_t fileSize = 0;
    void* handle = nullptr;
    void* userData = nullptr;
    AudioResult result = info.open(name, &fileSize, &handle, &userData);
    if (result != kAudioOK)
        return result;
    // The header is read until it is whole; a piece that comes back short
    // means the rest has not arrived, or, at the file's end, never will.
    std::vector<uint8_t> head;
    WavStreamFormat format;
    while ((result = ReadWavStreamHeader(head.data(), head.size(), fileSize, format)) == kAudioErrNotReady)
    {
        const size_t want = std::min(kFileHeaderPiece, size_t(fileSize) - head.size());
        if (head.size() >= kMaxFileHeader || want == 0)
        {
            result = kAudioErrFormat;
            break;
        }
        const size_t before = head.size();
        head.resize(before + want);
        uint32_t got = 0;
        info.read(handle, head.data() + before, uint32_t(want), &got, userData);
        head.resize(before + std::min<size_t>(got, want));
        if (got < want)
        {
            result = ReadWavStreamHeader(head.data(), head.size(), fileSize, format);
            if (result == kAudioErrNotReady && head.size() >= fileSize)
                result = kAudioErrFormat;
            break;
        }
    }
    if (result != kAudioOK)
    {
        info.close(handle, userData);
        return result;
    }
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    AudioSound* created = new AudioSound();
    created->m_System = this;
    created->m_Channels = format.channels;
    created->m_Bits = format.bitsPerSample;
    created->m_Frequency = format.frequency;
    created->m_Frames = format.dataSize / size_t(format.blockAlign);
    created->m_Mode = mode;
    const unsigned frameBytes = unsigned(format.channels) * 2;
    created->m_DecodeBufferSize = std::max(frameBytes, info.decodeBufferSize / frameBytes * frameBytes);
    AudioSound::FileStream* file = new AudioSound::FileStream();
    file->info = info;
    file->handle = handle;
    file->userData = userData;
    file->format = format;
    file->fileSize = fileSize;
    file->dataEnd = format.dataOffset + format.dataSize;
    file->position = head.size();
    // Samples that came with the header's last piece.
    if (head.size() > format.dataOffset)
        file->pending.assign(head.begin() + std::ptrdiff_t(format.dataOffset),
                             head.begin() + std::ptrdiff_t(std::min(head.size(), file->dataEnd)));
    created->m_File = file;
    m_Sounds.push_back(created);
    *sound = created;
    return kAudioOK;
}

bool AudioSound::HasStreamEnded() const
{
    return m_File != nullptr && m_File->ended;
}

size_t AudioSystem::FillFileStream(AudioSound& sound, std::vector<uint8_t>& out)
{
    AudioSound::FileStream& file = *sound.m_File;
    const size_t block = size_t(file.format.blockAlign);
    const size_t frameBytes = size_t(file.format.channels) * 2;
    const size_t frames = out.size() / frameBytes;
    const size_t needed = frames * block;
    if (!file.ended && file.pending.size() < needed && file.position < file.dataEnd)
    {
        const size_t want = std::min(needed - file.pending.size(), file.dataEnd - file.position);
        const size_t before = file.pending.size();
        file.pending.resize(before + want);
        uint32_t got = 0;
        file.info.read(file.handle, file.pending.data() + before, uint32_t(want), &got, file.userData);
        const size_t taken = std::min<size_t>(got, want);
        file.pending.resize(before + taken);
        file.position += taken;
        // A short read at the file's end: the samples stop there.
        if (taken < want && file.position >= file.fileSize)
            file.dataEnd = file.position;
    }
    const size_t ready = std::min(frames, file.pending.size() / block);
    ConvertWavFrames(file.pending.data(), ready, file.format, reinterpret_cast<int16_t*>(out.data()));
    file.pending.erase(file.pending.begin(), file.pending.begin() + std::ptrdiff_t(ready * block));
    if (ready > 0)
        file.fresh = false;
    if (file.position >= file.dataEnd && file.pending.size() < block)
        file.ended = true;
    return ready * frameBytes;
}

void AudioSystem::CloseFileStream(AudioSound& sound)
{
    if (sound.m_File == nullptr)
        return;
    sound.m_File->info.close(sound.m_File->handle, sound.m_File->userData);
    delete sound.m_File;
    sound.m_File = nullptr;
}

void AudioSystem::ServiceStream(Slot& slot)
{
    AudioSound* sound = slot.sound;
    std::vector<ALuint> refill;
    if (slot.streamBuffers.empty())
    {
        slot.streamBuffers.resize(kStreamBuffers);
        alGenBuffers(kStreamBuffers, slot.streamBuffers.data());
        if (alGetError() != AL_NO_ERROR)
        {
            slot.streamBuffers.clear();
            return;
        }
        refill = slot.streamBuffers;
    }
    else
    {
        ALint processed = 0;
        alGetSourcei(slot.source, AL_BUFFERS_PROCESSED, &processed);
        refill.resize(size_t(std::max(0, processed)));
        if (!refill.empty())
            alSourceUnqueueBuffers(slot.source, ALsizei(refill.size()), refill.data());
    }
    std::vector<uint8_t> bytes(sound->m_DecodeBufferSize);
    const ALenum format = sound->m_Channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    bool queued = false;
    for (ALuint buffer : refill)
    {
        std::fill(bytes.begin(), bytes.end(), 0);
        size_t length = bytes.size();
        if (sound->m_File != nullptr)
        {
            if (sound->m_File->ended)
                break;
            length = FillFileStream(*sound, bytes);
            // Samples that have not arrived yet play as a short silence.
            if (length == 0 && !sound->m_File->ended)
                length = std::min(bytes.size(), kStreamSilenceFrames * size_t(sound->m_Channels) * 2);
            if (length == 0)
                break;
        }
        else if (sound->m_Read(sound, bytes.data(), unsigned(bytes.size())) != kAudioOK)
            std::fill(bytes.begin(), bytes.end(), 0);
        alBufferData(buffer, format, bytes.data(), ALsizei(length), sound->m_Frequency);
        alSourceQueueBuffers(slot.source, 1, &buffer);
        queued = true;
    }
    // A stream that played every queued buffer before this refill stopped:
    // it goes on with the new ones.
    if (queued && slot.started && !slot.paused)
    {
        ALint state = AL_PLAYING;
        alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED)
            alSourcePlay(slot.source);
    }
}

void AudioSystem::ServiceStreams()
{
    for (Slot& slot : m_Slots)
        if (slot.inUse && slot.sound != nullptr && slot.sound->IsUserStream())
            ServiceStream(slot);
}

void AudioSystem::ReleaseSound(AudioSound* sound)
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    for (Slot& slot : m_Slots)
        if (slot.inUse && slot.sound == sound)
            FreeSlot(slot);
    CloseFileStream(*sound);
    alDeleteBuffers(1, &sound->m_Buffer);
    m_Sounds.erase(std::remove(m_Sounds.begin(), m_Sounds.end(), sound), m_Sounds.end());
    delete sound;
}

AudioResult AudioSound::GetFormat(int* channels, int* bitsPerSample) const
{
    if (channels != nullptr)
        *channels = m_Channels;
    if (bitsPerSample != nullptr)
        *bitsPerSample = m_Bits;
    return kAudioOK;
}

AudioResult AudioSound::GetDefaults(float* frequency) const
{
    if (frequency != nullptr)
        *frequency = float(m_Frequency);
    return kAudioOK;
}

AudioResult AudioSound::GetLength(uint32_t* length, int timeUnit) const
{
    if (length == nullptr)
        return kAudioErrInvalidParam;
    if (timeUnit == kAudioTimeUnitPCM)
        *length = uint32_t(m_Frames);
    else if (timeUnit == kAudioTimeUnitMS)
        *length = uint32_t(double(m_Frames) * 1000.0 / m_Frequency);
    else
        return kAudioErrInvalidParam;
    return kAudioOK;
}

AudioResult AudioSound::SetMode(uint32_t mode)
{
    if (mode & kAudioModeLoopNormal)
        m_Mode = (m_Mode & ~uint32_t(kAudioModeLoopOff)) | kAudioModeLoopNormal;
    if (mode & kAudioModeLoopOff)
        m_Mode = (m_Mode & ~uint32_t(kAudioModeLoopNormal)) | kAudioModeLoopOff;
    if (mode & kAudioMode2D)
        m_Mode = (m_Mode & ~uint32_t(kAudioMode3D)) | kAudioMode2D;
    if (mode & kAudioMode3D)
        m_Mode = (m_Mode & ~uint32_t(kAudioMode2D)) | kAudioMode3D;
    return kAudioOK;
}

AudioResult AudioSound::Release()
{
    m_System->ReleaseSound(this);
    return kAudioOK;
}

// --- channels ---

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
    if (sound->m_File != nullptr)
    {
        // A file stream plays on one channel at a time, from its start.
        for (Slot& slot : m_Slots)
            if (slot.inUse && slot.sound == sound)
                FreeSlot(slot);
        AudioSound::FileStream& file = *sound->m_File;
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

void AudioSystem::CollectEnded()
{
    for (size_t i = 0; i < m_Slots.size(); ++i)
        if (m_Slots[i].inUse)
            Lookup(AudioChannel(this, int(i), m_Slots[i].generation));
}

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
        const float doppler = slot.dopplerLevel > 0.0f ? 1.0f : 0.0f;
        alSource3f(slot.source, AL_VELOCITY, slot.velocity.x * doppler, slot.velocity.y * doppler,
                   slot.velocity.z * doppler);
    }
    else
    {
        alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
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
            const float d = std::max(distance, slot.minDistance);
            slot.rolloff = d > 0.0f ? slot.minDistance / d : 1.0f;
        }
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
    CollectEnded();
    ServiceStreams();
    uint64_t clock = 0;
    GetDSPClock(&clock);
    for (Slot& slot : m_Slots)
    {
        if (!slot.inUse)
            continue;
        if (!IsLoopback() && !slot.started && !slot.paused && slot.hasDelay && slot.delayClock <= clock)
            StartSlot(slot);
        ApplySpatial(slot);
    }
    // OpenAL 1.19 has no device events: a real device that reports itself
    // disconnected is told to the callback once.
    if (!IsLoopback() && !m_DisconnectReported && alcIsExtensionPresent(Device(m_Device), "ALC_EXT_disconnect"))
    {
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(Device(m_Device), ALC_CONNECTED, 1, &connected);
        if (connected == ALC_FALSE)
        {
            m_DisconnectReported = true;
            RaiseDeviceListChanged();
        }
    }
    return kAudioOK;
}

AudioResult AudioSystem::Render(float* out, size_t frames)
{
    if (!IsInitialized())
        return kAudioErrUninitialized;
    if (!IsLoopback())
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    size_t done = 0;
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
            if (out != nullptr)
                std::memcpy(out + done * channels, target, block * channels * sizeof(float));
            m_Recorder(target, block);
        }
        m_LoopbackClock += block;
        done += block;
    }
    return kAudioOK;
}

// --- groups ---

AudioResult AudioSystem::GetMasterChannelGroup(AudioChannelGroup** group)
{
    if (group == nullptr)
        return kAudioErrInvalidParam;
    *group = m_Master;
    return m_Master != nullptr ? kAudioOK : kAudioErrUninitialized;
}

AudioResult AudioSystem::CreateChannelGroup(const char* name, AudioChannelGroup** group)
{
    if (group == nullptr)
        return kAudioErrInvalidParam;
    *group = nullptr;
    if (!IsInitialized())
        return kAudioErrUninitialized;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    AudioChannelGroup* created = new AudioChannelGroup();
    created->m_System = this;
    created->m_Name = name != nullptr ? name : "";
    m_Groups.push_back(created);
    *group = created;
    return kAudioOK;
}

void AudioSystem::ReleaseGroup(AudioChannelGroup* group)
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    for (AudioDSP* dsp : group->m_DSPs)
        dsp->m_Group = nullptr;
    group->m_DSPs.clear();
    for (AudioChannelGroup* child : group->m_Children)
    {
        child->m_Parent = m_Master;
        m_Master->m_Children.push_back(child);
    }
    if (group->m_Parent != nullptr)
    {
        std::vector<AudioChannelGroup*>& siblings = group->m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    }
    for (Slot& slot : m_Slots)
        if (slot.inUse && slot.group == group)
            slot.group = m_Master;
    m_Groups.erase(std::remove(m_Groups.begin(), m_Groups.end(), group), m_Groups.end());
    delete group;
    ApplyAllGains();
    ApplyAllEffects();
}

AudioResult AudioChannelGroup::SetVolume(float volume)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    m_Volume = std::max(0.0f, volume);
    m_System->ApplyAllGains();
    return kAudioOK;
}

AudioResult AudioChannelGroup::GetVolume(float* volume) const
{
    if (volume == nullptr)
        return kAudioErrInvalidParam;
    *volume = m_Volume;
    return kAudioOK;
}

float AudioChannelGroup::GetAudibleVolume() const
{
    float volume = 1.0f;
    for (const AudioChannelGroup* group = this; group != nullptr; group = group->m_Parent)
        volume *= group->m_Volume;
    return volume;
}

AudioResult AudioChannelGroup::AddGroup(AudioChannelGroup* group)
{
    if (group == nullptr || group == this || group->m_System != m_System)
        return kAudioErrInvalidParam;
    // A group may not hang under one of its own descendants.
    for (const AudioChannelGroup* above = this; above != nullptr; above = above->m_Parent)
        if (above == group)
            return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    if (group->m_Parent != nullptr)
    {
        std::vector<AudioChannelGroup*>& siblings = group->m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    }
    group->m_Parent = this;
    m_Children.push_back(group);
    m_System->ApplyAllGains();
    m_System->ApplyAllEffects();
    return kAudioOK;
}

AudioResult AudioChannelGroup::Release()
{
    if (this == m_System->m_Master)
        return kAudioOK;
    m_System->ReleaseGroup(this);
    return kAudioOK;
}

// --- units ---

namespace
{

// The gain of a second-order Butterworth low-pass of this cutoff at a
// frequency (and, mirrored, of a high-pass).
float LowPassGainAt(float cutoff, float frequency)
{
    if (!(cutoff > 0.0f))
        return 0.0f;
    const double ratio = double(frequency) / double(cutoff);
    return float(1.0 / std::sqrt(1.0 + ratio * ratio * ratio * ratio));
}

// Where OpenAL Soft's shelves sit: the low-pass cuts above 5 kHz, the
// high-pass below 250 Hz.
const float kLowPassReference = 5000.0f;
const float kHighPassReference = 250.0f;

float ClampUnit(float value)
{
    return std::max(0.0f, std::min(1.0f, value));
}

} // namespace

AudioResult AudioSystem::CreateDSPByType(AudioDSPType type, AudioDSP** dsp)
{
    if (dsp == nullptr)
        return kAudioErrInvalidParam;
    *dsp = nullptr;
    if (!IsInitialized())
        return kAudioErrUninitialized;
    if (type < kAudioDSPLowPass || type > kAudioDSPReverb)
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    AudioDSP* created = new AudioDSP();
    created->m_System = this;
    created->m_Type = type;
    float* p = created->m_Parameters;
    switch (type)
    {
    case kAudioDSPLowPass:
    case kAudioDSPHighPass:
        p[0] = 5000.0f;
        break;
    case kAudioDSPEcho:
        p[0] = 207.0f;
        p[1] = 0.5f;
        p[2] = 1.0f;
        p[3] = 1.0f;
        break;
    case kAudioDSPDistortion:
        p[0] = 0.5f;
        break;
    case kAudioDSPChorus:
        p[0] = 0.8f;
        p[1] = 0.03f;
        p[2] = 0.5f;
        break;
    case kAudioDSPReverb:
        p[0] = 1.0f;
        break;
    }
    if (type != kAudioDSPLowPass && type != kAudioDSPHighPass)
    {
        if (m_MaxSends < 1)
        {
            delete created;
            return kAudioErrMemory;
        }
        alGetError();
        alGenAuxiliaryEffectSlots(1, &created->m_EffectSlot);
        alGenEffects(1, &created->m_Effect);
        if (alGetError() != AL_NO_ERROR)
        {
            alDeleteAuxiliaryEffectSlots(1, &created->m_EffectSlot);
            alDeleteEffects(1, &created->m_Effect);
            delete created;
            return kAudioErrMemory;
        }
        const ALint effectType[] = {
            0, 0, 0, AL_EFFECT_ECHO, AL_EFFECT_DISTORTION, AL_EFFECT_CHORUS, AL_EFFECT_EAXREVERB};
        alEffecti(created->m_Effect, AL_EFFECT_TYPE, effectType[type]);
    }
    m_DSPs.push_back(created);
    ApplyDSPSettings(*created);
    *dsp = created;
    return kAudioOK;
}

void AudioSystem::ApplyDSPSettings(AudioDSP& dsp)
{
    const float* p = dsp.m_Parameters;
    float slotGain = 1.0f;
    switch (dsp.m_Type)
    {
    case kAudioDSPEcho:
        alEffectf(dsp.m_Effect, AL_ECHO_DELAY, std::max(0.0f, std::min(0.207f, p[0] / 1000.0f)));
        alEffectf(dsp.m_Effect, AL_ECHO_LRDELAY, 0.0f);
        alEffectf(dsp.m_Effect, AL_ECHO_DAMPING, 0.0f);
        alEffectf(dsp.m_Effect, AL_ECHO_FEEDBACK, std::min(0.99f, ClampUnit(p[1])));
        alEffectf(dsp.m_Effect, AL_ECHO_SPREAD, 0.0f);
        slotGain = ClampUnit(p[3]);
        break;
    case kAudioDSPDistortion:
        alEffectf(dsp.m_Effect, AL_DISTORTION_EDGE, ClampUnit(p[0]));
        alEffectf(dsp.m_Effect, AL_DISTORTION_GAIN, 1.0f);
        break;
    case kAudioDSPChorus:
        alEffectf(dsp.m_Effect, AL_CHORUS_RATE, std::max(0.0f, std::min(10.0f, p[0])));
        alEffectf(dsp.m_Effect, AL_CHORUS_DEPTH, ClampUnit(p[1]));
        slotGain = ClampUnit(p[2]);
        break;
    case kAudioDSPReverb:
        slotGain = ClampUnit(p[0]);
        break;
    default:
        break;
    }
    if (dsp.m_EffectSlot != 0)
    {
        alAuxiliaryEffectSloti(dsp.m_EffectSlot, AL_EFFECTSLOT_EFFECT, ALint(dsp.m_Effect));
        alAuxiliaryEffectSlotf(dsp.m_EffectSlot, AL_EFFECTSLOT_GAIN, slotGain);
    }
}

void AudioSystem::ApplyEffects(Slot& slot)
{
    if (!alcIsExtensionPresent(Device(m_Device), "ALC_EXT_EFX"))
        return;
    float lowGain = 1.0f;  // high-frequency gain of the low-passes
    float highGain = 1.0f; // low-frequency gain of the high-passes
    float dry = 1.0f;
    std::vector<AudioDSP*> sends;
    for (AudioChannelGroup* group = slot.group; group != nullptr; group = group->m_Parent)
    {
        for (AudioDSP* dsp : group->m_DSPs)
        {
            if (dsp->m_Bypass)
                continue;
            switch (dsp->m_Type)
            {
            case kAudioDSPLowPass:
                lowGain *= LowPassGainAt(dsp->m_Parameters[0], kLowPassReference);
                break;
            case kAudioDSPHighPass:
                highGain *= LowPassGainAt(kHighPassReference, dsp->m_Parameters[0]);
                break;
            case kAudioDSPEcho:
                dry *= ClampUnit(dsp->m_Parameters[2]);
                sends.push_back(dsp);
                break;
            case kAudioDSPDistortion:
                dry = 0.0f;
                sends.push_back(dsp);
                break;
            default:
                sends.push_back(dsp);
                break;
            }
        }
    }
    const bool filtered = lowGain < 1.0f || highGain < 1.0f || dry < 1.0f;
    if (filtered && slot.directFilter == 0)
        alGenFilters(1, &slot.directFilter);
    if (filtered && slot.directFilter != 0)
    {
        if (highGain < 1.0f && lowGain < 1.0f)
        {
            alFilteri(slot.directFilter, AL_FILTER_TYPE, AL_FILTER_BANDPASS);
            alFilterf(slot.directFilter, AL_BANDPASS_GAIN, dry);
            alFilterf(slot.directFilter, AL_BANDPASS_GAINHF, lowGain);
            alFilterf(slot.directFilter, AL_BANDPASS_GAINLF, highGain);
        }
        else if (highGain < 1.0f)
        {
            alFilteri(slot.directFilter, AL_FILTER_TYPE, AL_FILTER_HIGHPASS);
            alFilterf(slot.directFilter, AL_HIGHPASS_GAIN, dry);
            alFilterf(slot.directFilter, AL_HIGHPASS_GAINLF, highGain);
        }
        else
        {
            alFilteri(slot.directFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            alFilterf(slot.directFilter, AL_LOWPASS_GAIN, dry);
            alFilterf(slot.directFilter, AL_LOWPASS_GAINHF, lowGain);
        }
        alSourcei(slot.source, AL_DIRECT_FILTER, ALint(slot.directFilter));
    }
    else
        alSourcei(slot.source, AL_DIRECT_FILTER, AL_FILTER_NULL);
    // Every channel feeds the active reverbs; how much of each is heard is
    // its slot's gain.
    std::vector<ALuint> sendSlots;
    for (AudioDSP* dsp : sends)
        sendSlots.push_back(dsp->m_EffectSlot);
    for (AudioReverb* reverb : m_Reverbs)
        if (reverb->m_Active)
            sendSlots.push_back(reverb->m_EffectSlot);
    // Units beyond the sends OpenAL gives are not heard.
    for (int i = 0; i < m_MaxSends; ++i)
    {
        const ALint effectSlot = size_t(i) < sendSlots.size() ? ALint(sendSlots[size_t(i)]) : AL_EFFECTSLOT_NULL;
        alSource3i(slot.source, AL_AUXILIARY_SEND_FILTER, effectSlot, i, AL_FILTER_NULL);
    }
}

void AudioSystem::ApplyAllEffects()
{
    for (Slot& slot : m_Slots)
        if (slot.inUse)
            ApplyEffects(slot);
}

void AudioSystem::ReleaseDSP(AudioDSP* dsp)
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    dsp->Remove();
    alDeleteAuxiliaryEffectSlots(1, &dsp->m_EffectSlot);
    alDeleteEffects(1, &dsp->m_Effect);
    m_DSPs.erase(std::remove(m_DSPs.begin(), m_DSPs.end(), dsp), m_DSPs.end());
    delete dsp;
}

AudioResult AudioSystem::CreateReverb(AudioReverb** reverb)
{
    if (reverb == nullptr)
        return kAudioErrInvalidParam;
    *reverb = nullptr;
    if (!IsInitialized())
        return kAudioErrUninitialized;
    if (m_MaxSends < 1)
        return kAudioErrMemory;
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    AudioReverb* created = new AudioReverb();
    created->m_System = this;
    alGetError();
    alGenAuxiliaryEffectSlots(1, &created->m_EffectSlot);
    alGenEffects(1, &created->m_Effect);
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteAuxiliaryEffectSlots(1, &created->m_EffectSlot);
        alDeleteEffects(1, &created->m_Effect);
        delete created;
        return kAudioErrMemory;
    }
    alEffecti(created->m_Effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    m_Reverbs.push_back(created);
    created->SetProperties(GetAudioReverbPreset(0));
    *reverb = created;
    return kAudioOK;
}

void AudioSystem::ReleaseReverb(AudioReverb* reverb)
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    const bool wasActive = reverb->m_Active;
    m_Reverbs.erase(std::remove(m_Reverbs.begin(), m_Reverbs.end(), reverb), m_Reverbs.end());
    if (wasActive)
        ApplyAllEffects();
    alDeleteAuxiliaryEffectSlots(1, &reverb->m_EffectSlot);
    alDeleteEffects(1, &reverb->m_Effect);
    delete reverb;
}

void AudioSystem::ApplyReverb(AudioReverb& reverb, bool sendsChanged)
{
    alAuxiliaryEffectSlotf(reverb.m_EffectSlot, AL_EFFECTSLOT_GAIN, reverb.GetListenerWeight());
    if (sendsChanged)
        ApplyAllEffects();
}

void AudioSystem::ApplyReverbGains()
{
    for (AudioReverb* reverb : m_Reverbs)
        alAuxiliaryEffectSlotf(reverb->m_EffectSlot, AL_EFFECTSLOT_GAIN, reverb->GetListenerWeight());
}

AudioResult AudioDSP::SetParameter(int index, float value)
{
    if (index < 0 || index >= kMaxParameters || !(value == value))
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    m_Parameters[index] = value;
    m_System->ApplyDSPSettings(*this);
    if (m_Group != nullptr)
        m_System->ApplyAllEffects();
    return kAudioOK;
}

AudioResult AudioDSP::GetParameter(int index, float* value) const
{
    if (index < 0 || index >= kMaxParameters || value == nullptr)
        return kAudioErrInvalidParam;
    *value = m_Parameters[index];
    return kAudioOK;
}

AudioResult AudioDSP::SetBypass(bool bypass)
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    m_Bypass = bypass;
    if (m_Group != nullptr)
        m_System->ApplyAllEffects();
    return kAudioOK;
}

AudioResult AudioDSP::GetBypass(bool* bypass) const
{
    if (bypass == nullptr)
        return kAudioErrInvalidParam;
    *bypass = m_Bypass;
    return kAudioOK;
}

AudioResult AudioDSP::Remove()
{
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    if (m_Group == nullptr)
        return kAudioOK;
    std::vector<AudioDSP*>& units = m_Group->m_DSPs;
    units.erase(std::remove(units.begin(), units.end(), this), units.end());
    m_Group = nullptr;
    m_System->ApplyAllEffects();
    return kAudioOK;
}

AudioResult AudioDSP::Release()
{
    m_System->ReleaseDSP(this);
    return kAudioOK;
}

AudioResult AudioChannelGroup::AddDSP(AudioDSP* dsp)
{
    if (dsp == nullptr || dsp->m_System != m_System)
        return kAudioErrInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);
    dsp->Remove();
    m_DSPs.push_back(dsp);
    dsp->m_Group = this;
    m_System->ApplyAllEffects();
    return kAudioOK;
}

// --- 3D settings ---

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
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    // The engine's forward is +z in a left-handed world; OpenAL's is -z in a
    // right-handed one: mirroring z keeps left and right where they belong.
    const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    const bool degenerate =
        (forward.x == 0 && forward.y == 0 && forward.z == 0) || (up.x == 0 && up.y == 0 && up.z == 0);
    if (!degenerate)
        alListenerfv(AL_ORIENTATION, orientation);
    ApplyReverbGains();
    return kAudioOK;
}

AudioResult AudioSystem::Set3DRolloffCallback(RolloffCallback callback)
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    m_Rolloff = callback;
    return kAudioOK;
}

// --- channel handle ---

#define MIREL_CHANNEL_SLOT(slotName)                                                                                   \
    if (m_System == nullptr)                                                                                           \
        return kAudioErrInvalidHandle;                                                                                 \
    std::lock_guard<std::recursive_mutex> lock(m_System->m_DSPLock);                                                   \
    AudioSystem::Slot* slotName = m_System->Lookup(*this);                                                             \
    if (slotName == nullptr)                                                                                           \
        return kAudioErrInvalidHandle;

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
        alSourcePlay(slot->source);
        return kAudioOK;
    }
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

AudioResult AudioChannel::IsPlaying(bool* playing) const
{
    MIREL_CHANNEL_SLOT(slot)
    if (playing != nullptr)
        *playing = true;
    return kAudioOK;
}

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
    alSourcef(slot->source, AL_PITCH, std::max(pitch, 1.0f / 256.0f));
    return kAudioOK;
}

AudioResult AudioChannel::GetFrequency(float* frequency) const
{
    return AudioSystem::ReadChannelField(*this, &AudioSystem::Slot::frequency, frequency);
}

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
    alSourcei(slot->source, AL_LOOPING, (slot->mode & kAudioModeLoopNormal) ? AL_TRUE : AL_FALSE);
    m_System->ApplySpatial(*slot);
    return kAudioOK;
}

AudioResult AudioChannel::GetMode(uint32_t* mode) const
{
    return AudioSystem::ReadChannelField(*this, &AudioSystem::Slot::mode, mode);
}

AudioResult AudioChannel::SetPosition(uint32_t position, int timeUnit)
{
    MIREL_CHANNEL_SLOT(slot)
    double frames = position;
    if (timeUnit == kAudioTimeUnitMS)
        frames = double(position) * slot->sound->m_Frequency / 1000.0;
    else if (timeUnit != kAudioTimeUnitPCM)
        return kAudioErrInvalidParam;
    if (slot->sound->IsUserStream())
        return position == 0 ? kAudioOK : kAudioErrFileCouldNotSeek;
    if (frames >= double(slot->sound->m_Frames))
        return kAudioErrInvalidParam;
    alSourcei(slot->source, AL_SAMPLE_OFFSET, ALint(frames));
    return kAudioOK;
}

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

AudioResult AudioChannel::SetDelay(uint64_t dspClockStart)
{
    MIREL_CHANNEL_SLOT(slot)
    if (slot->started)
        return kAudioOK;
    slot->hasDelay = true;
    slot->delayClock = dspClockStart;
    return kAudioOK;
}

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
    MIREL_CHANNEL_SLOT(slot)
    slot->minDistance = std::max(0.0f, minDistance);
    slot->maxDistance = std::max(slot->minDistance, maxDistance);
    m_System->ApplySpatial(*slot);
    return kAudioOK;
}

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

AudioResult AudioChannel::Set3DConeOrientation(const AudioVector& orientation)
{
    MIREL_CHANNEL_SLOT(slot)
    slot->coneOrientation = orientation;
    alSource3f(slot->source, AL_DIRECTION, orientation.x, orientation.y, orientation.z);
    return kAudioOK;
}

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
