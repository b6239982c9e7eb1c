/*
 * Makes the audio kit's sounds from a clip's own bytes, a streamed resource, a queue of PCM
 * samples or a download, and hands out channels that play them. Transfer fills the fields, then
 * awaking calls LoadSound, which releases the old sound, has CreateSound choose the source and
 * reads the format back. A clip made at run time can get its sound later, through PrepareForPlay.
 * CreateChannel then reuses the one sound or finds a stream per playback. For a pooled clip
 * m_StreamPool owns the sounds and m_Sound only points at one of them. The PCM queue is guarded by
 * m_QueueLock.
 */
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/WebStream/WWW.h"

#include <algorithm>

namespace Mirel
{

namespace
{

const uint32_t kMode2D = 0x0400804A;
const uint32_t kMode3D = 0x04008052;

// The sound types a compressed sample keeps whole: XMA, MPEG, GameCube
// ADPCM, WAV, AIFF, IT, XM, S3M, MOD.
bool IsCompressedSampleType(int type)
{
    switch (type)
    {
    case 22:
    case 13:
    case 9:
    case 20:
    case 2:
    case 10:
    case 21:
    case 17:
    case 12:
        return true;
    default:
        return false;
    }
}

} // namespace

// The order of these calls is the order of the data, so a field moved or added here changes what
// every later call reads.
template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Format, "m_Format", 16);
    transfer.Transfer(m_Type, "m_Type", 16);
    transfer.Transfer(m_3D, "m_3D", 16);
    transfer.Transfer(m_UseHardware, "m_UseHardware", 16);
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream", 16);
    if constexpr (TransferFunction::IsReading())
    {
        // The image must be selected before the test below, which asks whether one is attached.
        if (m_Stream == 2)
            transfer.SelectResourceImage(kStreamingResourceImage);
        if (transfer.HasResourceImageAttached())
        {
            // With an image attached, a size and an offset stand where the bytes would be. The
            // size comes first in the data although DescribeStreamedData takes the offset first.
            // The early return leaves m_AudioData as it was.
            uint32_t size = 0;
            uint32_t offset = 0;
            transfer.Transfer(size, "ri_size");
            transfer.Transfer(offset, "ri_offset");
            transfer.DescribeStreamedData(offset, size, m_StreamingResource);
            transfer.DetachResourceImage();
            return;
        }
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
}
MIREL_IMPLEMENT_TRANSFER(AudioClip)

AudioClip::AudioClip(BaseAllocator* allocator, ObjectCreationMode mode)
    : NamedObject(allocator, mode)
    , m_Format(0)
    , m_Type(0)
    , m_3D(true)
    , m_UseHardware(false)
    , m_Stream(0)
    , m_Frequency(0)
    , m_Channels(0)
    , m_BitsPerSample(0)
    , m_LengthSamples(0)
    , m_Sound(nullptr)
    , m_Download(nullptr)
    , m_MadeAtRuntime(false)
    , m_PCMSource(0)
    , m_LoadState(3)
    , m_StreamWhileDownloading(false)
{
}

AudioClip::~AudioClip()
{
    // Sounds go first, because a download stream is fed through this clip and its download.
    ReleaseSound();
    // Lets go of the download, and the download lets go of this clip.
    SetDownload(nullptr, false);
}

void AudioClip::SetDownload(WWW* download, bool streamWhileDownloading)
{
    // The flag first: a stream that finds this clip through the download
    // reads it at once.
    m_StreamWhileDownloading.store(streamWhileDownloading, std::memory_order_relaxed);
    if (download != nullptr)
    {
        // The new download is retained before the old one is released. Setting the same download
        // again thus goes up by one and down by one, and the count cannot reach zero in between.
        download->Retain();
        download->SetAudioClip(this);
    }
    if (m_Download != nullptr && m_Download != download)
    {
        // The old download may have been given to another clip since, and that link must stay.
        if (m_Download->GetAudioClip() == this)
            m_Download->SetAudioClip(nullptr);
    }
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = download;
    // Set for a null download too. From here on CreateSound takes the run-time branch and no
    // longer looks at m_AudioData or the streamed resource.
    m_MadeAtRuntime = true;
}

