// Sounds: made from memory, files and user streams; file streams read and
// decoded as they play.

#include "Platform/audio/AudioSystemImpl.h"

#include <algorithm>
#include <fstream>
#include <mutex>

namespace Mirel
{

namespace
{

// A file stream's header is read in pieces of this size, up to the limit.
const size_t kFileHeaderPiece = 4096;
// At 1 MiB this allows 256 full pieces before CreateFileStreamSound gives up on a header that
// never becomes whole.
const size_t kMaxFileHeader = size_t(1) << 20;
// Frames of silence queued while a file stream's samples have not arrived.
const size_t kStreamSilenceFrames = 256;

// Buffers a user stream keeps queued.
const int kStreamBuffers = 4;

} // namespace

// The result pointer is cleared before the other checks, so a failed call leaves the caller with
// null. The samples are decoded before the call returns, and the sound keeps no pointer to data.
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

// A length of 0 means everything from offset to the end. In a 1000-byte file with offset 200,
// length 0 reads 800 bytes, while length 900 is refused because it runs past the end.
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
    // tellg answers -1 on failure, so the sign is tested before the cast to an unsigned size.
    // Refusing an offset beyond the end also keeps the subtraction below from wrapping.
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
    // Taken only after decoding, so a long decode does not hold up other users of the DSP lock.
    // The lock is recursive, so a thread that already holds it through LockDSP can still create
    // sounds.
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    AudioSound* created = new AudioSound();
    created->m_System = this;
    // The samples stay here until an output exists: UploadSound empties them below, or SetUpOutput
    // does so for each waiting sound once the device opens.
    created->m_WaitingSamples = std::move(wav.samples);
    created->m_Channels = wav.channels;
    created->m_Bits = wav.bitsPerSample;
    created->m_Frequency = wav.frequency;
    created->m_Frames = wav.frames;
    created->m_Mode = mode;
    if (IsOutputOpen())
    {
        result = UploadSound(*created);
        if (result != kAudioOK)
        {
            // A plain delete is enough: UploadSound sets m_Buffer only on success, and the sound
            // is not in m_Sounds yet.
            delete created;
            return result;
        }
    }
    else
    {
        // A sound is made to be played: the device opens beside whatever
        // comes before the first play.
        OpenOutputSoon();
    }
    // From here the system owns the sound. SetUpOutput and Close walk this list, and the sound
    // lives until ReleaseSound or Close deletes it.
    m_Sounds.push_back(created);
    *sound = created;
    return kAudioOK;
}

// Needs an open output with its context current. On failure the sound is unchanged: m_Buffer stays
// 0 and the samples are still waiting.
AudioResult AudioSystem::UploadSound(AudioSound& sound)
{
    ALuint buffer = 0;
    // Clears an error left by an earlier call, so that the checks below report only this upload.
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return kAudioErrMemory;
    const std::vector<int16_t>& samples = sound.m_WaitingSamples;
    alBufferData(buffer, sound.m_Channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 ALsizei(samples.size() * sizeof(int16_t)), sound.m_Frequency);
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteBuffers(1, &buffer);
        return kAudioErrMemory;
    }
    sound.m_Buffer = buffer;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // alBufferData has copied the samples by now, and an empty vector also tells SetUpOutput that
    // nothing is left to upload.
    std::vector<int16_t>().swap(sound.m_WaitingSamples);
    return kAudioOK;
}

