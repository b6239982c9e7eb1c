/*
 * Starts and stops the audio kit's output and drives the audio components from one manager.
 * AwakeObject brings the system up through InitializeAudio and InitializeOutput, then applies the
 * volume and 3D settings; a changed speaker mode goes through ReloadAudio, which shuts the output
 * down, starts it again and rebuilds what hangs on it. A source waits in the scheduled list until
 * Update gives its channel a start time and moves it to the playing list, and SetPause shifts
 * playing sources to a paused list from which they are played again. While no system exists,
 * Update does nothing and the sound-making methods return null.
 */
#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioState.h"
#include "Runtime/Audio/DownloadReadState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace Mirel
{

namespace
{

const char kManagerFile[] = "Runtime/Audio/AudioManager";
const char kCallbacksFile[] = "Runtime/Audio/AudioManager.Callbacks";
const int kMaxChannels = 100;
const int kSpeakerModeProLogic = 7;
// The settings of a data folder that sets none.
const int kDefaultSpeakerMode = 2;
const int kDefaultDSPBufferSize = 0;
// The kit's sound type of headerless samples.
const int kSoundTypeRaw = 16;

// The output's settings before the kit's Init: the same steps for the
// output opened ahead of start-up and for the manager's own. check reports a
// failed step (result, message, line, log mode) and says whether it passed.
struct AudioOutputChoice
{
    int driverCaps = 0;
    int driverSpeakerMode = 0;
    int speakerModeInUse = 0;
};

// Fills choice as it goes, so on a false return it holds what was found up to the failed step. The
// steps run from output to driver to speaker mode to buffer size, since the speaker mode depends
// on what the chosen driver reports.
template <typename Check>
bool ConfigureAudioOutput(AudioSystem& system, int defaultSpeakerMode, int dspBufferSize, AudioOutputChoice& choice,
                          Check check)
{
    // Without sound output no real device is opened, so the devices are not
    // counted: counting asks every sound server and card the library knows.
    int drivers = 0;
    if (!gAudioState->outputNoSound)
        system.GetNumDrivers(&drivers);
    // The drivers count stays 0 when no sound is wanted, and a machine with no device also reports
    // 0; both cases end on the no-sound output.
    if (drivers == 0 || gAudioState->outputNoSound)
    {
        if (!check(system.SetOutput(kAudioOutputNoSound), "FMOD failed to initialize nosound device... ", 324,
                   kLogModeError))
            return false;
    }
    int driver = 0;
    system.GetDriver(&driver);
    if (!check(system.GetDriverCaps(driver, &choice.driverCaps, &choice.driverSpeakerMode),
               "FMOD failed to get driver capabilities ... ", 341, kLogModeError))
        return false;

    choice.speakerModeInUse = defaultSpeakerMode;
    // The setting is lowered to the driver's mode but never raised: a setting of 5 on a driver
    // that reports 2 gives 2, and a setting of 2 on a driver that reports 5 stays 2. Mode 7 is
    // exempt and is requested whatever the driver reports.
    if (choice.driverSpeakerMode < choice.speakerModeInUse && choice.speakerModeInUse != kSpeakerModeProLogic)
        choice.speakerModeInUse = choice.driverSpeakerMode;
    // A mode the kit refuses leaves it mixing in its own; start-up goes on.
    check(system.SetSpeakerMode(choice.speakerModeInUse), "FMOD failed to set speaker mode ... ", 360, kLogModeWarning);

    // Zero means no choice: the call is skipped and the kit keeps its own buffer size.
    if (dspBufferSize != 0)
    {
        if (!check(system.SetDSPBufferSize(unsigned(dspBufferSize), 4), "FMOD failed to set DSP Buffer size ... ", 382,
                   kLogModeError))
            return false;
    }
    return true;
}

AudioVector ToKit(const Vector3f& v)
{
    AudioVector out;
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    return out;
}

} // namespace

LayerState<AudioState> gAudioState("audio");

void SetAudioOutputNoSound(bool noSound)
{
    gAudioState->outputNoSound = noSound;
}

void SetAudioLoopbackFollowsFrames(bool follows)
{
    gAudioState->loopbackFollowsFrames = follows;
}

void PrepareAudioEnvironmentWithoutSound()
{
    AudioSystem::UseLoopbackOutputOnly();
}

bool GetAudioOutputNoSound()
{
    return gAudioState->outputNoSound;
}

void OpenAudioOutputAhead()
{
    // No manager's settings are read here, so the defaults stand in for them. The configuration
    // reads outputNoSound on the opening thread, which is why that flag must be set beforehand.
    // Failures are not logged, as the check only turns a result into true or false.
    AudioSystem::OpenOutputAhead(
        [](AudioSystem& system)
        {
            AudioOutputChoice choice;
            ConfigureAudioOutput(system, kDefaultSpeakerMode, kDefaultDSPBufferSize, choice,
                                 [](AudioResult result, const char*, int, int) { return result == kAudioOK; });
        },
        kMaxChannels);
}

void SetAudioMixRecorder(AudioSystem::MixRecorder recorder)
{
    // The recorder is kept in the shared state because there may be no manager or system yet;
    // InitializeAudio hands it over at each start. A running system gets it at once.
    AudioSystem::MixRecorder& kept = gAudioState->mixRecorder;
    kept = std::move(recorder);
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr && manager->GetSystem() != nullptr)
        manager->GetSystem()->SetMixRecorder(kept);
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerPtrFromContext(kAudioManagerSlot));
}