void AudioClip::AwakeObject(int mode)
{
    Super::AwakeObject(mode);
    // The loading thread has made the sound already.
    if (mode & 0x2)
        return;
    LoadSound();
}

void AudioClip::AwakeOnLoadingThread()
{
    LoadSound();
}

int AudioClip::GetMemoryFootprint() const
{
    // Capacity, not size, is what the vector holds in memory. It drops to 0 once CreateSound has
    // given the bytes up.
    return m_Stream == 1 ? int(m_AudioData.capacity()) : 0;
}

uint32_t AudioClip::GetMode() const
{
    // A streamed resource or a run-time clip is a stream whatever m_Stream says. Otherwise the kit
    // reads from memory, and m_Stream 1 splits by type: type 13 is in the list above and becomes a
    // compressed sample, a type outside the list becomes a stream. Other values of m_Stream add
    // neither flag.
    uint32_t mode = m_3D ? kMode3D : kMode2D;
    if (!m_StreamingResource.path.empty() || m_MadeAtRuntime)
        return mode | kAudioModeCreateStream;
    mode |= kAudioModeOpenMemory;
    if (m_Stream == 1)
        mode |= IsCompressedSampleType(m_Type) ? kAudioModeCreateCompressedSample : kAudioModeCreateStream;
    return mode;
}

void AudioClip::FillExtendedInfo(AudioSoundInfo& info) const
{
    info = AudioSoundInfo();
    info.suggestedType = m_Type;
    info.format = m_Format;
    info.defaultFrequency = m_Frequency;
    info.numChannels = m_Channels;
    if (!m_StreamingResource.path.empty())
    {
        // The clip is a slice of a larger file, so the kit needs its start as well as its length.
        info.length = uint32_t(m_StreamingResource.size);
        info.fileOffset = uint32_t(m_StreamingResource.offset);
    }
    else
        info.length = uint32_t(m_AudioData.size());
}

AudioSound* AudioClip::CreateSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    if (m_MadeAtRuntime)
    {
        if (m_Download != nullptr)
        {
            // Without streaming while downloading, the sound has to wait for the whole download.
            // This null is not reported as an error, since a later play asks again.
            if (!m_StreamWhileDownloading && m_Download->GetProgress() != 1.0f)
                return nullptr;
            AudioSound* sound =
                manager->CreateDownloadStreamSound(*this, m_3D, m_Type, m_Format, m_Frequency, m_Channels);
            // Bytes that will never make a sound say so; bytes still on
            // their way are asked again at the next play.
            if (sound == nullptr && manager->GetLastError() == kAudioErrFormat)
                MIREL_LOG_REPORT("The audio clip '" + std::string(GetName()) +
                                     "' could not be made into a sound: " + manager->GetLastErrorString(),
                                 kLogModeError, GetInstanceID());
            return sound;
        }
        if (m_PCMSource == 0)
            return m_Sound;
        // The fixed format of queued samples, stored before the call because CreatePCMStreamSound
        // is given the clip and not the numbers.
        m_Frequency = 22050;
        m_Channels = 1;
        return manager->CreatePCMStreamSound(*this, m_3D);
    }
    AudioSoundInfo info;
    FillExtendedInfo(info);
    const uint32_t mode = GetMode();
    // The last argument of CreateSound tells how the first is read: true for a file path, false
    // for the encoded bytes themselves.
    AudioSound* sound = nullptr;
    if (!m_StreamingResource.path.empty())
        sound = manager->CreateSound(m_StreamingResource.path.c_str(), info, mode, m_UseHardware, true);
    else if (m_AudioData.empty())
        return nullptr;
    else
        sound =
            manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), info, mode, m_UseHardware, false);
    // The kit refused the clip's bytes (a damaged file): the clip stays
    // silent, and says why.
    if (sound == nullptr && manager->GetSystem() != nullptr)
        MIREL_LOG_REPORT("The audio clip '" + std::string(GetName()) +
                             "' could not be made into a sound: " + manager->GetLastErrorString(),
                         kLogModeError, GetInstanceID());
    // From here on the sound came from m_AudioData. A stream keeps those bytes, as CreateChannel
    // opens further streams from them. Swapping with an empty vector gives the memory back, which
    // clear() need not do.
    if (!m_StreamingResource.path.empty())
        return sound;
    // A sample has been copied by the kit: the bytes are no longer needed.
    if (sound != nullptr && !(mode & kAudioModeCreateStream))
        std::vector<uint8_t>().swap(m_AudioData);
    return sound;
}

