// Reads the input as a WAVE file. A file that reads must describe exactly
// the samples given back, and those must lie inside the input. The header
// reader of streams reads the same input as a whole file and as the first
// bytes of a longer one: what it finds must lie inside the file.
//
// With MIREL_FUZZ_WRITE_SEEDS=folder the target first writes a few WAVE
// files of each supported layout into that folder (tools/fuzz.sh seeds with
// them), and the first of them cut at every length: a download that stops
// anywhere must give an error, never a crash.

#include "FuzzSupport.h"
#include "Platform/audio/WavReader.h"
#include "tests/support/WavFixtures.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace WavReaderFuzzer
{

namespace
{

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void WriteSeed(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes)
{
    if (FILE* file = std::fopen((folder + "/" + name).c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

} // namespace

int Initialize(int*, char***)
{
    using namespace Mirel;
    if (const char* folder = std::getenv("MIREL_FUZZ_WRITE_SEEDS"))
    {
        const std::vector<uint8_t> mono = MakeSineWav(1000, 8000, 40, 0.5, 1, 16);
        WriteSeed(folder, "mono16.wav", mono);
        for (size_t length = 0; length < mono.size(); ++length)
            WriteSeed(folder, ("mono16-cut" + std::to_string(length) + ".wav").c_str(),
                      std::vector<uint8_t>(mono.begin(), mono.begin() + std::ptrdiff_t(length)));
        WriteSeed(folder, "stereo8.wav", MakeSineWav(440, 11025, 30, 0.5, 2, 8));
        WriteSeed(folder, "constant.wav", MakeSineWav(0, 22050, 10, 0.25, 1, 16));
    }
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    WavStreamFormat format;
    AudioResult header = ReadWavStreamHeader(data, size, size, format);
    if (header != kAudioOK && header != kAudioErrFormat)
        Fail("the whole file given, a stream header is either read or refused");
    if (header == kAudioOK && (format.blockAlign <= 0 || format.dataOffset + format.dataSize > size ||
                               format.dataSize < size_t(format.blockAlign)))
        Fail("a stream header whose samples leave the file");
    header = ReadWavStreamHeader(data, size, SIZE_MAX, format);
    if (header != kAudioOK && header != kAudioErrFormat && header != kAudioErrNotReady)
        Fail("a stream header answer that is none of ready, not ready or format");
    if (header == kAudioOK && format.dataOffset > size)
        Fail("a stream header found beyond the bytes given");
    WavData wav;
    const AudioResult result = ReadWav(data, size, wav);
    if (result != kAudioOK)
    {
        if (result != kAudioErrFormat)
            Fail("a failed read that is not a format failure");
        if (!wav.samples.empty() || wav.frames != 0)
            Fail("a failed read left samples behind");
        return 0;
    }
    if (wav.channels < 1 || wav.channels > 2 || wav.frequency <= 0 || wav.frames == 0)
        Fail("a read file with an impossible format");
    if (wav.samples.size() != wav.frames * size_t(wav.channels))
        Fail("the samples do not match the frame count");
    if (wav.frames * size_t(wav.channels) * size_t(wav.bitsPerSample / 8) > size)
        Fail("more sample bytes than the input holds");
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_WavReader", &TestOneInput, &Initialize);

} // namespace WavReaderFuzzer
