/*
 * Checks how WAV data is streamed from a source that may not have delivered all its bytes yet. The
 * header reader is tried at each possible length, and then whole streams are created and played
 * through callbacks onto an in-memory file. A test moves that file's arrived count forward between
 * renders to imitate a download, and compares its open and close counts to show that no handle is
 * left open.
 */
#include "AudioKitTestSupport.h"
#include "Platform/audio/WavReader.h"
#include "tests/support/WavFixtures.h"

#include <algorithm>
#include <cstring>

namespace Mirel
{

namespace
{

const int kStreamRate = 44100;

TEST(WavStreamHeaderTest, WaitsForTheHeaderAndRefusesACutFile)
{
    const std::vector<uint8_t> wav = MakeSineWav(1000, 8000, 40, 0.5, 1, 16);
    const size_t dataOffset = 44; // RIFF header, "fmt " chunk, "data" chunk header
    // The file is 44 + 40 * 2 = 124 bytes, and the loop includes 124 so that the complete file is
    // tried as well. The third argument is the size of the whole file: it tells a header still on
    // its way (kAudioErrNotReady) from one that can never be completed (kAudioErrFormat).
    for (size_t length = 0; length <= wav.size(); ++length)
    {
        WavStreamFormat format;
        // The first bytes of the whole file: not ready until the samples start.
        EXPECT_EQ(length < dataOffset ? kAudioErrNotReady : kAudioOK,
                  ReadWavStreamHeader(wav.data(), length, wav.size(), format))
            << length;
        // A file that ends there: cut, whatever its length.
        if (length < wav.size())
        {
            EXPECT_EQ(kAudioErrFormat, ReadWavStreamHeader(wav.data(), length, length, format)) << length;
        }
    }
    WavStreamFormat format;
    // With SIZE_MAX as the file's size the declared 80 data bytes always fit, so the header's 44
    // bytes are enough for success.
    ASSERT_EQ(kAudioOK, ReadWavStreamHeader(wav.data(), dataOffset, SIZE_MAX, format));
    EXPECT_EQ(8000, format.frequency);
    EXPECT_EQ(1, format.channels);
    EXPECT_EQ(16, format.bitsPerSample);
    EXPECT_EQ(dataOffset, format.dataOffset);
    EXPECT_EQ(80u, format.dataSize);
    std::vector<uint8_t> text(wav);
    // Four bytes are far too few for a header, yet the wrong tag already rules the file out, so
    // waiting for more would be pointless.
    std::memcpy(text.data(), "RIFX", 4);
    EXPECT_EQ(kAudioErrFormat, ReadWavStreamHeader(text.data(), 4, SIZE_MAX, format)) << "judged at once";
}

// A file in memory of which only the first `arrived` bytes can be read yet.
struct MemoryFile
{
    std::vector<uint8_t> bytes;
    size_t arrived = 0;
    bool seekable = true;
    int opens = 0;
    int closes = 0;
    size_t position = 0;

