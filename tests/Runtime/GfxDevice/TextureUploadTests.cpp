// Texture upload on the OpenGL ES device: every upload path draws a textured
// quad whose read-back pixels are the texels; the levels that go up, their
// GL numbers and sizes; the refusals and their messages.

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureUploadConversions.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TexturedQuad.h"

#include <cstring>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// Shared by the upload tests: InstallTextureConversions puts the converters in place before a test
// body runs, DrawTexture paints a texture over the framebuffer, and ExpectQuadrants compares the
// four quarters of the picture with a 2 x 2 texture.
class TextureUploadTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        // Needed by the formats that go up through a converter, such as ARGB32; the sub-rectangle
        // test depends on it too.
        InstallTextureConversions();
    }

    void DrawTexture(int textureID, bool mipMaps = false, int filter = kTexFilterNearest)
    {
        DrawTexturedQuad(Device(), textureID, mipMaps, filter);
    }

    // The pixel at the centre of texel (x, y) of a 2 x 2 texture drawn
    // over the framebuffer.
    ColorRGBA32 Quadrant(int x, int y) const
    {
        // Samples the middle of a quarter, far from texel borders. With a 64 x 32 framebuffer,
        // texel (1, 0) is read at pixel (48, 8) and texel (0, 1) at (16, 24).
        return Target().Pixel(kWidth / 4 + x * kWidth / 2, kHeight / 4 + y * kHeight / 2);
    }

    void ExpectQuadrants(const ColorRGBA32 (&expected)[4], int tolerance, const std::string& what) const
    {
        // Index i runs along the row first, the same order as kQuadrantColors: i = 2 is texel (0,
        // 1), the blue one.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(ColorNear(Quadrant(i % 2, i / 2), expected[i], tolerance)) << what << ", texel " << i;
    }
};

// Four texels: (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white at a
// third alpha (0x55: representable in every format with alpha).
const ColorRGBA32 kQuadrantColors[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                        ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 255, 255, 0x55)};

// Encodes the four colours as tightly packed texels, row by row, in the memory layout of the
// format. A format missing from the switch yields an empty vector, so a new case in the upload
// test needs a branch here first.
std::vector<uint8_t> QuadrantTexels(int format)
{
    std::vector<uint8_t> bytes;
    for (const ColorRGBA32& c : kQuadrantColors)
    {
        switch (format)
        {
        case kTexFormatRGBA32:
            bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
            break;
        case kTexFormatARGB32:
            // Alpha comes first in memory, so red is FF FF 00 00 here and FF 00 00 FF in RGBA32.
            bytes.insert(bytes.end(), {c.a, c.r, c.g, c.b});
            break;
        case kTexFormatRGB24:
        case kTexFormatRGB24Alternate:
            bytes.insert(bytes.end(), {c.r, c.g, c.b});
            break;
        case kTexFormatAlpha8:
            bytes.push_back(c.a);
            break;
        case kTexFormatARGB4444:
        {
            // Keeps the top four bits of each channel, alpha in the highest nibble. The
            // translucent white gives 5, F, F, F, which is the word 0x5FFF; opaque red gives
            // 0xFF00.
            const uint16_t v = uint16_t(((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4));
            // The low byte is stored first, so 0x5FFF becomes FF 5F.
            bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)});
            break;
        }
        case kTexFormatRGB565:
        {
            // Five bits of red, six of green, five of blue: red is 0xF800, green 0x07E0, blue
            // 0x001F. Alpha is dropped, so the fourth texel is plain white, 0xFFFF.
            const uint16_t v = uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
            bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)});
            break;
        }
        }
    }
    return bytes;
}

