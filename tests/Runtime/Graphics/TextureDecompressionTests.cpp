// The software decoders on hand-built ETC1 blocks and PVRTC images whose
// pixels follow from the formats' definitions.

#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Mirel;

namespace
{

typedef std::array<uint8_t, 4> RGBA;

RGBA PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    const size_t offset = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {pixels[offset], pixels[offset + 1], pixels[offset + 2], pixels[offset + 3]};
}

std::vector<uint8_t> ETC1Bytes(uint32_t high, uint32_t low)
{
    return {uint8_t(high >> 24), uint8_t(high >> 16), uint8_t(high >> 8), uint8_t(high),
            uint8_t(low >> 24),  uint8_t(low >> 16),  uint8_t(low >> 8),  uint8_t(low)};
}

// Individual mode: two 4-bit colours per channel, two table rows.
uint32_t ETC1Individual(int r1, int r2, int g1, int g2, int b1, int b2, int table1, int table2, bool flip)
{
    return uint32_t(r1) << 28 | uint32_t(r2) << 24 | uint32_t(g1) << 20 | uint32_t(g2) << 16 | uint32_t(b1) << 12 |
           uint32_t(b2) << 8 | uint32_t(table1) << 5 | uint32_t(table2) << 2 | (flip ? 1u : 0u);
}

// Every pixel index of the block the same 2-bit value.
uint32_t ETC1Indices(int index)
{
    return (index & 2 ? 0xFFFF0000u : 0u) | (index & 1 ? 0x0000FFFFu : 0u);
}

std::vector<uint8_t> DecodeETC1(const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> pixels(4 * 4 * 4, 0xEE);
    EXPECT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, 4, 4, block.data(), 4, 4, pixels.data()));
    return pixels;
}

// A PVRTC block: modulation word, colours word (B high, A low with the mode bit).
void PutPVRTCBlock(std::vector<uint8_t>& data, int index, uint32_t modulation, uint32_t colourA, uint32_t colourB,
                   bool modeBit)
{
    const uint32_t colours = colourB << 16 | (colourA & 0xFFFE) | (modeBit ? 1u : 0u);
    for (int b = 0; b < 4; ++b)
    {
        data[size_t(index) * 8 + size_t(b)] = uint8_t(modulation >> (8 * b));
        data[size_t(index) * 8 + 4 + size_t(b)] = uint8_t(colours >> (8 * b));
    }
}

const uint32_t kOpaqueBlack = 0x8000;
const uint32_t kOpaqueWhite = 0xFFFF;

// Every 2-bit modulation value of a 4-bit block the same.
uint32_t Modulation4(int value)
{
    uint32_t word = 0;
    for (int i = 0; i < 16; ++i)
        word |= uint32_t(value) << (2 * i);
    return word;
}

std::vector<uint8_t> UniformPVRTC4(int modulationValue, bool punchThrough)
{
    std::vector<uint8_t> data(size_t(CalculateImageSize(8, 8, kTexFormatPVRTC_RGBA4)));
    for (int block = 0; block < 4; ++block)
        PutPVRTCBlock(data, block, Modulation4(modulationValue), kOpaqueBlack, kOpaqueWhite, punchThrough);
    return data;
}

} // namespace

