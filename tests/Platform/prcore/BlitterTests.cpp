// The converter: channel widening and narrowing, alpha-only surfaces,
// bilinear resampling, and what it refuses.

#include "Platform/prcore/Blitter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Mirel;
using namespace Mirel::prcore;

namespace
{

// The masks come in the order red, green, blue, alpha, and a mask of 0 means the format has no
// such channel. Pixels are little-endian values, so 0xFF selects the first byte in memory and
// 0xFF000000 the fourth.
const PixelFormat kRGBA8888(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, kPixelFormatInteger);
const PixelFormat kARGB4444(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kPixelFormatInteger);
const PixelFormat kRGB565(16, 0xF800, 0x07E0, 0x001F, 0, kPixelFormatInteger);
const PixelFormat kA8(8, 0, 0, 0, 0xFF, kPixelFormatInteger);
const PixelFormat kFloat(128, 0, 0, 0, 0, kPixelFormatFloat);

// Wraps the vector's memory with no padding between rows: three pixels of a four-byte format give
// a pitch of 12. Blit writes straight into the vector, so it must already hold width * height
// pixels and must not be resized while the surface is in use.
Surface Over(std::vector<uint8_t>& bytes, int width, int height, const PixelFormat& format)
{
    return Surface(width, height, width * format.GetBytes(), format, bytes.data());
}

} // namespace

TEST(Blitter, WidensAndNarrowsChannelsToTheNearestValue)
{
    // 565 pixel: red 31, green 32 (of 63), blue 1 (of 31).
    std::vector<uint8_t> source = {uint8_t((31 << 11 | 32 << 5 | 1) & 0xFF), uint8_t((31 << 11 | 32 << 5 | 1) >> 8)};
    std::vector<uint8_t> rgba(4);
    ASSERT_TRUE(Blit(Over(rgba, 1, 1, kRGBA8888), Over(source, 1, 1, kRGB565), kBlitCopy));
    EXPECT_EQ(rgba, (std::vector<uint8_t>{255, 130, 8, 255})) << "32/63 and 1/31 of 255, rounded; no alpha is opaque";

    std::vector<uint8_t> back(2);
    // Rounding matters on the way back: blue 8 * 31 / 255 is 0.97, which cutting off would turn
    // into 0 instead of the original 1.
    ASSERT_TRUE(Blit(Over(back, 1, 1, kRGB565), Over(rgba, 1, 1, kRGBA8888), kBlitCopy));
    EXPECT_EQ(back, source) << "narrowing returns the original 565 value";

    std::vector<uint8_t> fourBits(2);
    // Multiples of 17 map to four bits exactly, 0x88 to 8 and 0x11 to 1. The packed value is
    // 0x781F, stored low byte first.
    std::vector<uint8_t> grey = {0x88, 0x11, 0xFF, 0x77};
    ASSERT_TRUE(Blit(Over(fourBits, 1, 1, kARGB4444), Over(grey, 1, 1, kRGBA8888), kBlitCopy));
    EXPECT_EQ(fourBits, (std::vector<uint8_t>{0x1F, 0x78})) << "alpha 7, red 8, green 1, blue 15";
}

TEST(Blitter, AlphaOnlySurfacesAreWhiteAndTakeTheGreyOfOpaqueSources)
{
    std::vector<uint8_t> alpha = {0x40};
    std::vector<uint8_t> rgba(4);
    ASSERT_TRUE(Blit(Over(rgba, 1, 1, kRGBA8888), Over(alpha, 1, 1, kA8), kBlitCopy));
    EXPECT_EQ(rgba, (std::vector<uint8_t>{255, 255, 255, 0x40}));

    std::vector<uint8_t> opaque = {uint8_t(0xFFFF & 0xFF), uint8_t(0xFFFF >> 8), 0, 0}; // white, black in 565
    std::vector<uint8_t> grey(2);
    ASSERT_TRUE(Blit(Over(grey, 2, 1, kA8), Over(opaque, 2, 1, kRGB565), kBlitCopy));
    EXPECT_EQ(grey, (std::vector<uint8_t>{255, 0})) << "white is full alpha, black none";

    std::vector<uint8_t> translucent = {10, 20, 30, 99};
    // grey still has two bytes, but the surface is one pixel wide, so just the first is rewritten.
    // The alpha 99 is far from the brightness of 10, 20, 30, which tells the two rules apart.
    ASSERT_TRUE(Blit(Over(grey, 1, 1, kA8), Over(translucent, 1, 1, kRGBA8888), kBlitCopy));
    EXPECT_EQ(grey[0], 99) << "a source with alpha keeps its alpha";
}

