// Reads the input as a movie file, as the full-screen movie player does, and
// plays it through on a clock of 30 frames a second: opening either
// succeeds with a picture size inside the limits or fails with a reason;
// every picture has the size asked for; the playback ends (or fails) within
// a bounded number of frames, and a failure always says why.
//
// Seeds: movies written by make-test-movie (tools/fuzz.sh).

#include "Classes/Movie/MovieDecoder.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace MovieContainerFuzzer
{

namespace
{

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

int TestOneInput(const uint8_t* data, size_t size)
{
    using namespace Mirel;
    MovieDecoder decoder;
    std::string error;
    if (!decoder.OpenMemory(data, size, error))
    {
        if (error.empty())
            Fail("a movie refused without a reason");
        return 0;
    }
    if (decoder.GetWidth() <= 0 || decoder.GetHeight() <= 0 || decoder.GetWidth() > MovieDecoder::kMaxSide ||
        decoder.GetHeight() > MovieDecoder::kMaxSide)
        Fail("a movie opened with a picture size outside the limits");
    decoder.SetPictureSize(32, 32);
    // Every picture is held at most 5 s, so a movie of the input's few
    // packets ends well within this many frames.
    const int maxFrames = 30 * 60;
    std::vector<int16_t> sound;
    for (int frame = 0; frame < maxFrames; ++frame)
    {
        error.clear();
        const MovieDecoder::Status status = decoder.Advance(frame / 30.0, error);
        if (status == MovieDecoder::kFailed)
        {
            if (error.empty())
                Fail("a failed decoding without a reason");
            return 0;
        }
        if (status == MovieDecoder::kNewPicture && decoder.GetPicture().size() != 32u * 32u * 4u)
            Fail("a picture of another size than asked for");
        decoder.TakeAudio(sound);
        if (sound.size() % 2 != 0)
            Fail("sound that is not whole stereo frames");
        sound.clear();
        if (status == MovieDecoder::kEnded)
            return 0;
    }
    Fail("a movie that never ends");
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_MovieContainer", &TestOneInput);

} // namespace MovieContainerFuzzer