    // The name argument is the MemoryFile itself, not a path. It is used in place and never
    // copied, so it must outlive the sound and a later change to arrived is seen by an open
    // stream. The size reported is that of the full file, not of the part that has arrived.
    static AudioResult Open(const void* name, uint32_t* fileSize, void** handle, void** userData)
    {
        MemoryFile* file = const_cast<MemoryFile*>(static_cast<const MemoryFile*>(name));
        ++file->opens;
        file->position = 0;
        *fileSize = uint32_t(file->bytes.size());
        *handle = file;
        *userData = nullptr;
        return kAudioOK;
    }
    static AudioResult Close(void* handle, void*)
    {
        ++static_cast<MemoryFile*>(handle)->closes;
        return kAudioOK;
    }
    // Copies what has arrived past the position. With 44 bytes arrived and the position at 40, a
    // request for 10 gives 4 and kAudioErrFileEOF; at position 44 it gives 0 with the same result.
    // kAudioErrNotReady comes back only when a seek has put the position beyond the arrived bytes,
    // and then read is left unset.
    static AudioResult Read(void* handle, void* buffer, uint32_t bytes, uint32_t* read, void*)
    {
        MemoryFile* file = static_cast<MemoryFile*>(handle);
        if (file->arrived < file->position)
            return kAudioErrNotReady;
        const size_t n = std::min<size_t>(bytes, file->arrived - file->position);
        std::memcpy(buffer, file->bytes.data() + file->position, n);
        file->position += n;
        *read = uint32_t(n);
        return n < bytes ? kAudioErrFileEOF : kAudioOK;
    }
    // The limit is the full size, not arrived, so a seek may land on bytes that cannot be read
    // yet.
    static AudioResult Seek(void* handle, uint32_t position, void*)
    {
        MemoryFile* file = static_cast<MemoryFile*>(handle);
        if (!file->seekable || position > file->bytes.size())
            return kAudioErrFileCouldNotSeek;
        file->position = position;
        return kAudioOK;
    }
};

class AudioFileStreamTest : public LoopbackAudioTest
{
protected:
    AudioResult Create(MemoryFile& file, AudioSound** sound)
    {
        AudioFileStreamInfo info;
        info.open = &MemoryFile::Open;
        info.close = &MemoryFile::Close;
        info.read = &MemoryFile::Read;
        info.seek = &MemoryFile::Seek;
        return system->CreateFileStreamSound(&file, info, kAudioMode2D | kAudioModeCreateStream, sound);
    }
};

TEST_F(AudioFileStreamTest, PlaysTheSamplesAsTheyArriveAndEnds)
{
    MemoryFile file;
    file.bytes = MakeSineWav(1000, kStreamRate, kStreamRate / 2, 0.5);
    AudioSound* sound = nullptr;
    file.arrived = 20;
    EXPECT_EQ(kAudioErrNotReady, Create(file, &sound)) << "the header has not arrived";
    EXPECT_EQ(nullptr, sound);
    // The refused attempt must have closed whatever it opened; a caller that retries until the
    // header arrives would otherwise gather open handles.
    EXPECT_EQ(file.opens, file.closes);

    // 44 bytes hold the header and no sample, which is enough to create the sound and to know its
    // format and length.
    file.arrived = 44;
    ASSERT_EQ(kAudioOK, Create(file, &sound));
    int channels = 0, bits = 0;
    sound->GetFormat(&channels, &bits);
    EXPECT_EQ(1, channels);
    EXPECT_EQ(16, bits);
    uint32_t frames = 0;
    sound->GetLength(&frames, kAudioTimeUnitPCM);
    EXPECT_EQ(uint32_t(kStreamRate / 2), frames);

    AudioChannel channel;
    ASSERT_EQ(kAudioOK, system->PlaySound(sound, false, &channel));
    EXPECT_LT(RMS(Render(4096), 0), 1e-4) << "nothing has arrived: silence";
    file.arrived = file.bytes.size();
    Render(kStreamRate / 10);
    EXPECT_GT(RMS(Render(4096), 0), 0.1) << "the tone once its samples are there";
    // One second is longer than the half-second clip, so the stream must have run out whenever its
    // first sample was played.
    Render(kStreamRate);
    bool playing = true;
    EXPECT_NE(kAudioOK, channel.IsPlaying(&playing)) << "the stream ended with its samples";

    // Played again: back to the first sample.
    ASSERT_EQ(kAudioOK, system->PlaySound(sound, false, &channel));
    EXPECT_GT(RMS(Render(4096), 0), 0.1);
    sound->Release();
    EXPECT_EQ(file.opens, file.closes);
}

TEST_F(AudioFileStreamTest, DamagedOrUnseekableFilesAreRefused)
{
    AudioSound* sound = nullptr;
    MemoryFile cut;
    cut.bytes = MakeSineWav(1000, kStreamRate, 1000, 0.5);
    cut.bytes.resize(30);
    // The file's reported size is 30 too, so the rest can never arrive and the answer is a format
    // error rather than kAudioErrNotReady.
    cut.arrived = 30;
    EXPECT_EQ(kAudioErrFormat, Create(cut, &sound)) << "a file that ends inside its header";
    MemoryFile text;
    text.bytes.assign(100, 'x');
    text.arrived = 100;
    EXPECT_EQ(kAudioErrFormat, Create(text, &sound));
    EXPECT_EQ(cut.opens, cut.closes);
    EXPECT_EQ(text.opens, text.closes);

    MemoryFile once;
    once.bytes = MakeSineWav(1000, kStreamRate, 1000, 0.5);
    once.arrived = once.bytes.size();
    once.seekable = false;
    ASSERT_EQ(kAudioOK, Create(once, &sound));
    AudioChannel channel;
    ASSERT_EQ(kAudioOK, system->PlaySound(sound, false, &channel));
    // Runs past the clip's 1000 frames. Creating and playing once must work on a source that
    // refuses every seek; the replay has to go back, and PlaySound passes on the callback's own
    // error.
    Render(2048);
    EXPECT_EQ(kAudioErrFileCouldNotSeek, system->PlaySound(sound, false, &channel)) << "a second play must seek";
    sound->Release();
    EXPECT_EQ(once.opens, once.closes);
}

} // namespace

} // namespace Mirel