TEST(Blitter, CopyCoversTheOverlapOnly)
{
    // Source values run from 0 to 35, so they cannot be mistaken for the 0xEE that marks untouched
    // destination bytes.
    std::vector<uint8_t> source(3 * 3 * 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i);
    std::vector<uint8_t> destination(2 * 4 * 4, 0xEE);
    ASSERT_TRUE(Blit(Over(destination, 2, 4, kRGBA8888), Over(source, 3, 3, kRGBA8888), kBlitCopy));
    // The overlap is 2 x 3 pixels. Source and destination rows differ in length, so the pixel at
    // 1,2 sits at byte 20 of the destination and comes from byte 28 of the source; row 3 has no
    // source and stays 0xEE.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(destination[size_t((y * 2 + x) * 4 + c)], y < 3 ? uint8_t((y * 3 + x) * 4 + c) : 0xEE)
                    << "pixel " << x << "," << y;
}

TEST(Blitter, BilinearStretchInterpolatesBetweenPixelCentres)
{
    std::vector<uint8_t> source = {0, 0, 0, 0, 255, 255, 255, 255};
    std::vector<uint8_t> destination(4 * 4);
    ASSERT_TRUE(Blit(Over(destination, 4, 1, kRGBA8888), Over(source, 2, 1, kRGBA8888), kBlitBilinear));
    // Destination centre x lies at (x + 0.5) / 2 - 0.5 in the source: -0.25, 0.25, 0.75 and 1.25.
    // The outer two are held at the edge pixels, the inner two give 63.75 and 191.25, rounded.
    const uint8_t expected[4] = {0, 64, 191, 255};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(destination[size_t(x) * 4], expected[x]) << "pixel " << x;
}

TEST(Blitter, BilinearHalvingAveragesEachTwoByTwoSquare)
{
    std::vector<uint8_t> checker(4 * 4);
    // Each 2 x 2 square holds two 255s and two 0s, with a mean of 127.5 that rounds to 128.
    // Picking a single source pixel would give 0 or 255.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            checker[size_t(y * 4 + x)] = (x + y) % 2 ? 255 : 0;
    std::vector<uint8_t> half(2 * 2);
    ASSERT_TRUE(Blit(Over(half, 2, 2, kA8), Over(checker, 4, 4, kA8), kBlitBilinear));
    EXPECT_EQ(half, (std::vector<uint8_t>{128, 128, 128, 128}));
}

// Resampling a format of whole-byte channels into itself blends the bytes
// directly; it must give exactly what the general path gives, which reads
// the same pixels from another byte order into 8-bit channels.
TEST(Blitter, ResamplingIntoTheSameFormatMatchesTheGeneralPathByteForByte)
{
    const PixelFormat argb(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, kPixelFormatInteger);
    const PixelFormat rgb(24, 0xFF, 0xFF00, 0xFF0000, 0, kPixelFormatInteger);
    const PixelFormat bgr(24, 0xFF0000, 0xFF00, 0xFF, 0, kPixelFormatInteger);
    struct Case
    {
        const PixelFormat* format;
        const PixelFormat* reordered;
        // The -1 fills the unused fourth place of the three-byte formats; the loop below stops at
        // the pixel's byte count and does not read it.
        int order[4]; // the reordered pixel's byte i is the format's byte order[i]
    };
    const Case formats[] = {{&kRGBA8888, &argb, {3, 0, 1, 2}}, {&rgb, &bgr, {2, 1, 0, -1}}};
    struct Size
    {
        int fromWidth, fromHeight, toWidth, toHeight;
    };
    // Enlarging, shrinking, a source one pixel wide that has no neighbour to blend with across,
    // and long rows.
    const Size sizes[] = {{7, 5, 16, 8}, {13, 11, 4, 2}, {1, 3, 8, 8}, {640, 3, 1024, 4}};
    for (const Case& c : formats)
    {
        const int bytes = c.format->GetBytes();
        for (const Size& size : sizes)
        {
            std::vector<uint8_t> pixels(size_t(size.fromWidth * size.fromHeight * bytes));
            // Bits 24 to 31 of the product give a scattered but repeatable byte, 0 for i = 0 and
            // 0x9E for i = 1, so mixed-up channels show in the comparison.
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = uint8_t((i * 2654435761u) >> 24);
            std::vector<uint8_t> reordered(pixels.size());
            // The same picture in the other byte order: byte 0 of argb takes the alpha from byte 3
            // of RGBA. Source and destination formats then differ, which keeps the second Blit off
            // the direct path.
            for (size_t p = 0; p < pixels.size(); p += size_t(bytes))
                for (int b = 0; b < bytes; ++b)
                    reordered[p + size_t(b)] = pixels[p + size_t(c.order[b])];
            std::vector<uint8_t> direct(size_t(size.toWidth * size.toHeight * bytes));
            std::vector<uint8_t> general(direct.size());
            ASSERT_TRUE(Blit(Over(direct, size.toWidth, size.toHeight, *c.format),
                             Over(pixels, size.fromWidth, size.fromHeight, *c.format), kBlitBilinear));
            ASSERT_TRUE(Blit(Over(general, size.toWidth, size.toHeight, *c.format),
                             Over(reordered, size.fromWidth, size.fromHeight, *c.reordered), kBlitBilinear));
            EXPECT_EQ(direct, general) << bytes << " bytes, " << size.fromWidth << " x " << size.fromHeight << " to "
                                       << size.toWidth << " x " << size.toHeight;
        }
    }
}