bool AudioClip::LoadSound()
{
    ReleaseSound();
    m_Sound = CreateSound();
    if (m_Sound == nullptr)
        return false;
    m_LoadState = 0;
    // The first stream enters the pool with an empty channel, which CreateChannel replaces when it
    // plays the entry.
    const bool stream = (GetMode() & kAudioModeCreateStream) != 0;
    // A clip streaming while downloading makes a stream for each play.
    if (stream && !m_UseHardware && !(m_Download != nullptr && m_StreamWhileDownloading))
        m_StreamPool.push_back(std::make_pair(m_Sound, AudioChannel()));
    // What the kit found in the data replaces the clip's own values, and GetLength relies on the
    // frequency and sample count set here.
    m_Sound->GetFormat(&m_Channels, &m_BitsPerSample);
    float frequency = 0.0f;
    m_Sound->GetDefaults(&frequency);
    m_Frequency = int(frequency);
    m_Sound->GetLength(&m_LengthSamples, kAudioTimeUnitPCM);
    // A hardware stream was opened only to read its format, since CreateChannel makes a new one
    // for each play. m_Sound can therefore be null after a load that returned true.
    if (m_UseHardware && stream)
    {
        m_Sound->Release();
        m_Sound = nullptr;
    }
    return true;
}

void AudioClip::ReleaseSound()
{
    // With a filled pool m_Sound is one of its entries, so releasing it as well would release the
    // same sound twice.
    if (m_StreamPool.empty())
    {
        if (m_Sound != nullptr)
            m_Sound->Release();
    }
    else
    {
        for (std::pair<AudioSound*, AudioChannel>& entry : m_StreamPool)
        {
            // The channel is stopped while its sound still exists.
            entry.second.Stop();
            entry.first->Release();
        }
        m_StreamPool.clear();
    }
    m_Sound = nullptr;
}

void AudioClip::ReloadSound()
{
    // CreateSound drops the bytes of a sample once the kit has them, so they must be read from
    // disk again before a new sound can be made. A stream that kept its bytes, or a streamed
    // resource, skips this.
    if (m_AudioData.empty() && m_StreamingResource.path.empty())
    {
        if (PersistentManager* persistent = GetPersistentManagerPtr())
            persistent->ReloadFromDisk(this);
    }
    LoadSound();
}

bool AudioClip::PrepareForPlay()
{
    // Clips with neither a download nor a PCM source made their sound on awaking and pass at once.
    // The others try here at each play until m_LoadState is 0.
    if ((m_Download == nullptr && m_PCMSource == 0) || m_LoadState == 0)
        return true;
    LoadSound();
    if (m_Sound == nullptr)
    {
        m_LoadState = 3;
        return false;
    }
    m_LoadState = 0;
    return true;
}

void AudioClip::SetPCMSource(uint32_t source)
{
    m_MadeAtRuntime = true;
    m_PCMSource = source;
}

void AudioClip::QueuePCM(const void* data, size_t bytes)
{
    // The same lock guards ReadQueuedPCM, which the kit reaches through PCMReadCallback while
    // samples are being added.
    MutexLock lock(m_QueueLock);
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    m_PCMQueue.insert(m_PCMQueue.end(), begin, begin + bytes);
}

size_t AudioClip::GetQueuedPCMSize()
{
    MutexLock lock(m_QueueLock);
    return m_PCMQueue.size();
}

