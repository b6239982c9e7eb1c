// Pixel views and images: conversion between every pair of formats,
// resizing, clipping, padding, mip maps, block copies and pixel blocks.

#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

using namespace Mirel;

namespace
{

// Channel order here is red, green, blue, alpha, whatever order a format stores; Encode does the
// reordering.
typedef std::array<uint8_t, 4> RGBA;

bool HasColor(int format)
{
    return format != kTexFormatAlpha8;
}

// False for RGB24, its alternate and RGB565 in the conversion test, where the expected alpha must
// then be made up rather than carried over from the sample.
bool HasAlpha(int format)
{
    return format == kTexFormatAlpha8 || format == kTexFormatARGB4444 || format == kTexFormatRGBA32 ||
           format == kTexFormatARGB32;
}

// The bytes of one pixel, written out by hand from each format's layout.
// Channels are 0 or 255 and alpha a multiple of 17, exact in every format.
std::vector<uint8_t> Encode(int format, RGBA p)
{
    const int r = p[0], g = p[1], b = p[2], a = p[3];
    switch (format)
    {
    case kTexFormatAlpha8:
        return {uint8_t(a)};
    case kTexFormatARGB4444:
    {
        // One nibble per channel with alpha on top, stored low byte first. White with alpha 136
        // gives 8 for alpha and 15 for the rest, so the word is 0x8FFF and the bytes are FF 8F.
        const int word = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
        return {uint8_t(word), uint8_t(word >> 8)};
    }
    case kTexFormatRGB24:
    case kTexFormatRGB24Alternate:
        return {uint8_t(r), uint8_t(g), uint8_t(b)};
    case kTexFormatRGBA32:
        return {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
    case kTexFormatARGB32:
        return {uint8_t(a), uint8_t(r), uint8_t(g), uint8_t(b)};
    case kTexFormatRGB565:
    {
        // Five, six and five bits, again low byte first. Cyan (0, 255, 255) gives 0, 63 and 31, so
        // the word is 0x07FF and the bytes are FF 07.
        const int word = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        return {uint8_t(word), uint8_t(word >> 8)};
    }
    }
    // A format without a case yields no bytes. Anything added to the conversion test's list needs
    // a case first, or its source buffer stays empty while the view built on it still claims four
    // pixels.
    return {};
}

} // namespace

// Each source format is blitted into each destination format, itself included. Source and expected
// bytes both come from Encode, so the converter is checked against a separate statement of the
// layouts.
TEST(Image, ConvertsBetweenEveryPairOfFormats)
{
    const int formats[] = {kTexFormatAlpha8, kTexFormatARGB4444, kTexFormatRGB24,         kTexFormatRGBA32,
                           kTexFormatARGB32, kTexFormatRGB565,   kTexFormatRGB24Alternate};
    const RGBA samples[] = {{255, 0, 0, 255}, {0, 255, 255, 0}, {255, 255, 255, 136}, {0, 0, 0, 255}};
    for (int from : formats)
    {
        for (int to : formats)
        {
            std::vector<uint8_t> source;
            // The four samples are packed into one row without gaps, which is why the view below
            // takes exactly four pixels' worth of bytes as its row size.
            for (const RGBA& sample : samples)
                for (uint8_t byte : Encode(from, sample))
                    source.push_back(byte);
            Image destination(4, 1, to);
            destination.BlitImage(ImageReference(4, 1, 4 * GetBytesPerPixel(from), from, source.data()));
            for (int i = 0; i < 4; ++i)
            {
                // What the destination can show of the sample: an alpha-only
                // source is white, an opaque one fully opaque; an alpha-only
                // destination of an opaque source takes its grey.
                RGBA seen = samples[i];
                if (!HasColor(from))
                    seen[0] = seen[1] = seen[2] = 255;
                // The weights add up to 256, so white stays 255: (255 * 256 + 128) >> 8. Cyan
                // gives (255 * 179 + 128) >> 8 = 178. An alpha-only source skips this branch,
                // since it has alpha of its own.
                if (!HasAlpha(from))
                    seen[3] = HasColor(to) ? 255 : uint8_t((seen[0] * 77 + seen[1] * 150 + seen[2] * 29 + 128) >> 8);
                const std::vector<uint8_t> expected = Encode(to, seen);
                // Stepping by pixel size alone is enough because the image is one row high; a
                // taller one would need its row size as well.
                const std::vector<uint8_t> actual(destination.GetImageData() + i * GetBytesPerPixel(to),
                                                  destination.GetImageData() + (i + 1) * GetBytesPerPixel(to));
                EXPECT_EQ(actual, expected) << "format " << from << " to " << to << ", sample " << i;
            }
        }
    }
}

TEST(Image, ViewsOfRefusedSizesAndFormatsAreEmpty)
{
    uint8_t pixels[64] = {};
    EXPECT_EQ(ImageReference(0, 4, 0, kTexFormatRGBA32, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(4, -1, 16, kTexFormatRGBA32, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(2, 2, 4, kTexFormatSingle16, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(4, 4, 8, kTexFormatDXT1, pixels).GetImageData(), nullptr);
    // A float view is accepted, with 16 bytes for its one pixel, although blitting from it is
    // refused by the converter.
    EXPECT_EQ(ImageReference(1, 1, 16, kTexFormatRGBAFloat, pixels).GetImageData(), pixels);
    EXPECT_EQ(Image(0, 3, kTexFormatRGB24).GetImageData(), nullptr);

    // Blits involving an empty view do nothing.
    Image image(1, 1, kTexFormatRGBA32);
    // The 7s are a marker: a blit that wrote anything from the zeroed buffer would replace them.
    std::fill(image.GetImageData(), image.GetImageData() + 4, 7);
    image.BlitImage(ImageReference(4, 4, 8, kTexFormatDXT1, pixels));
    EXPECT_EQ(image.GetImageData()[0], 7);
}

TEST(Image, FloatImagesAreRefusedByTheConverter)
{
    LogCapture log;
    float floats[4] = {1, 1, 1, 1};
    // A float of 1 would convert to 255, so a byte still at 7 shows that the refused blit left the
    // destination alone.
    Image image(1, 1, kTexFormatRGBA32);
    std::fill(image.GetImageData(), image.GetImageData() + 4, 7);
    image.BlitImage(ImageReference(1, 1, 16, kTexFormatRGBAFloat, floats));
    EXPECT_EQ(image.GetImageData()[0], 7);
    EXPECT_EQ(log.Count("Float blitting is not supported in the standalone player"), 1);
}

TEST(Image, ReformatResizesBilinearlyAndKeepsOneSparePixel)
{
    Image image(2, 1, kTexFormatRGB24);
    const uint8_t pixels[] = {0, 0, 0, 255, 255, 255};
    std::copy(pixels, pixels + 6, image.GetImageData());
    // Pixel centres are mapped back to the source: destination x 0 to 3 falls at -0.25, 0.25, 0.75
    // and 1.25. The outer two are held to the edge pixels, and the inner two give 255 * 0.25 =
    // 63.75 and 255 * 0.75 = 191.25, rounded to 64 and 191.
    image.ReformatIfDifferent(4, 1, kTexFormatRGBA32, kImageBlitBilinear);
    ASSERT_EQ(image.GetFormat(), kTexFormatRGBA32);
    ASSERT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetRowBytes(), 16);
    const uint8_t red[4] = {image.GetImageData()[0], image.GetImageData()[4], image.GetImageData()[8],
                            image.GetImageData()[12]};
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[1], 64);
    EXPECT_EQ(red[2], 191);
    EXPECT_EQ(red[3], 255);
    EXPECT_EQ(image.GetImageData()[15], 255) << "opaque source";

    // Comparing addresses rather than contents is what tells a skipped reformat from one that
    // allocates and copies the same picture.
    uint8_t* before = image.GetImageData();
    image.ReformatIfDifferent(4, 1, kTexFormatRGBA32, kImageBlitBilinear);
    EXPECT_EQ(image.GetImageData(), before) << "the same description keeps the memory";
}

TEST(Image, ClipImage)
{
    uint8_t pixels[10 * 10 * 4];
    const ImageReference image(10, 10, 40, kTexFormatRGBA32, pixels);
    // From 8 only two of the ten columns and rows remain, so 5 x 5 becomes 2 x 2. The result
    // shares the parent's pixels and must keep its 40-byte rows, or the second row would be read
    // from the wrong place.
    const ImageReference corner = image.ClipImage(8, 8, 5, 5);
    EXPECT_EQ(corner.GetWidth(), 2);
    EXPECT_EQ(corner.GetHeight(), 2);
    EXPECT_EQ(corner.GetRowBytes(), 40);
    EXPECT_EQ(corner.GetImageData(), pixels + 8 * 40 + 8 * 4);

    // Each axis is clipped by itself: x 12 lies past the right edge and leaves width 0, while rows
    // 3 to 7 all fit and the height stays 5.
    const ImageReference outside = image.ClipImage(12, 3, 5, 5);
    EXPECT_EQ(outside.GetWidth(), 0);
    EXPECT_EQ(outside.GetHeight(), 5);

    const ImageReference empty = ImageReference().ClipImage(0, 0, 5, 5);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);
    EXPECT_EQ(empty.GetImageData(), nullptr);
}

TEST(Image, PadImageBorderRepeatsTheLastValidColumnAndRow)
{
    Image image(4, 4, kTexFormatAlpha8);
    // Valid pixels hold 10 * y + x, so a value names the place it came from. The fourth column and
    // row start as 99, which must be gone after padding.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.GetRowPtr(y)[x] = uint8_t(y < 3 && x < 3 ? 10 * y + x : 99);
    // The valid part is 3 x 3. Column 3 of row 1 must become 12, and the corner (3, 3) must become
    // 22, the last valid pixel on both axes.
    PadImageBorder(image, 3, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.GetRowPtr(y)[x], 10 * std::min(y, 2) + std::min(x, 2)) << x << "," << y;
}

TEST(Image, CreateMipMapsFillsEachLevelFromTheOneBefore)
{
    // 4 x 2 Alpha8 level 0, then 2 x 1 and 1 x 1.
    std::vector<uint8_t> chain(size_t(CalculateImageSizeWithMipMaps(4, 2, kTexFormatAlpha8)), 0xEE);
    // Two rows of four: 0, 100, 200, 40 above 20, 60, 0, 120. Each level 1 pixel averages a 2 x 2
    // square, and the levels follow each other without gaps, at offsets 0, 8 and 10.
    const uint8_t level0[8] = {0, 100, 200, 40, 20, 60, 0, 120};
    std::copy(level0, level0 + 8, chain.begin());
    CreateMipMaps(chain.data(), 4, 2, 1, kTexFormatAlpha8);
    ASSERT_EQ(chain.size(), 11u);
    EXPECT_EQ(chain[8], 45) << "(0 + 100 + 20 + 60) / 4";
    EXPECT_EQ(chain[9], 90) << "(200 + 40 + 0 + 120) / 4";
    // With the height already at 1 only two pixels are averaged, and 67.5 goes up. The value
    // depends on level 1 being finished first.
    EXPECT_EQ(chain[10], 68) << "(45 + 90) / 2, rounded";
}

TEST(Image, CopyBlockImagePaddedZeroFillsTheRest)
{
    // DXT1 8 x 4 (2 x 1 blocks of 8 bytes) into 12 x 8 (3 x 2 blocks).
    std::vector<uint8_t> source(16);
    // Values start at 1 so that no copied byte can pass for a zero-filled one.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i + 1);
    std::vector<uint8_t> destination(48, 0xEE);
    CopyBlockImagePadded(kTexFormatDXT1, source.data(), 8, 4, destination.data(), 12, 8, true);
    // The source has a single row of blocks, so its 16 bytes land together at the start. Bytes 16
    // to 23, the third block of that row, and 24 to 47, the whole second row, are the padding.
    for (size_t i = 0; i < destination.size(); ++i)
        EXPECT_EQ(destination[i], i < 16 ? uint8_t(i + 1) : 0) << "byte " << i;

    // DXT5 blocks are 16 bytes; without zero fill the rest stays.
    std::vector<uint8_t> wide(16, 0x11);
    std::vector<uint8_t> padded(64, 0xEE);
    CopyBlockImagePadded(kTexFormatDXT5, wide.data(), 4, 4, padded.data(), 8, 8, false);
    for (size_t i = 0; i < padded.size(); ++i)
        EXPECT_EQ(padded[i], i < 16 ? 0x11 : 0xEE) << "byte " << i;
}

TEST(Image, SetImagePixelBlockWritesClampedBytesPerFormat)
{
    // Red is above the range, green below it, and blue lies halfway: 0.5 * 255 = 127.5, written as
    // 128. Expected bytes are thus 255, 0, 128 and alpha 255, put in each format's own order.
    const ColorRGBAf colour(1.5f, -0.2f, 0.5f, 1.0f);
    struct Case
    {
        int format;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{kTexFormatARGB32, {255, 255, 0, 128}},
                          {kTexFormatRGBA32, {255, 0, 128, 255}},
                          {kTexFormatRGB24, {255, 0, 128}},
                          {kTexFormatAlpha8, {255}}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> pixels(size_t(GetBytesPerPixel(c.format)) * 4, 0xEE);
        // The block is the single pixel (1, 1) of a 2 x 2 image, the last in memory, so the result
        // is read from the buffer's end and the first byte must keep its filler.
        ASSERT_TRUE(SetImagePixelBlock(pixels.data(), 2, 2, c.format, 1, 1, 1, 1, 1, &colour)) << c.format;
        const std::vector<uint8_t> last(pixels.end() - GetBytesPerPixel(c.format), pixels.end());
        EXPECT_EQ(last, c.bytes) << "format " << c.format;
        EXPECT_EQ(pixels[0], 0xEE) << "only the block is written";
    }
}

// A script's colours may hold NaN: such a channel is written as 0, never
// converted to an integer as it is.
TEST(Image, SetImagePixelBlockWritesNaNChannelsAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Valid channels sit among the NaN ones to show that each is handled alone. The negated NaN
    // makes sure the sign does not matter.
    const ColorRGBAf colours[2] = {ColorRGBAf(nan, 1.0f, nan, nan), ColorRGBAf(0.0f, nan, 1.0f, -nan)};
    uint8_t pixels[8];
    std::memset(pixels, 0xEE, sizeof(pixels));
    ASSERT_TRUE(SetImagePixelBlock(pixels, 2, 1, kTexFormatRGBA32, 0, 0, 2, 1, 2, colours));
    const uint8_t expected[8] = {0, 255, 0, 0, 0, 0, 255, 0};
    EXPECT_EQ(0, std::memcmp(pixels, expected, sizeof(pixels)));
}

TEST(Image, SetImagePixelBlockChecksInOrder)
{
    const ColorRGBAf colours[4] = {};
    uint8_t pixels[16] = {};
    struct Case
    {
        int format, x, y, width, height, arraySize;
        const char* message;
        int line;
    };
    const char* kFormat = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
    // Several rows break more than one rule, and the first check to fail decides the message. DXT1
    // with an empty block reports the format. RGB565 passes that first check, so a bad rectangle
    // is reported before its format is refused at the end. 65536 * 65536 is 2^32, which wraps to 0
    // in 32 bits and would make an array of 4 look large enough.
    const Case cases[] = {
        {kTexFormatDXT1, 0, 0, 0, 0, 0, kFormat, 1047},
        {kTexFormatRGBA32, 0, 0, 0, 1, 4, "Width and height must be positive", 1052},
        {kTexFormatRGBA32, 0, 0, 2, 2, 3, "Array size must be at least width*height", 1059},
        {kTexFormatRGBA32, 0, 0, 65536, 65536, 4, "Array size must be at least width*height", 1059},
        {kTexFormatRGBA32, 1, 0, 2, 1, 4, "Texture rectangle is out of bounds", 1065},
        {kTexFormatRGBA32, -1, 0, 1, 1, 4, "Texture rectangle is out of bounds", 1065},
        {kTexFormatRGB565, 3, 0, 2, 1, 4, "Texture rectangle is out of bounds", 1065},
        {kTexFormatRGB565, 0, 0, 2, 2, 4, kFormat, 1141},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(SetImagePixelBlock(pixels, 2, 2, c.format, c.x, c.y, c.width, c.height, c.arraySize, colours));
        const std::vector<CapturedLogMessage> messages = log.Messages();
        // One message exactly: a refused call stops at its first failed check. The assertion also
        // guards the indexing below.
        ASSERT_EQ(messages.size(), 1u) << c.message;
        EXPECT_EQ(messages[0].message, c.message);
        EXPECT_EQ(messages[0].file, "Runtime/Graphics/Image");
        EXPECT_EQ(messages[0].line, c.line);
        EXPECT_EQ(messages[0].mode, kLogModeError);
    }
    for (uint8_t byte : pixels)
        EXPECT_EQ(byte, 0) << "nothing written";
}