TEST(ETC1Decoder, IndividualModeAddsTheModifier)
{
    const std::vector<uint8_t> pixels =
        DecodeETC1(ETC1Bytes(ETC1Individual(8, 8, 8, 8, 8, 8, 0, 0, false), ETC1Indices(0)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(pixels, 4, x, y), (RGBA{138, 138, 138, 255})) << "136 + 2 at " << x << "," << y;
}

TEST(ETC1Decoder, FlipSplitsRowsAndResultsClamp)
{
    // Sub-block 1 white, sub-block 2 black; index 1 (+8) clamps at 255 and
    // index 3 (-8) at 0.
    const uint32_t high = ETC1Individual(15, 0, 15, 0, 15, 0, 0, 0, true);
    std::vector<uint8_t> pixels = DecodeETC1(ETC1Bytes(high, ETC1Indices(1)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(pixels, 4, x, y), (y < 2 ? RGBA{255, 255, 255, 255} : RGBA{8, 8, 8, 255}))
                << "flipped: rows 0-1 are sub-block 1, at " << x << "," << y;
    pixels = DecodeETC1(ETC1Bytes(high & ~1u, ETC1Indices(3)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(pixels, 4, x, y), (x < 2 ? RGBA{247, 247, 247, 255} : RGBA{0, 0, 0, 255}))
                << "unflipped: columns 0-1 are sub-block 1, at " << x << "," << y;
}

TEST(ETC1Decoder, DifferentialModeAndPerPixelIndices)
{
    // Red 16 (+1), green 8 (-4), blue 31 (+0); tables 3 and 0.
    const uint32_t high = 16u << 27 | 1u << 24 | 8u << 19 | 4u << 16 | 31u << 11 | 0u << 8 | 3u << 5 | 0u << 2 | 2u;
    // Pixel (i, j) takes bit i*4+j: pixel (0,1) index 2 (small negative),
    // pixel (3,3) index 3 (large negative), the rest index 1.
    uint32_t low = ETC1Indices(1);
    low = (low & ~(1u << 1)) | (1u << 17); // (0,1): msb 1, lsb 0
    low |= (1u << (16 + 15)) | (1u << 15); // (3,3): both bits
    const std::vector<uint8_t> pixels = DecodeETC1(ETC1Bytes(high, low));
    // Base colours: (132, 66, 255) and (140, 33, 255).
    EXPECT_EQ(PixelAt(pixels, 4, 0, 0), (RGBA{174, 108, 255, 255})) << "sub-block 1, +42";
    EXPECT_EQ(PixelAt(pixels, 4, 0, 1), (RGBA{119, 53, 242, 255})) << "sub-block 1, -13";
    EXPECT_EQ(PixelAt(pixels, 4, 2, 0), (RGBA{148, 41, 255, 255})) << "sub-block 2, +8";
    EXPECT_EQ(PixelAt(pixels, 4, 3, 3), (RGBA{132, 25, 247, 255})) << "sub-block 2, -8";
}

TEST(ETC1Decoder, ImageBlocksLandAtTheirPlaceAndShortImagesReadOnlyTheirBytes)
{
    // 8 x 4: two blocks side by side into a destination 8 wide.
    std::vector<uint8_t> data = ETC1Bytes(ETC1Individual(0, 0, 0, 0, 0, 0, 0, 0, false), ETC1Indices(0));
    const std::vector<uint8_t> second = ETC1Bytes(ETC1Individual(15, 15, 0, 0, 0, 0, 0, 0, false), ETC1Indices(0));
    data.insert(data.end(), second.begin(), second.end());
    std::vector<uint8_t> pixels(8 * 4 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, 8, 4, data.data(), 8, 4, pixels.data()));
    EXPECT_EQ(PixelAt(pixels, 8, 3, 3), (RGBA{2, 2, 2, 255}));
    EXPECT_EQ(PixelAt(pixels, 8, 4, 0), (RGBA{255, 2, 2, 255}));

    // A 6 x 6 image holds 18 bytes: two whole blocks; the other two are zero.
    std::vector<uint8_t> shortData(18, 0);
    std::copy(data.begin(), data.begin() + 16, shortData.begin());
    std::vector<uint8_t> rounded(8 * 8 * 4, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, 6, 6, shortData.data(), 8, 8, rounded.data()));
    EXPECT_EQ(PixelAt(rounded, 8, 7, 0), (RGBA{255, 2, 2, 255}));
    EXPECT_EQ(PixelAt(rounded, 8, 0, 4), (RGBA{0, 0, 0, 0})) << "no bytes for the third block";
    EXPECT_EQ(PixelAt(rounded, 8, 7, 7), (RGBA{0, 0, 0, 0}));

    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, 6, 6, shortData.data(), 6, 6, rounded.data()))
        << "a destination smaller than the whole blocks";
}

TEST(PVRTCDecoder, FourBitModulationWeights)
{
    struct Case
    {
        int value;
        bool punchThrough;
        RGBA expected;
    };
    const Case cases[] = {
        {3, false, {255, 255, 255, 255}}, {1, false, {95, 95, 95, 255}}, {0, false, {0, 0, 0, 255}},
        {2, false, {159, 159, 159, 255}}, {2, true, {127, 127, 127, 0}}, {1, true, {127, 127, 127, 255}},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> data = UniformPVRTC4(c.value, c.punchThrough);
        std::vector<uint8_t> pixels(8 * 8 * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, 8, 8, data.data(), 8, 8, pixels.data()));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(PixelAt(pixels, 8, x, y), c.expected)
                    << "value " << c.value << (c.punchThrough ? " punch-through" : "") << " at " << x << "," << y;
    }
}