// Four-byte formats of whole-byte channels convert byte for byte: each
// destination byte is the source byte of its channel, or 255 for a channel
// the source lacks. Widths around the four pixels converted at once, rows
// with padding past their pixels (left untouched), and one pixel.
TEST(Blitter, FourByteReordersTakeEachChannelsByteAndFillWhatIsMissing)
{
    const PixelFormat argb(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, kPixelFormatInteger);
    const PixelFormat bgra(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, kPixelFormatInteger);
    const PixelFormat xrgb(32, 0xFF00, 0xFF0000, 0xFF000000, 0, kPixelFormatInteger);
    struct Case
    {
        const PixelFormat* from;
        const PixelFormat* to;
        int take[4]; // the destination's byte i is the source's byte take[i], -1: 255
    };
    const Case cases[] = {
        {&argb, &kRGBA8888, {1, 2, 3, 0}},  // every loaded PNG on its way to the device
        {&kRGBA8888, &argb, {3, 0, 1, 2}},  //
        {&kRGBA8888, &bgra, {2, 1, 0, 3}},  // red and blue swapped, green and alpha stay
        {&xrgb, &kRGBA8888, {1, 2, 3, -1}}, // no alpha: opaque
        {&kRGBA8888, &xrgb, {-1, 0, 1, 2}}, // the unused byte is filled too
    };
    for (const Case& c : cases)
        for (int width : {1, 3, 4, 5, 8, 9, 17})
        {
            // Six bytes are not a whole number of pixels, so the second row starts two bytes off a
            // multiple of four, and a step from row to row has to use the pitch, not the width.
            const int height = 3, pad = 6;
            const int pitch = width * 4 + pad;
            std::vector<uint8_t> source(size_t(pitch * height));
            for (size_t i = 0; i < source.size(); ++i)
                source[i] = uint8_t((i * 2654435761u) >> 24);
            // The marker also fills the padding after the last row, so comparing whole buffers
            // catches writes past the end of a row.
            std::vector<uint8_t> destination(source.size(), 0x5A);
            ASSERT_TRUE(Blit(Surface(width, height, pitch, *c.to, destination.data()),
                             Surface(width, height, pitch, *c.from, source.data()), kBlitCopy));
            std::vector<uint8_t> expected(source.size(), 0x5A);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int b = 0; b < 4; ++b)
                    {
                        const size_t pixel = size_t(y * pitch + x * 4);
                        expected[pixel + size_t(b)] = c.take[b] < 0 ? 255 : source[pixel + size_t(c.take[b])];
                    }
            EXPECT_EQ(destination, expected)
                << "take " << c.take[0] << c.take[1] << c.take[2] << c.take[3] << ", " << width << " pixels a row";
        }
}

TEST(Blitter, RefusesFloatFormatsEmptySurfacesAndUnknownModes)
{
    LogCapture log;
    std::vector<uint8_t> floats(16), rgba(4);
    EXPECT_FALSE(Blit(Over(rgba, 1, 1, kRGBA8888), Over(floats, 1, 1, kFloat), kBlitCopy));
    // Read before the other refusals, so whatever they may log does not enter the comparison.
    EXPECT_EQ(log.All(), std::vector<std::string>{"Float blitting is not supported in the standalone player"});

    EXPECT_FALSE(Blit(Over(rgba, 1, 1, kRGBA8888), Surface(1, 1, 4, kRGBA8888, nullptr), kBlitCopy));
    EXPECT_FALSE(Blit(Over(rgba, 0, 1, kRGBA8888), Over(rgba, 1, 1, kRGBA8888), kBlitCopy));
    EXPECT_FALSE(Blit(Over(rgba, 1, 1, kRGBA8888), Over(rgba, 1, 1, PixelFormat()), kBlitCopy)) << "no description";
    // Both surfaces are valid here, so the mode alone causes the refusal.
    EXPECT_FALSE(Blit(Over(rgba, 1, 1, kRGBA8888), Over(rgba, 1, 1, kRGBA8888), 1));
}