// Nothing is read here: ServiceStream calls the callback once a channel plays the sound. m_Frames
// stays 0, so GetLength gives 0 for such a stream.
AudioResult AudioSystem::CreateStreamSound(const AudioStreamInfo& info, uint32_t mode, AudioSound** sound)
{
    if (sound == nullptr)
        return kAudioErrInvalidParam;
    *sound = nullptr;
    if (!IsInitialized())
        return kAudioErrUninitialized;
    // The minimum of 4 bytes is one stereo frame of 16-bit samples, so rounding down to whole
    // frames below cannot give an empty buffer.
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
    // For stereo a frame is 4 bytes, so a request of 4098 becomes 4098 / 4 * 4 = 4096.
    created->m_DecodeBufferSize = info.decodeBufferSize / frameBytes * frameBytes;
    OpenOutputSoon();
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
    // Once open succeeds the handle has to be closed exactly once: below if the header fails,
    // otherwise by CloseFileStream.
    AudioResult result = info.open(name, &fileSize, &handle, &userData);
    if (result != kAudioOK)
        return result;
    // The header is read until it is whole; a piece that comes back short
    // means the rest has not arrived, or, at the file's end, never will.
    std::vector<uint8_t> head;
    WavStreamFormat format;
    // Each round parses everything gathered so far from the beginning; kAudioErrNotReady means
    // that the parser needs more bytes.
    while ((result = ReadWavStreamHeader(head.data(), head.size(), fileSize, format)) == kAudioErrNotReady)
    {
        // The last piece is cut at the file's end. A 5000-byte file gives pieces of 4096 and 904
        // and then 0, which ends the loop as a format error if the header is still not whole.
        const size_t want = std::min(kFileHeaderPiece, size_t(fileSize) - head.size());
        if (head.size() >= kMaxFileHeader || want == 0)
        {
            result = kAudioErrFormat;
            break;
        }
        const size_t before = head.size();
        head.resize(before + want);
        uint32_t got = 0;
        // The callback's result is not looked at: the byte count alone tells how much arrived,
        // since a short read may come with an error code and still carry bytes.
        info.read(handle, head.data() + before, uint32_t(want), &got, userData);
        head.resize(before + std::min<size_t>(got, want));
        if (got < want)
        {
            // The short piece may still have completed the header, so it is parsed once more. If
            // it did not, kAudioErrNotReady goes back to the caller instead of waiting here.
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
    // Counted in 16-bit output frames, not in the file's own blocks, because ConvertWavFrames
    // writes 16-bit samples into this buffer.
    created->m_DecodeBufferSize = std::max(frameBytes, info.decodeBufferSize / frameBytes * frameBytes);
    AudioSound::FileStream* file = new AudioSound::FileStream();
    file->info = info;
    file->handle = handle;
    file->userData = userData;
    file->format = format;
    file->fileSize = fileSize;
    file->dataEnd = format.dataOffset + format.dataSize;
    // The position is how far the file has been read, not how far it has played. Bytes read past
    // the header must go into pending, as the next read continues after them: with data at offset
    // 44 and a head of 4096 bytes, 4052 are kept, or fewer if the data ends sooner.
    file->position = head.size();
    // Samples that came with the header's last piece.
    if (head.size() > format.dataOffset)
        file->pending.assign(head.begin() + std::ptrdiff_t(format.dataOffset),
                             head.begin() + std::ptrdiff_t(std::min(head.size(), file->dataEnd)));
    // A set m_File makes IsUserStream true, which is how ServiceStreams finds the sound.
    created->m_File = file;
    OpenOutputSoon();
    m_Sounds.push_back(created);
    *sound = created;
    return kAudioOK;
}

// Defined here because the header only declares FileStream. True means that the last whole block
// has been handed out for queueing; queued buffers may still be playing.
bool AudioSound::HasStreamEnded() const
{
    return m_File != nullptr && m_File->ended;
}

// Makes at most one read, converts the whole blocks at hand into out and returns the bytes
// written. A result of 0 means either that nothing has arrived yet or that the stream is over; the
// caller tells them apart by the ended flag.
size_t AudioSystem::FillFileStream(AudioSound& sound, std::vector<uint8_t>& out)
{
    AudioSound::FileStream& file = *sound.m_File;
    const size_t block = size_t(file.format.blockAlign);
    const size_t frameBytes = size_t(file.format.channels) * 2;
    const size_t frames = out.size() / frameBytes;
    // Bytes wanted in the file's own format. For stereo, a 16384-byte buffer holds 4096 frames;
    // with a blockAlign of 2 that takes 8192 bytes from the file.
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
    // Only whole blocks are converted. With a blockAlign of 4 and 4098 bytes pending, up to 1024
    // frames go out and the 2 odd bytes wait for the next read to complete them.
    const size_t ready = std::min(frames, file.pending.size() / block);
    ConvertWavFrames(file.pending.data(), ready, file.format, reinterpret_cast<int16_t*>(out.data()));
    file.pending.erase(file.pending.begin(), file.pending.begin() + std::ptrdiff_t(ready * block));
    if (ready > 0)
        file.fresh = false;
    // Once no more data will be read, a remainder smaller than a block can never become a frame,
    // so it does not keep the stream alive.
    if (file.position >= file.dataEnd && file.pending.size() < block)
        file.ended = true;
    return ready * frameBytes;
}

// Does nothing for sounds without a file, so ReleaseSound and Close can call it for any sound.
void AudioSystem::CloseFileStream(AudioSound& sound)
{
    if (sound.m_File == nullptr)
        return;
    sound.m_File->info.close(sound.m_File->handle, sound.m_File->userData);
    delete sound.m_File;
    sound.m_File = nullptr;
}

// The first call for a slot makes its buffers and fills them all; later calls take back only those
// the source has finished and refill them.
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
            // The empty list makes the next call try again to generate the buffers.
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
        // OpenAL writes the names of the released buffers into refill. A buffer has to leave the
        // queue before it can be given new data.
        if (!refill.empty())
            alSourceUnqueueBuffers(slot.source, ALsizei(refill.size()), refill.data());
    }
    std::vector<uint8_t> bytes(sound->m_DecodeBufferSize);
    const ALenum format = sound->m_Channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    bool queued = false;
    for (ALuint buffer : refill)
    {
        // Cleared for each buffer, so that the silence queued for late samples does not repeat the
        // previous buffer's sound.
        std::fill(bytes.begin(), bytes.end(), 0);
        size_t length = bytes.size();
        if (sound->m_File != nullptr)
        {
            // The remaining buffers stay out of the queue, so the source runs dry and stops after
            // the last samples. They are still listed in streamBuffers for later deletion.
            if (sound->m_File->ended)
                break;
            // The length can be less than the buffer, and only that much is queued. When nothing
            // has arrived, a stereo stream queues at most 256 * 2 * 2 = 1024 bytes of silence,
            // which keeps the source running while leaving little delay before the next try.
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
        // Starts as playing, so that a failed query does not restart the source.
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

// The slots go first, since OpenAL refuses to delete a buffer still attached to a source, and no
// slot may go on reading a stream whose file is closed.
void AudioSystem::ReleaseSound(AudioSound* sound)
{
    std::lock_guard<std::recursive_mutex> lock(m_DSPLock);
    for (Slot& slot : m_Slots)
        if (slot.inUse && slot.sound == sound)
            FreeSlot(slot);
    CloseFileStream(*sound);
    // The buffer is 0 for streams and for sounds still waiting for the output.
    if (sound->m_Buffer != 0)
        alDeleteBuffers(1, &sound->m_Buffer);
    // Taken off the list before the delete, so that SetUpOutput and Close never meet a dead
    // pointer.
    m_Sounds.erase(std::remove(m_Sounds.begin(), m_Sounds.end(), sound), m_Sounds.end());
    delete sound;
}

// Either pointer may be null. For a file stream the bits are those of the file, although its
// buffers hold 16-bit samples.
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

// In milliseconds, 44100 frames at 22050 Hz give 2000. The calculation is done in double and the
// fraction is dropped.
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

// Changes only the loop and 2D/3D choices that the mode names; other bits are ignored and an
// unnamed choice stays as it was. Each pair is kept exclusive, and if both flags of a pair are
// given the later test wins: loop off, or 3D.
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
    // This deletes the object, so no member may be touched afterwards and the caller's pointer is
    // dead.
    m_System->ReleaseSound(this);
    return kAudioOK;
}

} // namespace Mirel