TEST(PVRTCDecoder, BlocksAreReadInTwiddledOrder)
{
    // 16 x 8 at 4 bits: 4 x 2 blocks. Each block's colour A has its own red;
    // modulation 0 shows colour A, and at (4 bx + 2, 4 by + 2) only block
    // (bx, by) contributes.
    const int twiddled[2][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}};
    std::vector<uint8_t> data(size_t(CalculateImageSize(16, 8, kTexFormatPVRTC_RGB4)));
    ASSERT_EQ(data.size(), 64u);
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 4; ++bx)
            PutPVRTCBlock(data, twiddled[by][bx], 0, 0x8000 | uint32_t(by * 4 + bx + 1) * 3 << 10, kOpaqueWhite, false);
    std::vector<uint8_t> pixels(16 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, 16, 8, data.data(), 16, 8, pixels.data()));
    for (int by = 0; by < 2; ++by)
    {
        for (int bx = 0; bx < 4; ++bx)
        {
            const int red5 = (by * 4 + bx + 1) * 3;
            const int red8 = red5 * 8 + (red5 * 8 >> 5);
            EXPECT_EQ(PixelAt(pixels, 16, 4 * bx + 2, 4 * by + 2)[0], red8) << "block " << bx << "," << by;
        }
    }
}

TEST(PVRTCDecoder, TwoBitDirectAndInterpolatedModulation)
{
    // Direct: set bits are B (white), clear ones A (black); bit k is pixel
    // (k % 8, k / 8) of the 8 x 4 block.
    std::vector<uint8_t> data(size_t(CalculateImageSize(16, 8, kTexFormatPVRTC_RGBA2)));
    for (int block = 0; block < 4; ++block)
        PutPVRTCBlock(data, block, 0x0000FF01, kOpaqueBlack, kOpaqueWhite, false);
    std::vector<uint8_t> pixels(16 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA2, 16, 8, data.data(), 16, 8, pixels.data()));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const int k = (y % 4) * 8 + x % 8;
            const bool set = (0x0000FF01u >> k) & 1;
            EXPECT_EQ(PixelAt(pixels, 16, x, y), (set ? RGBA{255, 255, 255, 255} : RGBA{0, 0, 0, 255}))
                << x << "," << y;
        }

    // Interpolated: the even pixels of rows 0 and 2 carry 3, those of rows 1
    // and 3 carry 0; every odd pixel averages its four neighbours (two of
    // each), weight 4.
    for (int block = 0; block < 4; ++block)
        PutPVRTCBlock(data, block, 0x00FF00FF, kOpaqueBlack, kOpaqueWhite, true);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA2, 16, 8, data.data(), 16, 8, pixels.data()));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const bool even = (x + y) % 2 == 0;
            const uint8_t grey = even ? (y % 2 == 0 ? 255 : 0) : 127;
            EXPECT_EQ(PixelAt(pixels, 16, x, y), (RGBA{grey, grey, grey, 255})) << x << "," << y;
        }
}

TEST(PVRTCDecoder, TranslucentColoursAndSmallImages)
{
    // Translucent A: alpha 3 -> 6 of 15, red 0xF; opaque B white. Value 0
    // shows A: red 31 -> 255, alpha 6 -> 102.
    std::vector<uint8_t> data(32);
    for (int block = 0; block < 4; ++block)
        PutPVRTCBlock(data, block, 0, 0x3F00, kOpaqueWhite, false);
    std::vector<uint8_t> pixels(2 * 2 * 4, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, 2, 2, data.data(), 2, 2, pixels.data()))
        << "below 8 x 8 the 2 x 2 block grid is decoded and its corner kept";
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(PixelAt(pixels, 2, x, y), (RGBA{255, 0, 0, 102})) << x << "," << y;
}

TEST(TextureDecoders, RefuseFormatsWithoutADecoderAndUnaddressableSizes)
{
    std::vector<uint8_t> data(256, 0x55);
    std::vector<uint8_t> pixels(16 * 16 * 4, 0xEE);
    for (int format : {int(kTexFormatDXT1), int(kTexFormatDXT5), int(kTexFormatATC_RGB4), 13, int(kTexFormatRGBA32)})
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 4, 4, data.data(), 4, 4, pixels.data())) << format;
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, 12, 8, data.data(), 12, 8, pixels.data()))
        << "PVRTC sides are powers of two";
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB2, 0, 8, data.data(), 0, 8, pixels.data()));
    for (uint8_t byte : pixels)
        ASSERT_EQ(byte, 0xEE) << "nothing written";
}

