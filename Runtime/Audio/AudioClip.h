#pragma once

// One piece of encoded sound, read from the level and asset files. Awaking it
// makes the audio kit's sound; the bytes are freed when the kit has copied
// them. Sources take paused channels of it, one per playback.

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace Mirel
{

class WWW;

class AudioClip : public NamedObject
{
    MIREL_DECLARE_OBJECT(AudioClip, NamedObject, kAudioClipClassID)
    MIREL_DECLARE_TRANSFER()

    // The kit's sound types that a compressed sample keeps whole.
    enum
    {
        kTypeAIFF = 2,
        kTypeMPEG = 13,
        kTypeWAV = 20,
    };

    AudioClip(BaseAllocator* allocator, ObjectCreationMode mode);
    ~AudioClip() override;

    void AwakeObject(int mode) override;
    // The awake step on the loading thread: the kit's sound is made there.
    void AwakeOnLoadingThread() override;
    int GetMemoryFootprint() const override;

    uint32_t GetMode() const;
    void FillExtendedInfo(AudioSoundInfo& info) const;
    AudioSound* CreateSound();
    bool LoadSound();
    void ReleaseSound();
    void ReloadSound();
    AudioChannel CreateChannel();
    // Whether a play may go ahead: a clip made at run time makes its sound
    // here once its samples can be had.
    bool PrepareForPlay();

    // A clip fed with 16-bit mono samples at 22050 Hz at run time: the
    // samples wait in a queue that the kit drains as it plays. A creator
    // marks the clip (a non-zero source) and appends samples.
    void SetPCMSource(uint32_t source);
    bool IsPCMClip() const { return m_PCMSource != 0; }
    bool IsMadeAtRuntime() const { return m_MadeAtRuntime; }
    int GetLoadState() const { return m_LoadState; }
    void QueuePCM(const void* data, size_t bytes);
    // Takes bytes from the front of the queue; false (nothing taken) when
    // fewer are queued.
    bool ReadQueuedPCM(void* buffer, uint32_t bytes);
    size_t GetQueuedPCMSize();
    static AudioResult PCMReadCallback(AudioSound* sound, void* buffer, unsigned bytes);

    // A clip that plays a WWW download: the kit streams the bytes received,
    // once the download is complete or, streaming while downloading, as they
    // arrive (each play then opens a fresh stream from the start and seeking
    // is refused). The clip holds a reference to the download.
    void SetDownload(WWW* download, bool streamWhileDownloading);
    WWW* GetDownload() const { return m_Download; }
    // Read by the kit too, without a lock (through the download).
    bool GetStreamWhileDownloading() const { return m_StreamWhileDownloading.load(std::memory_order_relaxed); }

    int GetFrequency() const { return m_Frequency; }
    int GetChannelCount() const { return m_Channels; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    // Length in seconds (samples of one channel over the frequency); 0
    // without a sound.
    float GetLength() const;
    AudioSound* GetSound() const { return m_Sound; }
    const std::vector<uint8_t>& GetAudioData() const { return m_AudioData; }
    void SetAudioData(const std::vector<uint8_t>& data) { m_AudioData = data; }
    const StreamedResource& GetStreamingResource() const { return m_StreamingResource; }
    size_t GetStreamPoolSize() const { return m_StreamPool.size(); }

    // Serialized fields.
    int m_Format;
    int m_Type;
    bool m_3D;
    bool m_UseHardware;
    int m_Stream;

private:
    std::vector<uint8_t> m_AudioData;
    int m_Frequency;
    int m_Channels;
    int m_BitsPerSample;
    uint32_t m_LengthSamples;
    StreamedResource m_StreamingResource;
    AudioSound* m_Sound;
    std::vector<std::pair<AudioSound*, AudioChannel>> m_StreamPool;
    std::vector<uint8_t> m_PCMQueue;
    Mutex m_QueueLock;
    WWW* m_Download;
    bool m_MadeAtRuntime;
    uint32_t m_PCMSource;
    // 3 until the clip's sound has been made once, then 0.
    int m_LoadState;
    std::atomic<bool> m_StreamWhileDownloading;
};

} // namespace Mirel