AudioManager& GetAudioManager()
{
    // Dereferences without a check, so callers must know that the manager exists; others should
    // take the pointer and test it.
    return *GetAudioManagerPtr();
}

template <class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    // The strings are the keys of the stored settings, spaces included; renaming one would cut the
    // member off from data already saved under the old key.
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", 0x800);
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
}
MIREL_IMPLEMENT_TRANSFER(AudioManager)

AudioManager::AudioManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
    , m_Volume(1.0f)
    , m_SpeedOfSound(347.0f)
    , m_DopplerFactor(1.0f)
    , m_DefaultSpeakerMode(kDefaultSpeakerMode)
    , m_RolloffScale(1.0f)
    , m_DSPBufferSize(kDefaultDSPBufferSize)
    , m_AppliedVolume(1.0f)
    , m_IsPaused(false)
    , m_System(nullptr)
    , m_MasterGroup(nullptr)
    , m_IgnoreVolumeGroup(nullptr)
    , m_SpeakerModeInUse(2)
    , m_DriverCaps(0)
    , m_DriverSpeakerMode(2)
    , m_LastError(0)
    , m_LoopbackSamplesOwed(0.0)
{
}

AudioManager::~AudioManager()
{
    // The system must still exist while sources, filters, zones and clips give back what they hold
    // in it, so the shutdown comes before Release. The lists are emptied last.
    ShutdownAudio();
    if (m_System != nullptr)
        m_System->Release();
    m_System = nullptr;
    m_Sources.ClearList();
    m_PausedSources.ClearList();
    m_Listeners.ClearList();
    m_ScheduledSources.ClearList();
    m_ReverbZones.ClearList();
}

bool AudioManager::CheckResult(AudioResult result)
{
    if (result == kAudioOK)
        return true;
    // A success returns before this point and does not clear an earlier failure, so the pair
    // describes the latest failed call, not the latest call. The lock covers both writes, so code
    // and text match.
    std::lock_guard<std::mutex> lock(m_LastErrorLock);
    m_LastError = int(result);
    m_LastErrorString = AudioResultString(result);
    return false;
}

std::string AudioManager::GetLastErrorString() const
{
    // Returns a copy made under the lock, so the caller's string is unaffected by a later failure
    // on another thread. The code is read under a separate lock, and a failure between the two
    // calls can make them differ.
    std::lock_guard<std::mutex> lock(m_LastErrorLock);
    return m_LastErrorString;
}

int AudioManager::GetLastError() const
{
    std::lock_guard<std::mutex> lock(m_LastErrorLock);
    return m_LastError;
}

bool AudioManager::CheckStartup(AudioResult result, const char* message, int line, int mode)
{
    if (CheckResult(result))
        return true;
    // CheckResult has dropped its lock by now, which matters because GetLastErrorString takes the
    // same non-recursive mutex.
    ReportLogMessageString(std::string(message) + GetLastErrorString(), 0, kManagerFile, line, mode, 0, 0);
    return false;
}

