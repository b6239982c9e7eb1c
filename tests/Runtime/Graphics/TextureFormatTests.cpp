// Byte sizes of images and mip chains in every format, mip counts and the
// format tables.

#include "Runtime/Graphics/TextureFormat.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Mirel;

TEST(TextureFormat, ValidAndCompressedCodes)
{
    for (int code = -1; code <= 40; ++code)
    {
        const bool valid = (code >= 1 && code <= 20) || (code >= 30 && code <= 36);
        EXPECT_EQ(IsValidTextureFormat(code), valid) << "code " << code;
        EXPECT_EQ(IsCompressedTextureFormat(code), valid && code >= 10) << "code " << code;
    }
    const int bytes[21] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int code = 0; code <= 20; ++code)
        EXPECT_EQ(GetBytesPerPixel(code), bytes[code]) << "code " << code;
    EXPECT_EQ(GetBytesPerPixel(33), 0);
}

TEST(TextureFormat, ImageSizes)
{
    struct Case
    {
        int width, height, format, bytes;
    };
    const Case cases[] = {
        {1, 1, kTexFormatPVRTC_RGB4, 32}, // 8 x 8 minimum at 4 bits
        {1, 1, kTexFormatPVRTC_RGB2, 32}, // 16 x 8 minimum at 2 bits
        {1, 1, kTexFormatETC_RGB4, 8},    // 4 x 4 minimum
        {1, 1, kTexFormatDXT1, 8},        // one block
        {5, 5, kTexFormatDXT5, 64},       // 2 x 2 blocks of 16 bytes
        {6, 6, kTexFormatETC_RGB4, 18},   // not rounded to whole blocks
        {8, 8, kTexFormatATC_RGB4, 32},   // 4 blocks of 8
        {8, 8, kTexFormatATC_RGBA8, 64},  // 4 blocks of 16
        {9, 4, kTexFormatDXT3, 48},       // 3 x 1 blocks of 16
        {32, 16, kTexFormatPVRTC_RGBA2, 128},
        {16, 16, kTexFormatPVRTC_RGBA4, 128},
        {3, 5, kTexFormatRGB24, 45},
        {3, 5, kTexFormatARGB4444, 30},
        {2, 2, kTexFormatRGBAFloat, 64},
        {2, 2, kTexFormatSingle16, 8},
        {5, 3, 13, 32},  // 8 x 8 block at 4 bits
        {5, 3, 14, 32},  // 8 x 4 at 8 bits
        {5, 5, 19, 256}, // 8 x 8 at 32 bits
        {9, 9, 20, 128}, // 16 x 16 at 4 bits
        {0, 7, kTexFormatRGBA32, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
    EXPECT_EQ(CalculateImageSize(100000, 100000, kTexFormatRGBAFloat), INT_MAX) << "saturates, never wraps";
}

TEST(TextureFormat, TiledBlocks)
{
    int width = 9, height = 5;
    GetTiledBlockSize(13, width, height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    width = 9, height = 5;
    GetTiledBlockSize(16, width, height);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(GetTiledBitsPerPixel(19), 32);
    EXPECT_EQ(GetTiledBitsPerPixel(20), 4);
}

TEST(TextureFormat, MipCountsAndChainOffsets)
{
    EXPECT_EQ(CalculateMipMapCount(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipMapCount(640, 480, 1), 10);
    EXPECT_EQ(CalculateMipMapCount(4, 4, 64), 7) << "the depth counts too";
    EXPECT_EQ(CalculateMipMapCount(0, 0, 1), 1);

    EXPECT_EQ(CalculateMipMapsSize(4, 4, kTexFormatRGBA32, 3), 64 + 16 + 4);
    EXPECT_EQ(CalculateImageSizeWithMipMaps(4, 1, kTexFormatRGBA32), 16 + 8 + 4);
    EXPECT_EQ(CalculateMipMapsSize(4, 4, kTexFormatRGBA32, 0), 0) << "level 0 starts the chain";
    // A DXT1 chain: every level of 4x4 or less is one block.
    EXPECT_EQ(CalculateImageSizeWithMipMaps(16, 16, kTexFormatDXT1), 128 + 32 + 8 + 8 + 8);
    // PVRTC levels below the minimum keep the minimum size.
    EXPECT_EQ(CalculateImageSizeWithMipMaps(8, 8, kTexFormatPVRTC_RGB4), 32 * 4);
    EXPECT_EQ(CalculateMipMapsSize(1, 1, kTexFormatRGBA32, 40), 40 * 4) << "shifts past 31 act as 31";
}