TEST_F(TextureUploadTest, EveryUncompressedPathDrawsItsTexels)
{
    // hasAlpha and hasColor say which parts of a texel the format stores; the expected pixel is
    // built from them. path names the case in failure messages.
    struct Case
    {
        int format;
        bool hasAlpha;
        bool hasColor;
        const char* path;
    };
    const Case cases[] = {
        {kTexFormatRGBA32, true, true, "RGBA32 as itself"},
        {kTexFormatARGB32, true, true, "ARGB32 through the converter to RGBA32"},
        {kTexFormatRGB24, false, true, "RGB24 as itself"},
        {kTexFormatRGB24Alternate, false, true, "the second three-byte format through the converter"},
        {kTexFormatARGB4444, true, true, "ARGB4444 reordered to GL's RGBA4444"},
        {kTexFormatRGB565, false, true, "RGB565 as itself"},
        {kTexFormatAlpha8, true, false, "Alpha8 as GL_ALPHA"},
    };
    int textureID = 1;
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> texels = QuadrantTexels(c.format);
        // The upload gets a bare pointer with no length, so a size mismatch must stop the test
        // before memory past the vector is read. It also fixes the packing: RGB24 takes 12 bytes,
        // two rows of 6 without padding.
        ASSERT_EQ(int(texels.size()), CalculateImageSize(2, 2, c.format)) << c.path;
        Device().UploadTexture2D(textureID, 2, texels.data(), 2, 2, c.format, 1, true, 0, 0);
        DrawTexture(textureID);
        ColorRGBA32 expected[4];
        for (int i = 0; i < 4; ++i)
        {
            const ColorRGBA32& t = kQuadrantColors[i];
            // Without colour the vertex colour (white) shows; without alpha
            // the texel is opaque.
            expected[i] =
                c.hasColor ? ColorRGBA32(t.r, t.g, t.b, c.hasAlpha ? t.a : 255) : ColorRGBA32(255, 255, 255, t.a);
        }
        // Exact equality is possible because the colour channels are 0 or 255, and 0x55 survives
        // four bits: 5 of 15 is the same fraction as 85 of 255.
        ExpectQuadrants(expected, 0, c.path);
        // A fresh ID per format keeps the texels of an earlier case from standing in for an upload
        // that did nothing.
        ++textureID;
    }
}

TEST_F(TextureUploadTest, AnOpaqueRedARGB4444PixelGoesUpAsRGBA4444)
{
    // With true the calls are recorded and still reach GL, which the read-back at the end of the
    // test relies on.
    GLESCallRecorder recorder(true);
    const uint8_t red[2] = {0x00, 0xFF}; // 0xFF00: alpha F, red F
    Device().UploadTexture2D(1, 2, red, 1, 1, kTexFormatARGB4444, 1, true, 0, 0);
    // Without this count the loop below could find no matching call and the test would pass
    // without checking anything.
    ASSERT_EQ(recorder.Count("glTexImage2D"), 1);
    // Arguments 6 and 7 of glTexImage2D are the pixel format and type. The reordering moves alpha
    // from the top nibble to the bottom one: 0xFF00 becomes 0xF00F, read by GL as R = F, G = 0, B
    // = 0, A = F.
    for (const GLESRecordedCall& call : recorder.Calls())
        if (call.name == "glTexImage2D")
        {
            // GL reads the word from the buffer the device made: 0xF00F.
            EXPECT_EQ(call.args[6], double(GL_RGBA));
            EXPECT_EQ(call.args[7], double(GL_UNSIGNED_SHORT_4_4_4_4));
        }
    DrawTexture(1);
    // The texture is a single texel, so it covers the whole quad and the choice of pixel does not
    // matter.
    EXPECT_TRUE(ColorNear(Target().Pixel(1, 1), ColorRGBA32(255, 0, 0, 255), 0));
}

// The GL level, width and height of every glTexImage2D or
// glCompressedTexImage2D recorded.
struct SentLevel
{
    int level, width, height;
    bool operator==(const SentLevel& o) const { return level == o.level && width == o.width && height == o.height; }
};
// Lists the levels in the order they were sent. One set of indices serves both calls, because
// level, width and height are arguments 1, 3 and 4 in glTexImage2D and in glCompressedTexImage2D
// alike.
std::vector<SentLevel> SentLevels(const GLESCallRecorder& recorder)
{
    std::vector<SentLevel> levels;
    for (const GLESRecordedCall& call : recorder.Calls())
        if (call.name == "glTexImage2D" || call.name == "glCompressedTexImage2D")
            levels.push_back({int(call.args[1]), int(call.args[3]), int(call.args[4])});
    return levels;
}

// Makes a failed comparison readable: a 64 x 64 base level prints as "(0: 64x64) ".
std::string Describe(const std::vector<SentLevel>& levels)
{
    std::string text;
    for (const SentLevel& l : levels)
        text += "(" + std::to_string(l.level) + ": " + std::to_string(l.width) + "x" + std::to_string(l.height) + ") ";
    return text;
}