bool AudioManager::InitializeAudio()
{
    // ShutdownAudio closes the system without releasing it, so a restart through ReloadAudio finds
    // it here and reuses it.
    if (m_System == nullptr)
    {
        if (!CheckStartup(AudioSystem::Create(&m_System), "FMOD failed to initialize ... ", 134, kLogModeError))
            return false;
    }
    if (!InitializeOutput())
        return false;
    // The kit decodes every sound whole, so it has no stream buffer to size.
    if (!CheckStartup(m_System->SetCallback(&AudioManager::DeviceChangedCallback),
                      "FMOD failed to setup system callbacks ... ", 178, kLogModeError))
        return false;
    if (!CheckStartup(m_System->Set3DRolloffCallback(&AudioManager::RolloffCallback),
                      "FMOD failed to setup channel callbacks ... ", 192, kLogModeError))
        return false;
    if (!CheckStartup(m_System->GetMasterChannelGroup(&m_MasterGroup), "FMOD failed to setup channel groups ... ", 203,
                      kLogModeError))
        return false;
    if (!CheckStartup(m_System->CreateChannelGroup(nullptr, &m_IgnoreVolumeGroup),
                      "FMOD failed to setup channel groups ... ", 213, kLogModeError))
        return false;
    m_IgnoreVolumeGroup->SetVolume(1.0f);
    // Records the requested mode over the possibly lowered one that InitializeOutput stored.
    // AwakeObject compares this member with the setting to detect a change; with the lowered
    // value, say 2 for a setting of 5, every awake would restart the audio.
    m_SpeakerModeInUse = m_DefaultSpeakerMode;
    m_System->SetMixRecorder(gAudioState->mixRecorder);
    // Samples owed to the device before a restart are dropped, so the new output does not begin by
    // catching up.
    m_LoopbackSamplesOwed = 0.0;
    return true;
}

bool AudioManager::InitializeOutput()
{
    // The output opened ahead must have answered before this thread asks the
    // audio library anything: an opening stuck inside it (a sound server
    // whose wake-up writes fail) holds the library's locks.
    if (!AudioSystem::WaitForOutputOpening())
        return CheckStartup(kAudioErrOutputTimeout, "FMOD failed to initialize ... ", 423, kLogModeError);
    // Seeded from the members so that a step which is not reached leaves its old value in place
    // when the results are copied back, which happens on failure too.
    AudioOutputChoice choice;
    choice.driverCaps = m_DriverCaps;
    choice.driverSpeakerMode = m_DriverSpeakerMode;
    choice.speakerModeInUse = m_SpeakerModeInUse;
    const bool configured = ConfigureAudioOutput(*m_System, m_DefaultSpeakerMode, m_DSPBufferSize, choice,
                                                 [this](AudioResult result, const char* message, int line, int mode)
                                                 { return CheckStartup(result, message, line, mode); });
    m_DriverCaps = choice.driverCaps;
    m_DriverSpeakerMode = choice.driverSpeakerMode;
    m_SpeakerModeInUse = choice.speakerModeInUse;
    if (!configured)
        return false;
    // Runs last because the output, speaker mode and buffer size have to be chosen before the kit
    // starts.
    return CheckStartup(m_System->Init(kMaxChannels), "FMOD failed to initialize ... ", 423, kLogModeError);
}

AudioResult AudioManager::DeviceChangedCallback(AudioSystem* system, int type, void*, void*)
{
    // Other callback types are answered with success and otherwise ignored.
    if (type != kAudioCallbackDeviceListChanged || system == nullptr)
        return kAudioOK;
    int drivers = 0;
    const AudioResult counted = system->GetNumDrivers(&drivers);
    // With no driver left there is nothing to switch to. The count's own result is returned, which
    // is success when the count worked and found none.
    if (counted != kAudioOK || drivers == 0)
        return counted;
    const AudioResult result = system->SetDriver(0);
    if (result != kAudioOK)
    {
        char message[256];
        std::snprintf(message, sizeof(message), "FMOD failed to initialize default device...(%s)",
                      AudioResultString(result));
        ReportLogMessage(message, 0, kCallbacksFile, 27, kLogModeError, 0, 0);
    }
    return result;
}