bool AudioClip::ReadQueuedPCM(void* buffer, uint32_t bytes)
{
    MutexLock lock(m_QueueLock);
    // All or nothing: with 1000 bytes queued, a request for 1024 takes none and the 1000 stay for
    // the next call.
    if (m_PCMQueue.size() < bytes)
        return false;
    std::copy(m_PCMQueue.begin(), m_PCMQueue.begin() + std::ptrdiff_t(bytes), static_cast<uint8_t*>(buffer));
    m_PCMQueue.erase(m_PCMQueue.begin(), m_PCMQueue.begin() + std::ptrdiff_t(bytes));
    return true;
}

AudioResult AudioClip::PCMReadCallback(AudioSound* sound, void* buffer, unsigned bytes)
{
    // The kit calls a plain function, so the clip is recovered from the sound's user data.
    AudioClip* clip = sound != nullptr ? static_cast<AudioClip*>(sound->GetUserData()) : nullptr;
    if (clip == nullptr)
        return kAudioErrInvalidParam;
    // A short queue is reported as not ready, which keeps it apart from the invalid parameter
    // above.
    return clip->ReadQueuedPCM(buffer, bytes) ? kAudioOK : kAudioErrNotReady;
}

float AudioClip::GetLength() const
{
    // For example, 44100 samples at 22050 Hz last 2 seconds. The test avoids a division by zero
    // before a frequency is known.
    return m_Frequency > 0 ? float(m_LengthSamples) / float(m_Frequency) : 0.0f;
}

AudioChannel AudioClip::CreateChannel()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return AudioChannel();
    const uint32_t mode = GetMode();
    AudioChannel channel;
    if (m_Download != nullptr && m_StreamWhileDownloading)
    {
        // Every play opens its own stream from the start of the download;
        // the previous play's stream ends.
        if (m_Sound != nullptr)
            m_Sound->Release();
        m_Sound = CreateSound();
        channel = manager->PlaySound(m_Sound, true);
    }
    else if (!(mode & kAudioModeCreateStream))
        channel = manager->PlaySound(m_Sound, true);
    else if (!m_UseHardware)
    {
        // One stream per simultaneous playback; a finished one is reused.
        for (std::pair<AudioSound*, AudioChannel>& entry : m_StreamPool)
        {
            // Both start false, so a channel whose query fails counts as free. A paused channel
            // counts as busy, because its playback may still resume.
            bool playing = false;
            bool paused = false;
            const bool busy = (entry.second.IsPlaying(&playing) == kAudioOK && playing) ||
                              (entry.second.GetPaused(&paused) == kAudioOK && paused);
            if (busy)
                continue;
            // A source may still hold the finished channel, and must let go before the stream
            // serves another play.
            if (AudioSource* owner = GetChannelSource(entry.second))
                owner->Stop();
            m_Sound = entry.first;
            entry.second = manager->PlaySound(entry.first, true);
            // If the kit gives no channel, the loop goes on to the next free entry.
            if (!entry.second.IsNull())
            {
                channel = entry.second;
                break;
            }
        }
        // No entry could be used, so the pool grows by one: with two streams busy, a third play
        // adds a third. Entries stay until ReleaseSound. A clip with neither bytes nor a streamed
        // resource gets no extra stream, and the channel stays null.
        if (channel.IsNull())
        {
            AudioSoundInfo info;
            FillExtendedInfo(info);
            AudioSound* sound = nullptr;
            if (!m_StreamingResource.path.empty())
                sound = manager->CreateSound(m_StreamingResource.path.c_str(), info, mode, false, true);
            else if (!m_AudioData.empty())
                sound =
                    manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), info, mode, false, false);
            if (sound != nullptr)
            {
                channel = manager->PlaySound(sound, true);
                // Only a stream that got a channel joins the pool; otherwise nothing would own it,
                // so it is released at once.
                if (!channel.IsNull())
                    m_StreamPool.push_back(std::make_pair(sound, channel));
                else
                    sound->Release();
            }
        }
    }
    else
    {
        // Hardware streams are not pooled: a new play ends the previous one.
        if (m_Sound != nullptr)
            m_Sound->Release();
        m_Sound = CreateSound();
        channel = manager->PlaySound(m_Sound, true);
    }
    if (!channel.IsNull())
        channel.SetMode(m_3D ? kAudioMode3D : kAudioMode2D);
    return channel;
}

} // namespace Mirel
