/*
 * Plays a short generated clip through MovieDecoder and checks its pictures, sound, end and error
 * texts, then checks where MovieRectInView places a movie for each scaling mode. A decoder is
 * opened from a file or from memory and then driven by calls to Advance with rising times, whose
 * status says whether the picture changed, the movie ended or decoding failed. Pictures are read
 * in place from the decoder, while sound gathers during Advance until it is taken. The fixture
 * makes a new clip for each decoder test.
 */
#include "Classes/Movie/MovieDecoder.h"
#include "Classes/MoviePlayerContext.h"
#include "support/ScratchFolder.h"
#include "support/TestMovie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

using namespace Mirel;

namespace
{

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened gives an
// empty vector, not an error.
std::vector<uint8_t> ReadMovieBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The picture's colour at (x, y), row 0 at the top.
std::vector<int> PixelAt(const MovieDecoder& decoder, int x, int y)
{
    // Rows are packed with four bytes to a pixel, so (32, 8) in a picture 64 wide starts at (8 *
    // 64 + 32) * 4 = 2176. Nothing checks the range: a picture must be there and the point must
    // lie inside it.
    const uint8_t* p = decoder.GetPicture().data() + (size_t(y) * size_t(decoder.GetPictureWidth()) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

// The margin of 12 allows for the small colour shifts of lossy video coding.
void ExpectColour(const std::vector<int>& got, int r, int g, int b)
{
    EXPECT_NEAR(got[0], r, 12);
    EXPECT_NEAR(got[1], g, 12);
    EXPECT_NEAR(got[2], b, 12);
}

class MovieDecoderTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a clip.
    void SetUp() override { ASSERT_TRUE(MirelTest::MakeTestMovie(m_Movie)); }

    // Must stay declared before m_Movie, whose initialiser calls it: members are initialised in
    // order of declaration.
    ScratchFolder m_Folder;
    std::string m_Movie = m_Folder.File("clip.mp4");
};

} // namespace

// The pictures come at their times, top row first, scaled to the size
// asked for; the sound comes with them; the end is a picture's time after
// the last.
TEST_F(MovieDecoderTest, PicturesAndSoundComeAtTheirTimesUntilTheEnd)
{
    MovieDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.OpenFile(m_Movie, error)) << error;
    EXPECT_EQ(decoder.GetWidth(), 64);
    EXPECT_EQ(decoder.GetHeight(), 48);
    EXPECT_TRUE(decoder.HasAudio());
    // Stretches the 48 rows to 64, so rows 8 and 56 sit well inside the upper and lower halves.
    decoder.SetPictureSize(64, 64);

    ASSERT_EQ(decoder.Advance(0.0, error), MovieDecoder::kNewPicture) << error;
    ASSERT_EQ(decoder.GetPicture().size(), 64u * 64u * 4u);
    ExpectColour(PixelAt(decoder, 32, 8), 255, 0, 0);
    ExpectColour(PixelAt(decoder, 32, 56), 0, 0, 255);
    // Pictures are 0.1 seconds apart, so at 0.05 the first is still showing.
    EXPECT_EQ(decoder.Advance(0.05, error), MovieDecoder::kSamePicture);
    EXPECT_EQ(decoder.Advance(0.1, error), MovieDecoder::kNewPicture);
    // One call may pass over several pictures: from 0.1 it goes straight to the one due at 0.6.
    ASSERT_EQ(decoder.Advance(0.65, error), MovieDecoder::kNewPicture);
    ExpectColour(PixelAt(decoder, 32, 8), 255, 255, 255);
    ExpectColour(PixelAt(decoder, 32, 56), 255, 255, 255);
    // The last picture repeats the one before: the file may hold it as a
    // packet that shows nothing new, but the movie lasts its second.
    EXPECT_EQ(decoder.Advance(0.95, error), MovieDecoder::kNewPicture);
    EXPECT_EQ(decoder.Advance(0.99, error), MovieDecoder::kSamePicture);
    EXPECT_EQ(decoder.Advance(1.0, error), MovieDecoder::kEnded);

    std::vector<int16_t> sound;
    decoder.TakeAudio(sound);
    // Samples of two channels alternate, so a second holds twice the rate.
    const size_t second = size_t(MovieDecoder::kAudioRate) * 2;
    EXPECT_GE(sound.size(), second * 95 / 100);
    EXPECT_LE(sound.size(), second * 11 / 10);
    // A 440 Hz sine of half the full scale.
    double sum = 0.0;
    // Squares one channel over the second quarter of a second, away from the start of the sound. A
    // step of 2 over second / 4 values gives the second / 8 samples that the mean divides by. A
    // sine's root mean square is its peak over the root of 2, here about 11585.
    for (size_t i = second / 4; i < second / 2; i += 2)
        sum += double(sound[i]) * double(sound[i]);
    EXPECT_NEAR(std::sqrt(sum / double(second / 8)), 0.5 / std::sqrt(2.0) * 32767.0, 1500.0);
    // Emptied first, so that anything found afterwards can only come from the second call.
    sound.clear();
    decoder.TakeAudio(sound);
    EXPECT_TRUE(sound.empty()) << "taken once";
}

TEST_F(MovieDecoderTest, MemoryAndFileGiveTheSamePictures)
{
    // Declared before the decoders and so destroyed after them, which keeps the memory valid for
    // as long as fromMemory may read it.
    const std::vector<uint8_t> bytes = ReadMovieBytes(m_Movie);
    MovieDecoder fromFile, fromMemory;
    std::string error;
    ASSERT_TRUE(fromFile.OpenFile(m_Movie, error)) << error;
    ASSERT_TRUE(fromMemory.OpenMemory(bytes.data(), bytes.size(), error)) << error;
    // Adding 0.1 ten times gives slightly less than 1.0, so there is an eleventh pass just before
    // the end. Both decoders get the same value, so the rounding cannot set them apart.
    for (double t = 0.0; t < 1.0; t += 0.1)
    {
        ASSERT_EQ(fromFile.Advance(t, error), fromMemory.Advance(t, error));
        EXPECT_EQ(fromFile.GetPicture(), fromMemory.GetPicture());
    }
}