// Runs at start-up and again whenever the settings are awakened. Volume and 3D settings are
// applied each time; the buffer size is read only while the output starts, so a change to it alone
// waits for the next start.
void AudioManager::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    if (m_System == nullptr)
    {
        InitializeAudio();
        m_IsPaused = false;
        if (m_System == nullptr)
            return;
    }
    if (m_SpeakerModeInUse != m_DefaultSpeakerMode)
    {
        // The reload may leave no system, hence the second null test before it is used below.
        ReloadAudio();
        if (m_System == nullptr)
            return;
    }
    m_AppliedVolume = m_Volume;
    AudioChannelGroup* master = nullptr;
    if (m_System->GetMasterChannelGroup(&master) == kAudioOK && master != nullptr)
        master->SetVolume(m_AppliedVolume);
    CheckResult(m_System->Set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale));
}

void AudioManager::ReloadAudio()
{
    ShutdownAudio();
    InitializeAudio();
    // Clips come first after the restart, because ShutdownAudio released their sounds; then
    // listeners put their filter units back on the new master group and zones are activated again.
    std::vector<Object*> clips;
    Object::FindAllDerivedObjectPointers(kAudioClipClassID, &clips);
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->ReloadSound();
    for (List<AudioListener>::iterator it = m_Listeners.begin(); it != m_Listeners.end();)
    {
        AudioListener* listener = it->GetData();
        // The iterator moves on before the call, so the loop still holds a valid position if the
        // call unlinks or relinks this element's node. The other list loops here do the same.
        ++it;
        listener->AttachFilters();
    }
    for (List<AudioReverbZone>::iterator it = m_ReverbZones.begin(); it != m_ReverbZones.end();)
    {
        AudioReverbZone* zone = it->GetData();
        ++it;
        zone->Activate();
    }
}

void AudioManager::ShutdownAudio()
{
    // Makes a repeated or early call harmless, for instance from the destructor when the audio
    // never started.
    if (m_System == nullptr)
        return;
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(kAudioSourceClassID, &objects);
    // Users go before what they use: sources, filters and reverbs are let go first, then the
    // groups, then the clips' sounds, and the system closes last. The search covers every object
    // of the class, so components that are in none of the manager's lists are handled too.
    for (Object* source : objects)
        static_cast<AudioSource*>(source)->Cleanup();
    objects.clear();
    Object::FindAllDerivedObjectPointers(kAudioListenerClassID, &objects);
    for (Object* listener : objects)
        static_cast<AudioListener*>(listener)->ReleaseFilters();
    objects.clear();
    Object::FindAllDerivedObjectPointers(kAudioReverbZoneClassID, &objects);
    for (Object* zone : objects)
        static_cast<AudioReverbZone*>(zone)->ReleaseReverb();
    if (m_IgnoreVolumeGroup != nullptr)
        m_IgnoreVolumeGroup->Release();
    if (m_MasterGroup != nullptr)
        m_MasterGroup->Release();
    // Cleared so that a second shutdown does not release the groups again and GetMasterGroup does
    // not hand out a dead pointer.
    m_IgnoreVolumeGroup = nullptr;
    m_MasterGroup = nullptr;
    objects.clear();
    Object::FindAllDerivedObjectPointers(kAudioClipClassID, &objects);
    for (Object* clip : objects)
        static_cast<AudioClip*>(clip)->ReleaseSound();
    m_System->Close();
}