TEST_F(TextureUploadTest, BaseLevelAndSizeLimitDecideWhichLevelsGoUp)
{
    struct Case
    {
        int size, mipCount, baseLevel, maxTextureSize;
        std::vector<SentLevel> expected;
        const char* rule;
    };
    // The number of skipped levels is the larger of the base level and what the size limit
    // demands, held to mipCount - 1. For size 64, base level 3 and limit 32, the limit asks for
    // one skip and the base level for three, so 64 >> 3 = 8 is the first size sent. The levels
    // sent are renumbered from 0.
    const Case cases[] = {
        {256,
         9,
         2,
         16384,
         {{0, 64, 64}, {1, 32, 32}, {2, 16, 16}, {3, 8, 8}, {4, 4, 4}, {5, 2, 2}, {6, 1, 1}},
         "base level 2 of 9: the 64 x 64 level is GL level 0"},
        {256, 1, 5, 16384, {{0, 256, 256}}, "one level: the skip is held to 0"},
        {64,
         7,
         0,
         32,
         {{0, 32, 32}, {1, 16, 16}, {2, 8, 8}, {3, 4, 4}, {4, 2, 2}, {5, 1, 1}},
         "a level above the maximum size is skipped like a base level: the texture stays complete"},
        {64, 7, 3, 32, {{0, 8, 8}, {1, 4, 4}, {2, 2, 2}, {3, 1, 1}}, "a larger base level wins over the size limit"},
        {64, 1, 0, 32, {}, "a single level above the maximum size goes up not at all"},
    };
    for (const Case& c : cases)
    {
        // The limit is read from the shared caps, so it has to be set before the upload of the
        // same case.
        GetGraphicsCaps().maxTextureSize = c.maxTextureSize;
        // The buffer holds the full chain from the largest level, including levels that will be
        // skipped, because the device is given the start of the chain and finds the first level to
        // send by itself.
        std::vector<uint8_t> chain(size_t(CalculateMipMapsSize(c.size, c.size, kTexFormatRGBA32, c.mipCount)), 0x80);
        // With false nothing reaches the driver, so limits such as 16384 can be tried whatever the
        // real hardware allows.
        GLESCallRecorder recorder(false);
        Device().UploadTexture2D(7, 2, chain.data(), c.size, c.size, kTexFormatRGBA32, c.mipCount, true, c.baseLevel,
                                 0);
        std::vector<SentLevel> sent = SentLevels(recorder);
        // Vector equality also checks order and count, so an extra, missing or misnumbered level
        // fails the case.
        EXPECT_TRUE(sent == c.expected) << c.rule << ": sent " << Describe(sent);
        // The alignment is set once per upload and not once per level, and also in the case where
        // no level goes up.
        EXPECT_EQ(recorder.Count("glPixelStorei", {GL_UNPACK_ALIGNMENT, 1}), 1) << c.rule;
    }
}

TEST_F(TextureUploadTest, ASkippedBaseLevelLeavesAMipMappedTextureComplete)
{
    if (!GetGraphicsCaps().hasMipMaxLevel)
        GTEST_SKIP() << "the driver has no maximum-level extension";
    // 4 x 4, 2 x 2, 1 x 1 levels in red, green, blue; skipping one level
    // leaves green as the largest. A maximum level past the levels sent
    // would leave the texture incomplete, and it would not draw at all.
    std::vector<uint8_t> chain;
    const uint8_t colors[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    // Appends 16 red, 4 green and 1 blue texel, 84 bytes in total, largest level first as the
    // device expects a chain.
    for (int level = 0, side = 4; level < 3; ++level, side /= 2)
        for (int i = 0; i < side * side; ++i)
            chain.insert(chain.end(), colors[level], colors[level] + 4);
    GLESCallRecorder recorder(true);
    // Base level 1 drops the red 4 x 4 level: green 2 x 2 becomes GL level 0 and blue 1 x 1
    // becomes level 1, which is why the maximum level expected below is 1 and not 2.
    Device().UploadTexture2D(3, 2, chain.data(), 4, 4, kTexFormatRGBA32, 3, true, 1, 0);
    EXPECT_EQ(recorder.Count("glTexParameteri", {GL_TEXTURE_2D, 0x813D, 1}), 1) << "the maximum level is the last sent";
    DrawTexture(3, true, kTexFilterTrilinear);
    // The quad is larger than the 2 x 2 level, so filtering stays on the largest level sent. Red
    // here would mean that the base level was not skipped, blue that a smaller level was sampled.
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 2, kHeight / 2), ColorRGBA32(0, 255, 0, 255), 1));
}