// Files that cannot be played say why, at opening or at decoding; none is
// read past its end and each call returns.
TEST_F(MovieDecoderTest, FilesThatCannotBePlayedSayWhy)
{
    ASSERT_TRUE(MirelTest::MakeTestMovie(m_Folder.File("sound.mp4"), "--no-video"));
    const std::vector<uint8_t> whole = ReadMovieBytes(m_Movie);
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() / 2);
    const std::vector<uint8_t> sound = ReadMovieBytes(m_Folder.File("sound.mp4"));
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    const struct
    {
        const char* name;
        const std::vector<uint8_t>* bytes;
        const char* reason;
    } cases[] = {
        {"cut in half (the index is at the end)", &cut, "not a movie file"},
        {"sound alone", &sound, "the file holds no video"},
        {"text", &text, "not a movie file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MovieDecoder decoder;
        std::string error;
        EXPECT_FALSE(decoder.OpenMemory(c.bytes->data(), c.bytes->size(), error));
        // Only the start of the message is compared, which leaves room for details after the
        // reason.
        EXPECT_EQ(error.substr(0, std::string(c.reason).size()), c.reason) << error;
        // A decoder that failed to open can still be asked to advance and answers with a failure.
        EXPECT_EQ(decoder.Advance(0.0, error), MovieDecoder::kFailed);
    }
    MovieDecoder missing;
    std::string error;
    EXPECT_FALSE(missing.OpenFile(m_Folder.File("missing.mp4"), error));
    EXPECT_EQ(error, "the file could not be opened");
}

// Bytes of the stream's middle overwritten: the pictures that can be
// decoded are shown and the movie still ends.
TEST_F(MovieDecoderTest, DamagedPicturesStillLetTheMovieEnd)
{
    std::vector<uint8_t> bytes = ReadMovieBytes(m_Movie);
    const std::string file(bytes.begin(), bytes.end());
    // If the tag is not found, the sum wraps round to a small number, but the check below stops
    // the test before it is used.
    const size_t middle = file.find("mdat") + 200;
    ASSERT_NE(file.find("mdat"), std::string::npos);
    // Changes every seventh byte over at most 3000, and the smaller bound keeps short files in
    // range. XOR with a value other than zero is sure to alter each byte it touches.
    for (size_t i = middle; i < std::min(bytes.size(), middle + 3000); i += 7)
        bytes[i] ^= 0x5A;
    MovieDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.OpenMemory(bytes.data(), bytes.size(), error)) << error;
    MovieDecoder::Status status = MovieDecoder::kSamePicture;
    // The limit of 200 steps, over six seconds of movie time for a clip of one second, makes a
    // decoder that never ends fail the test instead of hanging it.
    for (int frame = 0; frame < 200 && status != MovieDecoder::kEnded && status != MovieDecoder::kFailed; ++frame)
        status = decoder.Advance(frame / 30.0, error);
    EXPECT_TRUE(status == MovieDecoder::kEnded || status == MovieDecoder::kFailed) << "it ends, one way or the other";
}

struct MovieRectCase
{
    // A plain int, so that a row can also hold a mode that has no name.
    int mode;
    float movieWidth, movieHeight, viewWidth, viewHeight;
    Rectf expected;
};

TEST(MovieRectInViewTest, EachScalingModePlacesTheMovieCentred)
{
    // Fitting takes the smaller scale: min(320 / 64, 480 / 48) = 5 gives 320 x 240, with (480 -
    // 240) / 2 = 120 above. Aspect fill takes the larger, 10, giving 640 x 480 with x at (320 -
    // 640) / 2 = -160, outside the view. A movie with no width gives an empty rectangle, even in
    // the mode that stretches.
    const MovieRectCase cases[] = {
        {kMovieScalingNone, 64, 48, 320, 480, Rectf(128, 216, 64, 48)},
        {kMovieScalingAspectFit, 64, 48, 320, 480, Rectf(0, 120, 320, 240)},
        {kMovieScalingAspectFill, 64, 48, 320, 480, Rectf(-160, 0, 640, 480)},
        {kMovieScalingFill, 64, 48, 320, 480, Rectf(0, 0, 320, 480)},
        {kMovieScalingAspectFit, 100, 400, 320, 480, Rectf(100, 0, 120, 480)},
        {kMovieScalingAspectFit, 80, 60, 320, 240, Rectf(0, 0, 320, 240)},
        {7, 64, 48, 320, 480, Rectf(0, 120, 320, 240)}, // an unknown mode fits
        {kMovieScalingFill, 0, 48, 320, 480, Rectf(0, 0, 0, 0)},
    };
    for (const MovieRectCase& c : cases)
    {
        const Rectf got = MovieRectInView(c.mode, c.movieWidth, c.movieHeight, c.viewWidth, c.viewHeight);
        EXPECT_NEAR(got.x, c.expected.x, 1e-3) << c.mode;
        EXPECT_NEAR(got.y, c.expected.y, 1e-3) << c.mode;
        EXPECT_NEAR(got.width, c.expected.width, 1e-3) << c.mode;
        EXPECT_NEAR(got.height, c.expected.height, 1e-3) << c.mode;
    }
}
