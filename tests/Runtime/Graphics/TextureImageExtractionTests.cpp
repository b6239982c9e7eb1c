// Taking a texture's pixels out: level choice, scaled and padded copies, and
// the device-sized images of textures whose sides are not powers of two.

#include "Runtime/Graphics/SerializedTextureData.h"
#include "Runtime/Graphics/TextureImageExtraction.h"

#include <gtest/gtest.h>

#include <array>

using namespace Mirel;

namespace
{

// m_CompleteImageSize covers one image with its mip chain if it has one, so the buffer holds that
// size imageCount times. The caller fills in the pixels.
SerializedTextureData MakeTexture(int width, int height, int format, bool mipMap, int imageCount = 1)
{
    SerializedTextureData data;
    data.m_Width = width;
    data.m_Height = height;
    data.m_TextureFormat = format;
    data.m_MipMap = mipMap;
    data.m_ImageCount = imageCount;
    data.m_TextureDimension = 2;
    data.m_CompleteImageSize = int(SerializedTextureData::CalculateCompleteImageSize(width, height, format, mipMap));
    data.m_ImageData.resize(size_t(data.m_CompleteImageSize) * size_t(imageCount));
    return data;
}

// The width is the row length of the image being read: the texture's own rows are 100 pixels long,
// those of its copies 128. With width 100, pixel (99, 0) starts at byte 396. Only formats of four
// bytes per pixel can be read this way.
std::array<uint8_t, 4> RGBAAt(const uint8_t* pixels, int width, int x, int y)
{
    const uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(TextureImageExtraction, PowersOfTwoAndMipLevelForSize)
{
    EXPECT_EQ(NextPowerOfTwo(100), 128);
    EXPECT_EQ(NextPowerOfTwo(64), 64);
    EXPECT_EQ(NextPowerOfTwo(0), 1);
    struct Case
    {
        int width, height, viewWidth, viewHeight, level;
    };
    // Each expected level is the first whose sides both fit the view. 100 x 50 is 25 x 12 at level
    // 2, still too wide for 16, and 12 x 6 at level 3; 256 x 16 needs four halvings before its
    // height is 1.
    const Case cases[] = {
        {256, 256, 64, 64, 2}, {100, 50, 128, 64, 0}, {100, 50, 16, 16, 3}, {1, 1, 4, 4, 0}, {256, 16, 256, 1, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMipLevelForSize(c.width, c.height, c.viewWidth, c.viewHeight), c.level)
            << c.width << "x" << c.height << " into " << c.viewWidth << "x" << c.viewHeight;
}

TEST(TextureImageExtraction, NonPowerOfTwoTexturesGetStretchedAndPaddedCopies)
{
    SerializedTextureData texture = MakeTexture(100, 50, kTexFormatRGBA32, true);
    // Red and green encode the column and row, so a copied pixel tells where it came from. The
    // largest values are 99 * 2 = 198 and 49 * 5 = 245, so neither channel wraps.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
        {
            uint8_t* p = texture.m_ImageData.data() + (size_t(y) * 100 + size_t(x)) * 4;
            p[0] = uint8_t(x * 2), p[1] = uint8_t(y * 5), p[2] = 7, p[3] = 255;
        }
    // The smaller levels are made from level 0, so this has to follow the loop that fills it.
    CreateMipMaps(texture.m_ImageData.data(), 100, 50, 4, kTexFormatRGBA32);
    // A device without support for other sizes: copies at powers of two.
    const TextureUploadImages images = PrepareTextureUploadImages(texture, false);
    ASSERT_FALSE(images.ownPixels);
    EXPECT_EQ(images.width, 128);
    EXPECT_EQ(images.height, 64);
    EXPECT_EQ(images.mipCount, 8);
    EXPECT_EQ(images.scaledImageSize, CalculateImageSizeWithMipMaps(128, 64, kTexFormatRGBA32));

    const uint8_t* padded = images.padded.data();
    const uint8_t* own = texture.m_ImageData.data();
    EXPECT_EQ(RGBAAt(padded, 128, 99, 0), RGBAAt(own, 100, 99, 0)) << "own pixels in the corner";
    EXPECT_EQ(RGBAAt(padded, 128, 127, 0), RGBAAt(own, 100, 99, 0)) << "the last column repeated";
    EXPECT_EQ(RGBAAt(padded, 128, 0, 63), RGBAAt(own, 100, 0, 49)) << "the last row repeated";
    EXPECT_EQ(RGBAAt(padded, 128, 127, 63), RGBAAt(own, 100, 99, 49));

    const uint8_t* scaled = images.scaled.data();
    EXPECT_EQ(RGBAAt(scaled, 128, 0, 0), RGBAAt(own, 100, 0, 0)) << "the corners are kept when stretching";
    EXPECT_EQ(RGBAAt(scaled, 128, 127, 63), RGBAAt(own, 100, 99, 49));
    // Corners map to corners, so column 64 reads from 64 * 99 / 127, about 49.9, where the red
    // ramp is about 99.8.
    EXPECT_NEAR(RGBAAt(scaled, 128, 64, 0)[0], 100, 2) << "half way across is half way through the ramp";

    // The smallest level of the scaled chain is filled from the texture's own
    // smallest level (blue and alpha are the same everywhere).
    const uint8_t* last = scaled + CalculateMipMapsSize(128, 64, kTexFormatRGBA32, 7); // 1 x 1 of the 128 x 64 chain
    // The 100 x 50 chain ends at level 6, so level 7 here has no level of the same number to be
    // scaled from.
    EXPECT_EQ(last[2], 7);
    EXPECT_EQ(last[3], 255);
}

TEST(TextureImageExtraction, PowerOfTwoTexturesUploadTheirOwnPixels)
{
    // The texture's own pixels go to the device as they are: no copies.
    const TextureUploadImages images = PrepareTextureUploadImages(MakeTexture(64, 64, kTexFormatRGB24, true), true);
    EXPECT_TRUE(images.ownPixels);
    EXPECT_TRUE(images.scaled.empty());
    EXPECT_TRUE(images.padded.empty());
    EXPECT_EQ(images.mipCount, 7);
}

TEST(TextureImageExtraction, CompressedTexturesAreDecodedForTheStretchedCopy)
{
    // 12 x 12 ETC1 of one grey: every block individual mode, colours 8,
    // table 0, index 0 (138 everywhere).
    SerializedTextureData texture = MakeTexture(12, 12, kTexFormatETC_RGB4, false);
    ASSERT_EQ(texture.m_ImageData.size(), 72u);
    for (size_t block = 0; block < 9; ++block)
    {
        // The four-bit colour 8 widens to 0x88, which is 136, and index 0 of table 0 adds 2,
        // giving 138 in each channel.
        const uint8_t bytes[8] = {0x88, 0x88, 0x88, 0x00, 0, 0, 0, 0};
        std::copy(bytes, bytes + 8, texture.m_ImageData.begin() + long(block * 8));
    }
    const TextureUploadImages images = PrepareTextureUploadImages(texture, false);
    ASSERT_FALSE(images.ownPixels);
    // Stretching works on pixels, so that copy is decoded; padding moves whole blocks and keeps
    // the compressed format.
    EXPECT_EQ(images.scaledFormat, kTexFormatRGBA32);
    EXPECT_EQ(images.paddedFormat, kTexFormatETC_RGB4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(RGBAAt(images.scaled.data(), 16, x, y), (std::array<uint8_t, 4>{138, 138, 138, 255}))
                << x << "," << y;
    // Padded: 4 x 4 blocks; the first three of the first three rows copied,
    // the rest zero.
    ASSERT_EQ(images.paddedImageSize, 128);
    // Source rows are three blocks long, padded rows four. Byte 24 of the source starts its second
    // row, but in the padded copy it is the fourth block of the first row and must be zero, so
    // copying the 72 bytes straight through would fail here.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(images.padded[size_t(row * 4 + column) * 8], row < 3 && column < 3 ? 0x88 : 0)
                << "block " << column << "," << row;
}

TEST(TextureImageExtraction, NothingToExtractFromAnEmptyTexture)
{
    SerializedTextureData empty;
    Image view(4, 4, kTexFormatRGBA32);
    EXPECT_FALSE(ExtractTextureImage(empty, view, true, 0));
    uint8_t blocks[8];
    EXPECT_FALSE(ExtractCompressedTextureImage(empty, blocks, 4, 4, 0));
    SerializedTextureData one = MakeTexture(4, 4, kTexFormatRGBA32, false);
    EXPECT_FALSE(ExtractTextureImage(one, view, true, 1)) << "no second image";
    // Image 0 succeeds with the same texture and view, so the refusal above comes from the image
    // index alone.
    EXPECT_TRUE(ExtractTextureImage(one, view, true, 0));
}