TEST_F(TextureUploadTest, BlockFormatsTheDriverRefusesAreDecodedWithoutAChannelSwap)
{
    // DXT5 blocks of one colour: endpoints red (0xF800) twice, alpha 255.
    uint8_t dxt5[16] = {255, 255, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    std::vector<uint8_t> blocks;
    // An 8 x 8 image is four blocks of 4 x 4 texels, 16 bytes each, so 64 bytes go up.
    for (int i = 0; i < 4; ++i)
        blocks.insert(blocks.end(), dxt5, dxt5 + 16);
    bool compressed = true, decompress = false;
    // Asks the device code itself which path it will take: compressed still true afterwards means
    // the blocks go to the driver undecoded, and there is no decoding to test.
    ChooseUploadFormat(kTexFormatDXT5, compressed, decompress);
    if (compressed)
        GTEST_SKIP() << "the driver takes DXT5 as it is";
    // Has to exist before the upload, since the warning is printed during it.
    ConsoleCapture console(ConsoleCapture::kOpen);
    Device().UploadTexture2D(2, 2, blocks.data(), 8, 8, kTexFormatDXT5, 1, true, 0, 0);
    EXPECT_NE(console.Text().find("WARNING: DXT texture format is not supported, decompressing texture\n"),
              std::string::npos);
    // The red endpoints make a channel swap visible as well: with red and blue exchanged the pixel
    // read below would be blue.
    EXPECT_EQ(console.Text().find("swapping DXT channels"), std::string::npos);
    DrawTexture(2);
    EXPECT_TRUE(ColorNear(Target().Pixel(5, 5), ColorRGBA32(255, 0, 0, 255), 0)) << "red stays red";
}

TEST_F(TextureUploadTest, BlockFormatsDrawTheDecodersPixels)
{
    // Whether the driver takes the format (its extension survived the
    // probe) or the device decodes it, the picture is the decoder's.
    const int formats[] = {kTexFormatDXT1, kTexFormatDXT5, kTexFormatPVRTC_RGBA4, kTexFormatPVRTC_RGB2,
                           kTexFormatETC_RGB4};
    constexpr int kSide = 16;
    for (int format : formats)
    {
        std::vector<uint8_t> blocks(size_t(CalculateImageSize(kSide, kSide, format)));
        // A fixed seed per format repeats the same blocks on every run, so a failure can be
        // reproduced. The top byte of the generator is used because the low bits of such a
        // sequence repeat after short periods.
        uint32_t seed = 7u + uint32_t(format);
        for (uint8_t& byte : blocks)
        {
            seed = seed * 1664525u + 1013904223u;
            byte = uint8_t(seed >> 24);
        }
        std::vector<uint8_t> decoded(kSide * kSide * 4);
        const bool dxt = format == kTexFormatDXT1 || format == kTexFormatDXT5;
        // The reference picture comes from calling the decoder directly on the blocks that are
        // uploaded next. If decoding failed, decoded would still hold zeros and the comparison
        // would mean nothing, hence the assertion.
        ASSERT_TRUE(
            dxt ? DecompressDXTImage(format, kSide, kSide, blocks.data(), kSide, kSide, decoded.data())
                : DecompressNativeTextureFormat(format, kSide, kSide, blocks.data(), kSide, kSide, decoded.data()))
            << format;
        Device().UploadTexture2D(4, 2, blocks.data(), kSide, kSide, format, 1, true, 0, 0);
        DrawTexture(4);
        // Mismatches are counted so that a wrong format gives one failure with a total instead of
        // up to 256 separate ones.
        int wrong = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                // 16 texels over 64 x 32 pixels: pixel (4x + 1, 2y + 1)
                // samples texel (x, y).
                const uint8_t* d = &decoded[size_t(y * kSide + x) * 4];
                const ColorRGBA32 pixel = Target().Pixel(x * kWidth / kSide + 1, y * kHeight / kSide + 1);
                wrong += ColorNear(pixel, ColorRGBA32(d[0], d[1], d[2], d[3]), 0) ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0) << "texels drawn other than decoded, format " << format;
    }
}