void AudioManager::Update()
{
    if (m_System == nullptr)
        return;
    // The mixer is held while the whole scheduled list is handled, so all sources count their
    // delays from the same clock value and those with equal delays start together.
    m_System->LockDSP();
    uint64_t clock = 0;
    m_System->GetDSPClock(&clock);
    for (List<AudioSource>::iterator it = m_ScheduledSources.begin(); it != m_ScheduledSources.end();)
    {
        AudioSource* source = it->GetData();
        ++it;
        AudioChannel channel = source->GetChannel();
        // A delay that would pass the end of the clock waits for its end
        // instead of wrapping round to a start at once.
        const uint64_t delay = source->GetStartDelay();
        // The start time is set before the channel is unpaused, so it cannot sound early. At clock
        // 48000 a delay of 24000 gives a start at 72000; a delay of 0 sets no time and the channel
        // starts once it is unpaused.
        if (delay != 0)
            channel.SetDelay(delay > UINT64_MAX - clock ? UINT64_MAX : clock + delay);
        // A source that was paused while it waited stays paused but still moves to the playing
        // list.
        channel.SetPaused(source->GetPaused());
        AddPlayingSource(*source);
    }
    m_System->UnlockDSP();
    m_ScheduledSources.ClearList();

    // Listeners go first, so that what a source derives from its distance to the first listener
    // uses this frame's listener. The kit's own update follows all components and so sees their
    // new values.
    for (List<AudioListener>::iterator it = m_Listeners.begin(); it != m_Listeners.end();)
    {
        AudioListener* listener = it->GetData();
        ++it;
        listener->Update();
    }
    for (List<AudioSource>::iterator it = m_Sources.begin(); it != m_Sources.end();)
    {
        AudioSource* source = it->GetData();
        ++it;
        source->Update();
    }
    for (List<AudioReverbZone>::iterator it = m_ReverbZones.begin(); it != m_ReverbZones.end();)
    {
        AudioReverbZone* zone = it->GetData();
        ++it;
        zone->Update();
    }
    m_System->Update();

    // The loopback device moves on by the frame's unscaled time.
    if (gAudioState->loopbackFollowsFrames && m_System->IsLoopback() && m_System->IsInitialized())
    {
        TimeManager* time = GetTimeManager();
        // Guards the division below against a zero or tiny time scale; while time stands still the
        // device is owed nothing.
        if (time != nullptr && time->GetTimeScale() > 1e-6f)
        {
            int rate = 0;
            m_System->GetSoftwareFormat(&rate, nullptr);
            // Dividing by the time scale turns game time back into real time: a delta of 0.01 at
            // scale 0.5 is 0.02 seconds, or 960 samples at a rate of 48000.
            m_LoopbackSamplesOwed += double(time->GetDeltaTime()) / time->GetTimeScale() * rate;
            // No frame mixes more than a second: a long stall is not made up.
            if (m_LoopbackSamplesOwed > rate)
                m_LoopbackSamplesOwed = rate;
            const size_t frames = size_t(m_LoopbackSamplesOwed);
            // Only whole samples are rendered. If 736.47 are owed, 736 are mixed and 0.47 stays
            // for the next frame, so the device does not drift behind.
            m_LoopbackSamplesOwed -= double(frames);
            if (frames > 0)
                m_System->Render(nullptr, frames);
        }
    }
}

void AudioManager::FixedUpdate()
{
    if (m_System == nullptr)
        return;
    // Calls every listed component; those that belong to the frame step are expected to sort
    // themselves out through UpdatesInStep.
    for (List<AudioListener>::iterator it = m_Listeners.begin(); it != m_Listeners.end();)
    {
        AudioListener* listener = it->GetData();
        ++it;
        listener->FixedUpdate();
    }
    for (List<AudioSource>::iterator it = m_Sources.begin(); it != m_Sources.end();)
    {
        AudioSource* source = it->GetData();
        ++it;
        source->FixedUpdate();
    }
}

void AudioManager::SetPause(bool pause)
{
    m_IsPaused = pause;
    if (pause)
    {
        for (List<AudioSource>::iterator it = m_Sources.begin(); it != m_Sources.end();)
        {
            AudioSource* source = it->GetData();
            ++it;
            // Only sources that are playing move over, so one that was already silent is not
            // started by the later resume. Both lists link the same play node, so it has to leave
            // the first before it joins the second.
            if (source->IsPlaying())
            {
                source->Pause();
                source->GetPlayNode().RemoveFromList();
                m_PausedSources.PushBack(source->GetPlayNode());
            }
        }
    }
    else
    {
        for (List<AudioSource>::iterator it = m_PausedSources.begin(); it != m_PausedSources.end();)
        {
            AudioSource* source = it->GetData();
            ++it;
            // A delay of 0 asks for a start without waiting.
            source->Play(0);
        }
    }
}