TEST(DXTDecoder, ColourBlocks)
{
    // Colour 0 red, colour 1 blue (0xF800 > 0x001F: four colours); the
    // pixels of a row take indices 0, 1, 2, 3.
    const std::vector<uint8_t> fourColours = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    std::vector<uint8_t> pixels(4 * 4 * 4);
    ASSERT_TRUE(DecompressDXTImage(kTexFormatDXT1, 4, 4, fourColours.data(), 4, 4, pixels.data()));
    const RGBA expected[4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(pixels, 4, x, y), expected[x]) << x << "," << y;

    // Swapped: three colours and black, still opaque.
    const std::vector<uint8_t> threeColours = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    ASSERT_TRUE(DecompressDXTImage(kTexFormatDXT1, 4, 4, threeColours.data(), 4, 4, pixels.data()));
    EXPECT_EQ(PixelAt(pixels, 4, 0, 0), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(pixels, 4, 1, 0), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(pixels, 4, 2, 0), (RGBA{127, 0, 127, 255})) << "the average";
    EXPECT_EQ(PixelAt(pixels, 4, 3, 0), (RGBA{0, 0, 0, 255})) << "black";
}

TEST(DXTDecoder, AlphaBlocks)
{
    // DXT3: explicit 4-bit alpha, pixel i = i; colour white (four colours
    // even with colour 0 == colour 1).
    std::vector<uint8_t> dxt3 = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> pixels(4 * 4 * 4);
    ASSERT_TRUE(DecompressDXTImage(kTexFormatDXT3, 4, 4, dxt3.data(), 4, 4, pixels.data()));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(PixelAt(pixels, 4, i % 4, i / 4), (RGBA{255, 255, 255, uint8_t(i * 17)})) << "pixel " << i;

    // DXT5: alpha 0 = 200, alpha 1 = 100 (eight values); pixel i takes index
    // i % 8.
    uint64_t indices = 0;
    for (int i = 0; i < 16; ++i)
        indices |= uint64_t(i % 8) << (3 * i);
    std::vector<uint8_t> dxt5 = {200, 100};
    for (int b = 0; b < 6; ++b)
        dxt5.push_back(uint8_t(indices >> (8 * b)));
    dxt5.insert(dxt5.end(), {0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(DecompressDXTImage(kTexFormatDXT5, 4, 4, dxt5.data(), 4, 4, pixels.data()));
    const int alphas[8] = {200, 100, 185, 171, 157, 142, 128, 114};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(PixelAt(pixels, 4, i % 4, i / 4)[3], alphas[i % 8]) << "pixel " << i;

    // Alpha 0 not above alpha 1: six values, then 0 and 255.
    dxt5[0] = 100;
    dxt5[1] = 200;
    ASSERT_TRUE(DecompressDXTImage(kTexFormatDXT5, 4, 4, dxt5.data(), 4, 4, pixels.data()));
    const int sixAlphas[8] = {100, 200, 120, 140, 160, 180, 0, 255};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(PixelAt(pixels, 4, i % 4, i / 4)[3], sixAlphas[i]) << "pixel " << i;
}

TEST(DXTDecoder, BlocksOfAnImageAndRefusals)
{
    // 5 x 5 DXT1: 2 x 2 blocks, each a solid colour (index 0).
    std::vector<uint8_t> data;
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (uint16_t colour : colours)
        data.insert(data.end(), {uint8_t(colour), uint8_t(colour >> 8), 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(data.size(), size_t(CalculateImageSize(5, 5, kTexFormatDXT1)));
    std::vector<uint8_t> pixels(8 * 8 * 4);
    ASSERT_TRUE(DecompressDXTImage(kTexFormatDXT1, 5, 5, data.data(), 8, 8, pixels.data()));
    EXPECT_EQ(PixelAt(pixels, 8, 3, 3), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(pixels, 8, 4, 0), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(pixels, 8, 0, 4), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(pixels, 8, 7, 7), (RGBA{255, 255, 255, 255}));

    EXPECT_FALSE(DecompressDXTImage(kTexFormatDXT1, 5, 5, data.data(), 5, 5, pixels.data())) << "too small";
    EXPECT_FALSE(DecompressDXTImage(kTexFormatETC_RGB4, 4, 4, data.data(), 4, 4, pixels.data()));
}