TEST_F(TextureUploadTest, TheProbeKeepsOnlyBlockFormatsTheDriverTakes)
{
    // Whatever the extension string says, a format left marked supported
    // must upload without a GL error.
    const int formats[] = {kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5, kTexFormatETC_RGB4};
    for (int format : formats)
    {
        // An unsupported format would take another path than the direct upload this test is about.
        if (!GetGraphicsCaps().supportsTextureFormat[format])
            continue;
        std::vector<uint8_t> blocks(size_t(CalculateImageSize(8, 8, format)), 0);
        // GL keeps an error until it is asked for, so older ones are drained first; otherwise the
        // check below could blame this upload for an earlier call.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        Device().UploadTexture2D(5, 2, blocks.data(), 8, 8, format, 1, true, 0, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "format " << format;
    }
}

TEST_F(TextureUploadTest, AFormatWithoutExtensionOrDecoderIsBlackAndSaysSoOnce)
{
    // ATC has no decoder here: the texture is defined (black) and the
    // warning comes once however often such textures go up.
    std::vector<uint8_t> blocks(size_t(CalculateImageSize(4, 4, kTexFormatATC_RGBA8)), 0xAB);
    LogCapture log;
    Device().UploadTexture2D(6, 2, blocks.data(), 4, 4, kTexFormatATC_RGBA8, 1, true, 0, 0);
    Device().UploadTexture2D(6, 2, blocks.data(), 4, 4, kTexFormatATC_RGBA8, 1, true, 0, 0);
    // Both uploads happen after the capture starts, so a count of 1 shows that the second one
    // stayed silent.
    EXPECT_EQ(log.CountContaining("Texture format 36 can neither be uploaded nor decoded"), 1);
    DrawTexture(6);
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth / 2, kHeight / 2), ColorRGBA32(0, 0, 0, 0), 0));
}

TEST_F(TextureUploadTest, RefusalsReportTheirMessages)
{
    LogCapture log;
    const uint8_t pixel[4] = {};
    // Records without passing anything to GL, so the last check can show that none of the three
    // refused calls sent a level.
    GLESCallRecorder recorder(false);
    Device().UploadTexture2D(1, 3, pixel, 1, 1, kTexFormatRGBA32, 1, true, 0, 0);
    Device().UploadTextureCube(1, pixel, 4, 1, kTexFormatRGBA32, 1, true);
    Device().UploadTexture3D(1, pixel, 1, 1, 1, kTexFormatRGBA32, 1);
    const std::vector<CapturedLogMessage> messages = log.Messages();
    // The messages are indexed below, so a missing one must end the test here. They are expected
    // in call order, one per refusal.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, "Incorrect texture dimension! (dimension = 3)");
    EXPECT_EQ(messages[0].file, "Runtime/GfxDevice/opengles/TexturesGLES");
    // File and line are compared as literals: they belong to what the device reports and do not
    // follow the position of its source code.
    EXPECT_EQ(messages[0].line, 182);
    EXPECT_EQ(messages[1].message, "Cube textures are not supported by OpenGLES!");
    EXPECT_EQ(messages[1].line, 1702);
    EXPECT_EQ(messages[2].message, "3D textures are not supported by OpenGLES!");
    EXPECT_EQ(messages[2].line, 1707);
    EXPECT_EQ(SentLevels(recorder).size(), 0u) << "nothing refused goes up";
}

TEST_F(TextureUploadTest, ASubRectangleReplacesItsTexels)
{
    const std::vector<uint8_t> texels = QuadrantTexels(kTexFormatRGBA32);
    Device().UploadTexture2D(1, 2, texels.data(), 2, 2, kTexFormatRGBA32, 1, true, 0, 0);
    // Opaque black as it goes up, and through the converter.
    const uint8_t black[4] = {0, 0, 0, 255};
    // Alpha first: if these bytes went up unconverted as RGBA they would show as red with alpha 0,
    // so the expected opaque black proves the conversion.
    const uint8_t argbBlack[4] = {255, 0, 0, 0};
    // The four numbers after the level are x, y, width and height: this call replaces texel (1,
    // 0), the green one, and the next replaces (0, 1), the blue one. Red and the translucent white
    // must survive.
    Device().UploadTextureSubData2D(1, black, 0, 1, 0, 1, 1, kTexFormatRGBA32);
    Device().UploadTextureSubData2D(1, argbBlack, 0, 0, 1, 1, 1, kTexFormatARGB32);
    DrawTexture(1);
    const ColorRGBA32 expected[4] = {kQuadrantColors[0], ColorRGBA32(0, 0, 0, 255), ColorRGBA32(0, 0, 0, 255),
                                     kQuadrantColors[3]};
    ExpectQuadrants(expected, 0, "after the sub-rectangles");
}

} // namespace