// Looks for a rigid body on the object and then on each parent up to the root: 1 if one is found,
// otherwise 2. It never returns 0, which leaves 0 free to mean "not worked out yet" in
// UpdatesInStep.
int AudioManager::GetUpdateMode(GameObject& gameObject)
{
    for (Transform* transform = gameObject.QueryComponent<Transform>(); transform != nullptr;
         transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        for (int i = 0; i < owner->GetComponentCount(); ++i)
            if (Object::IsClassIDDerivedFromChecked(owner->GetComponentClassIDAtIndex(i), kRigidbodyClassID))
                return 1;
    }
    // A game object without a transform is checked on its own.
    if (gameObject.QueryComponent<Transform>() == nullptr)
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (Object::IsClassIDDerivedFromChecked(gameObject.GetComponentClassIDAtIndex(i), kRigidbodyClassID))
                return 1;
    return 2;
}

bool AudioManager::UpdatesInStep(int& updateMode, GameObject* gameObject, int step)
{
    // Once set, the mode is not looked up again, so a later change of parent or rigid body counts
    // only after the caller resets it to 0. With no game object it stays 0 and matches neither
    // step.
    if (updateMode == 0 && gameObject != nullptr)
        updateMode = GetUpdateMode(*gameObject);
    return updateMode == step;
}

void AudioManager::AddAudioListener(ListNode<AudioListener>& node)
{
    // Unlinking first lets a listener be added again without being listed twice; it then moves to
    // the end, which can change which one GetFirstListener returns.
    node.RemoveFromList();
    m_Listeners.PushBack(node);
}

void AudioManager::RemoveAudioListener(ListNode<AudioListener>& node)
{
    node.RemoveFromList();
}

void AudioManager::AddReverbZone(ListNode<AudioReverbZone>& node)
{
    node.RemoveFromList();
    m_ReverbZones.PushBack(node);
}

size_t AudioManager::GetReverbZoneCount() const
{
    return m_ReverbZones.Count();
}

AudioListener* AudioManager::GetFirstListener()
{
    return m_Listeners.empty() ? nullptr : m_Listeners.begin()->GetData();
}

void AudioManager::AddPlayingSource(AudioSource& source)
{
    // Takes the play node out of whichever list holds it, playing or paused, so a source is never
    // in both.
    source.GetPlayNode().RemoveFromList();
    m_Sources.PushBack(source.GetPlayNode());
}

uint64_t AudioManager::ScaleStartDelayToOutputRate(uint64_t delay, AudioSystem* system)
{
    // Nothing to convert without a delay, and without a system there is no output rate, so the
    // delay is returned as it came.
    if (delay == 0 || system == nullptr)
        return delay;
    int rate = 0;
    system->GetSoftwareFormat(&rate, nullptr);
    // At an output rate of 88200 a delay of 1000 becomes 2000. The product is a double, so very
    // large delays lose their lowest digits.
    const double scaled = double(delay) * (double(rate) / 44100.0);
    // 2^64 and above (a delay near the largest with a faster output) have no
    // unsigned 64-bit value.
    if (!(scaled < 18446744073709551616.0))
        return scaled > 0.0 ? UINT64_MAX : 0;
    // The fraction is cut off. A rate of zero or below yields 0, because converting a negative
    // double to an unsigned integer is undefined.
    return scaled > 0.0 ? uint64_t(scaled) : 0;
}

void AudioManager::ScheduleSource(AudioSource& source, uint64_t delay)
{
    // Leaving the playing or paused list keeps the source out of their loops while it waits for
    // the next Update. Scheduling it again replaces the delay and moves it to the end of the
    // queue.
    source.GetPlayNode().RemoveFromList();
    source.SetStartDelay(delay);
    source.GetScheduleNode().RemoveFromList();
    m_ScheduledSources.PushBack(source.GetScheduleNode());
}

void AudioManager::UnscheduleSource(AudioSource& source)
{
    // Clears both nodes, so it works in any state: waiting, playing, paused or in no list.
    source.GetPlayNode().RemoveFromList();
    source.GetScheduleNode().RemoveFromList();
}

size_t AudioManager::GetPlayingSourceCount() const
{
    return m_Sources.Count();
}

size_t AudioManager::GetPausedSourceCount() const
{
    return m_PausedSources.Count();
}

void AudioManager::Set3DListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                                           const Vector3f& up)
{
    if (m_System == nullptr)
        return;
    CheckResult(m_System->Set3DListenerAttributes(0, ToKit(position), ToKit(velocity), ToKit(forward), ToKit(up)));
}

AudioSound* AudioManager::CreateSound(const char* nameOrData, const AudioSoundInfo& info, uint32_t mode,
                                      bool useHardware, bool fromFile)
{
    if (m_System == nullptr)
        return nullptr;
    // The phone's hardware decoder and its codec policy have no counterpart
    // here: every sound is decoded by the kit.
    AudioSound* sound = nullptr;
    // The same pointer is a path in the first case and the sound's bytes in the second; only the
    // file case uses info.fileOffset.
    AudioResult result = fromFile
                             ? m_System->CreateSoundFromFile(nameOrData, info.fileOffset, info.length, mode, &sound)
                             : m_System->CreateSound(nameOrData, info.length, mode, &sound);
    if (!CheckResult(result))
        return nullptr;
    sound->SetMode(kAudioModeLoopOff);
    return sound;
}

AudioSound* AudioManager::CreatePCMStreamSound(AudioClip& clip, bool is3D)
{
    if (m_System == nullptr)
        return nullptr;
    // The stream carries the clip's address for its read callback, so the clip must outlive the
    // sound. Channels and frequency are taken once, here.
    AudioStreamInfo info;
    info.channels = clip.GetChannelCount();
    info.frequency = clip.GetFrequency();
    info.decodeBufferSize = 4096;
    info.read = &AudioClip::PCMReadCallback;
    info.userData = &clip;
    const uint32_t mode = kAudioMode3DCustomRolloff | kAudioModeIgnoreTags | kAudioModeOpenUser |
                          kAudioModeCreateStream | kAudioModeSoftware | (is3D ? kAudioMode3D : kAudioMode2D) |
                          kAudioModeLoopNormal;
    AudioSound* sound = nullptr;
    if (!CheckResult(m_System->CreateStreamSound(info, mode, &sound)))
        return nullptr;
    sound->SetMode(kAudioModeLoopOff);
    return sound;
}

AudioSound* AudioManager::CreateDownloadStreamSound(AudioClip& clip, bool is3D, int type, int, int, int)
{
    if (m_System == nullptr)
        return nullptr;
    // The kit reads the format, frequency and channels from the file's own
    // header.
    AudioFileStreamInfo info;
    // These four callbacks stand in for file access, with the clip passed along as their source;
    // it must stay valid as long as the sound does.
    info.open = &DownloadFileOpen;
    info.close = &DownloadFileClose;
    info.read = &DownloadFileRead;
    info.seek = &DownloadFileSeek;
    info.decodeBufferSize = 16384;
    uint32_t mode = kAudioModeCreateStream | kAudioModeSoftware | kAudioModeLoopNormal | kAudioMode3DCustomRolloff |
                    (is3D ? kAudioMode3D : kAudioMode2D);
    // The type decides only how the data is opened: MPEG adds the search flag and keeps tags, raw
    // samples are opened without a header, and the rest just ignore tags.
    if (type == AudioClip::kTypeMPEG)
        mode |= kAudioModeMPEGSearch;
    else if (type == kSoundTypeRaw)
        mode |= kAudioModeIgnoreTags | kAudioModeOpenRaw;
    else
        mode |= kAudioModeIgnoreTags;
    AudioSound* sound = nullptr;
    if (!CheckResult(m_System->CreateFileStreamSound(&clip, info, mode, &sound)))
        return nullptr;
    sound->SetMode(kAudioModeLoopOff);
    return sound;
}

AudioChannel AudioManager::PlaySound(AudioSound* sound, bool paused)
{
    AudioChannel channel;
    if (m_System == nullptr)
        return channel;
    // On failure a fresh null handle is returned instead of whatever the kit may have written to
    // channel.
    if (!CheckResult(m_System->PlaySound(sound, paused, &channel)))
        return AudioChannel();
    return channel;
}

float AudioManager::RolloffCallback(AudioChannel channel, float distance)
{
    AudioSource* source = GetChannelSource(channel);
    // A channel that no source owns gets a level of 0. Otherwise the source computes it, with the
    // manager's rolloff scale or 1 when there is no manager.
    if (source == nullptr)
        return 0.0f;
    AudioManager* manager = GetAudioManagerPtr();
    const float scale = manager != nullptr ? manager->m_RolloffScale : 1.0f;
    return source->ComputeRolloff(distance, scale);
}

} // namespace Mirel
