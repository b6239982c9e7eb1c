// JPEG and PNG bytes into a texture, the placeholder, and PNG encoding. Every
// fixture is made here with libjpeg and libpng's own writers.

#include "Runtime/Graphics/ImageEncoding.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "support/ImageFixtures.h"
#include "support/ImageTargetForTests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// Feeds JPEG and PNG fixtures to the image loaders and checks the stored bytes, then encodes
// images as PNG and reads them back. MakeJPEG and MakePNG take pixels with the top row first,
// while the textures hold the bottom row first, so the expected rows are turned over. The general
// loader, LoadMemoryBufferIntoTexture, answers unusable input with false and a placeholder, which
// ExpectPlaceholder compares row by row. The test texture counts its initialisations and updates,
// which shows when its memory was kept.
std::vector<uint8_t> MakeJPEG(int width, int height, int components, J_COLOR_SPACE space,
                              const std::vector<uint8_t>& topFirst)
{
    return MakeJPEGFixture(width, height, components, space, topFirst);
}

// For a colour-mapped format topFirst holds palette indices and colourMap the entries. The check
// is an EXPECT because a gtest ASSERT cannot stand in a function that returns a value.
std::vector<uint8_t> MakePNG(int width, int height, png_uint_32 format, const std::vector<uint8_t>& topFirst,
                             const std::vector<uint8_t>& colourMap = {}, int colourMapEntries = 0)
{
    std::vector<uint8_t> bytes = MakePNGFixture(width, height, format, topFirst, colourMap, colourMapEntries);
    EXPECT_FALSE(bytes.empty()) << "libpng wrote the fixture";
    return bytes;
}

// Copies the width times the bytes per pixel and no more, so padding at the end of a row never
// enters a comparison. Row 0 is the bottom row.
std::vector<uint8_t> Bytes(const ImageReference& image, int row)
{
    const uint8_t* start = image.GetRowPtr(row);
    return std::vector<uint8_t>(start, start + image.GetWidth() * GetBytesPerPixel(image.GetFormat()));
}

void ExpectPlaceholder(ImageTargetForTests& texture)
{
    // Size and format are asserted before the rows are read, since the loop below takes 8 x 8
    // pixels of three bytes for granted.
    ASSERT_EQ(texture.GetDataWidth(), 8);
    ASSERT_EQ(texture.GetDataHeight(), 8);
    ASSERT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
    // The rows as stored, bottom first: a red question mark on white.
    const char* rows[8] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
                           "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
    const ImageReference pixels = texture.Level0();
    for (int y = 0; y < 8; ++y)
    {
        std::vector<uint8_t> expected;
        for (int x = 0; x < 8; ++x)
        {
            const bool red = rows[y][x] == 'R';
            // Red and white both have 255 in the first channel; only green and blue tell them
            // apart.
            expected.insert(expected.end(), {255, uint8_t(red ? 0 : 255), uint8_t(red ? 0 : 255)});
        }
        EXPECT_EQ(Bytes(pixels, y), expected) << "placeholder row " << y;
    }
}

} // namespace

TEST(ImageLoading, BytesOfNoImageGiveThePlaceholderAndFalse)
{
    std::vector<uint8_t> garbage(300);
    // The bytes start 11, 48, which is neither the JPEG start (FF D8) nor the PNG signature (89
    // 50), so neither format can claim them.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 37 + 11);
    // The last two inputs are bare beginnings of a JPEG and a PNG: they are recognisable but end
    // before any image data.
    const std::vector<std::vector<uint8_t>> inputs = {{}, garbage, {0xFF, 0xD8}, {0x89, 'P', 'N', 'G'}};
    for (const std::vector<uint8_t>& input : inputs)
    {
        ImageTargetForTests texture;
        // A different size and format to begin with ensures that the 8 x 8 RGB24 image found later
        // was put there by the call.
        texture.Reset(2, 2, kTexFormatRGBA32, false);
        EXPECT_FALSE(LoadMemoryBufferIntoTexture(texture, input.data(), input.size(), false))
            << input.size() << " bytes";
        ExpectPlaceholder(texture);
        EXPECT_EQ(texture.updateCount, 1) << "the placeholder is handed on like any image";
    }
}

TEST(ImageLoading, TruncatedFilesGiveThePlaceholderAndFalse)
{
    std::vector<uint8_t> pixels(16 * 16 * 3, 90);
    const std::vector<uint8_t> jpeg = MakeJPEG(16, 16, 3, JCS_RGB, pixels);
    const std::vector<uint8_t> png = MakePNG(16, 16, PNG_FORMAT_RGB, pixels);
    for (const std::vector<uint8_t>* file : {&jpeg, &png})
    {
        // One cut falls in the middle of the file, the other drops only the last byte, which
        // belongs to the end marker of a JPEG or the final checksum of a PNG. Even that counts as
        // failure.
        for (size_t keep : {file->size() / 2, file->size() - 1})
        {
            ImageTargetForTests texture;
            EXPECT_FALSE(LoadMemoryBufferIntoTexture(texture, file->data(), keep, false))
                << (file == &jpeg ? "JPEG" : "PNG") << " cut to " << keep << " of " << file->size();
            ExpectPlaceholder(texture);
        }
        // The uncut file must load, which pins the failures above on the cut and not on the
        // fixture.
        ImageTargetForTests whole;
        EXPECT_TRUE(LoadMemoryBufferIntoTexture(whole, file->data(), file->size(), false));
        EXPECT_EQ(whole.GetDataWidth(), 16);
    }
}

TEST(ImageLoading, RedPNGBecomesARGB32)
{
    const std::vector<uint8_t> png = MakePNG(1, 1, PNG_FORMAT_RGB, {255, 0, 0});
    ImageTargetForTests texture;
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, png.data(), png.size(), false));
    ASSERT_EQ(texture.GetTextureFormat(), kTexFormatARGB32);
    // The bytes of a pixel are stored as alpha, red, green, blue. The file has no alpha, so it is
    // filled in as 255.
    EXPECT_EQ(Bytes(texture.Level0(), 0), (std::vector<uint8_t>{255, 255, 0, 0}));
    EXPECT_EQ(texture.updateCount, 1);
}

TEST(ImageLoading, PNGRowsAreStoredBottomFirstAndGreyAlphaExpands)
{
    // Top row: red, green; bottom row: blue, half-transparent white.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    const std::vector<uint8_t> png = MakePNG(2, 2, PNG_FORMAT_RGBA, rgba);
    ImageTargetForTests texture;
    ASSERT_TRUE(LoadPNGIntoTexture(texture, png.data(), png.size()));
    // Half-transparent white stays 128, 255, 255, 255: the colour is not multiplied by alpha.
    EXPECT_EQ(Bytes(texture.Level0(), 0), (std::vector<uint8_t>{255, 0, 0, 255, 128, 255, 255, 255}));
    EXPECT_EQ(Bytes(texture.Level0(), 1), (std::vector<uint8_t>{255, 255, 0, 0, 255, 0, 255, 0}));

    // The simplified writer marks 8-bit data as sRGB, whose gamma (1/2.2)
    // libpng reports as the file's; the loader corrects it for a screen gamma
    // of 2.0: (50 / 255)^1.1 of 255 is 42.
    const std::vector<uint8_t> greyAlpha = MakePNG(1, 1, PNG_FORMAT_GA, {50, 200});
    // The value 42 below depends on this chunk, so its presence in the fixture is checked first.
    ASSERT_NE(std::string(greyAlpha.begin(), greyAlpha.end()).find("sRGB"), std::string::npos);
    ASSERT_TRUE(LoadPNGIntoTexture(texture, greyAlpha.data(), greyAlpha.size()));
    // Grey 50 is corrected and copied to three channels, while alpha 200 is stored unchanged and
    // comes first.
    EXPECT_EQ(Bytes(texture.Level0(), 0), (std::vector<uint8_t>{200, 42, 42, 42}));
}

TEST(ImageLoading, PalettePNGTakesAlphaFromItsTransparencyChunk)
{
    // Three palette entries, the last opaque: the chunk covers the first two.
    const std::vector<uint8_t> palette = {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255};
    const std::vector<uint8_t> png = MakePNG(3, 1, PNG_FORMAT_RGBA_COLORMAP, {0, 1, 2}, palette, 3);
    // Makes sure that the writer kept the palette and its transparency; an expanded RGBA file
    // would pass without testing either.
    ASSERT_NE(std::string(png.begin(), png.end()).find("PLTE"), std::string::npos);
    ASSERT_NE(std::string(png.begin(), png.end()).find("tRNS"), std::string::npos);
    ImageTargetForTests texture;
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, png.data(), png.size(), false));
    // Entry 0 keeps its red although its alpha is 0. Entry 2 lies beyond the transparency chunk
    // and has to come out as 255.
    EXPECT_EQ(Bytes(texture.Level0(), 0), (std::vector<uint8_t>{0, 255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255}));
}

TEST(ImageLoading, GreyJPEGGivesEqualRGBChannels)
{
    const std::vector<uint8_t> jpeg = MakeJPEG(8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64, 100));
    ImageTargetForTests texture;
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, jpeg.data(), jpeg.size(), false));
    ASSERT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
    // JPEG is lossy, so a channel may be off by one step even in a flat image.
    for (int y = 0; y < 8; ++y)
        for (uint8_t channel : Bytes(texture.Level0(), y))
            EXPECT_NEAR(channel, 100, 1) << "row " << y;
}

TEST(ImageLoading, JPEGRowsAreStoredBottomFirst)
{
    // 8 x 16: the top 8 rows red, the bottom 8 blue.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.insert(pixels.end(), {uint8_t(y < 8 ? 255 : 0), 0, uint8_t(y < 8 ? 0 : 255)});
    const std::vector<uint8_t> jpeg = MakeJPEG(8, 16, 3, JCS_RGB, pixels);
    ImageTargetForTests texture;
    ASSERT_TRUE(LoadJPEGIntoTexture(texture, jpeg.data(), jpeg.size()));
    const ImageReference image = texture.Level0();
    // Rows 0 and 15 lie farthest from the colour edge in the middle, and the wide limits leave
    // room for JPEG's losses.
    EXPECT_LT(image.GetRowPtr(0)[0], 40) << "row 0 is the file's last row: blue";
    EXPECT_GT(image.GetRowPtr(0)[2], 215);
    EXPECT_GT(image.GetRowPtr(15)[0], 215) << "the file's first row: red";
    EXPECT_LT(image.GetRowPtr(15)[2], 40);
}

TEST(ImageLoading, SameSizeRGB24TextureIsReused)
{
    const std::vector<uint8_t> jpeg = MakeJPEG(8, 8, 3, JCS_RGB, std::vector<uint8_t>(8 * 8 * 3, 200));
    ImageTargetForTests texture;
    // The same size and format as the decoded JPEG, the condition for reuse. Reset itself does not
    // count as an initialisation, as the 0 below shows.
    texture.Reset(8, 8, kTexFormatRGB24, true);
    // Kept to show that the loader writes into the existing memory and does not allocate an equal
    // block.
    const uint8_t* memory = texture.PixelData();
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, jpeg.data(), jpeg.size(), false));
    EXPECT_EQ(texture.initCount, 0) << "no re-initialisation";
    EXPECT_EQ(texture.PixelData(), memory);
    EXPECT_TRUE(texture.HasMipMap()) << "keeps its mip flag";

    // Another size is re-initialised with the texture's mip flag.
    const std::vector<uint8_t> wider = MakeJPEG(16, 8, 3, JCS_RGB, std::vector<uint8_t>(16 * 8 * 3, 200));
    // 16 x 8 differs from the current 8 x 8, so this load brings the count from 0 to 1.
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, wider.data(), wider.size(), false));
    EXPECT_EQ(texture.initCount, 1);
    EXPECT_TRUE(texture.HasMipMap());
}

TEST(ImageLoading, CMYKJPEGIsRefused)
{
    const std::vector<uint8_t> jpeg = MakeJPEG(8, 8, 4, JCS_CMYK, std::vector<uint8_t>(8 * 8 * 4, 10));
    ImageTargetForTests texture;
    texture.Reset(4, 4, kTexFormatARGB32, false);
    EXPECT_FALSE(LoadJPEGIntoTexture(texture, jpeg.data(), jpeg.size()));
    // The JPEG loader by itself only reports failure and leaves the texture alone; putting in the
    // placeholder is the work of the general loader called next.
    EXPECT_EQ(texture.initCount, 0) << "the texture is left as it was";
    EXPECT_FALSE(LoadMemoryBufferIntoTexture(texture, jpeg.data(), jpeg.size(), false));
    ExpectPlaceholder(texture);
}

TEST(ImageLoading, ImagesTheTextureRefusesAreNotDecodedIntoIt)
{
    // The texture takes sides up to 16; a 32 x 8 image is refused by both
    // decoders, which write nothing into the old 2 x 2 memory.
    const std::vector<uint8_t> png = MakePNG(32, 8, PNG_FORMAT_RGB, std::vector<uint8_t>(32 * 8 * 3, 1));
    const std::vector<uint8_t> jpeg = MakeJPEG(32, 8, 3, JCS_RGB, std::vector<uint8_t>(32 * 8 * 3, 1));
    for (const std::vector<uint8_t>* file : {&png, &jpeg})
    {
        // With a limit of 16 the 32 pixel width is refused, but the 8 x 8 placeholder still fits.
        ImageTargetForTests texture(16);
        texture.Reset(2, 2, kTexFormatARGB32, false);
        EXPECT_FALSE(LoadMemoryBufferIntoTexture(texture, file->data(), file->size(), false));
        ExpectPlaceholder(texture);
    }
}

TEST(ImageLoading, ValidImageDimensions)
{
    EXPECT_TRUE(IsValidImageDimensions(10000, 10000));
    // A side of zero passes: the function checks for sizes too large, not for empty ones.
    EXPECT_TRUE(IsValidImageDimensions(0, 5));
    // 134217727 * 16 = 2147483632 still fits a signed 32-bit integer; one pixel more makes
    // 2147483648, which does not.
    EXPECT_TRUE(IsValidImageDimensions(134217727, 1));
    EXPECT_FALSE(IsValidImageDimensions(134217728, 1)) << "16 bytes a pixel no longer fit";
    // 65536 * 65536 is 2 to the power of 32, which would wrap to 0 in 32 bits, so a plain 32-bit
    // product would wrongly look small.
    EXPECT_FALSE(IsValidImageDimensions(65536, 65536));
    EXPECT_FALSE(IsValidImageDimensions(-3, 1)) << "4,294,967,293 as unsigned";
    EXPECT_FALSE(IsValidImageDimensions(1, -1));
}

TEST(ImageEncoding, RoundTripThroughTheLoader)
{
    Image image(3, 2, kTexFormatRGBA32);
    // The 24 bytes run from 5 to 235 without a repeat, so a swapped row or channel cannot go
    // unnoticed.
    for (int i = 0; i < 24; ++i)
        image.GetImageData()[i] = uint8_t(i * 10 + 5);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodeImagePNG(image, png));
    ImageTargetForTests texture;
    ASSERT_TRUE(LoadPNGIntoTexture(texture, png.data(), png.size()));
    ASSERT_EQ(texture.GetDataWidth(), 3);
    ASSERT_EQ(texture.GetDataHeight(), 2);
    Image back(3, 2, kTexFormatRGBA32);
    // The blit brings the loaded pixels back to RGBA32 so that the bytes can be compared directly.
    // The exact match also shows that no gamma correction altered this file's colours.
    back.BlitImage(texture.Level0());
    EXPECT_EQ(std::vector<uint8_t>(back.GetImageData(), back.GetImageData() + 24),
              std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 24));

    // The image data's zlib header: deflate, and the level group of levels
    // 0 and 1 ("fastest"; the default level 6 writes 2).
    const std::string file(png.begin(), png.end());
    // A chunk's data follows its four-letter type, so offsets 4 and 5 are the two bytes of the
    // zlib header. With 78 01 the checks give 8 and 0; the default level's 78 9C would give 2 in
    // the second.
    const size_t data = file.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(uint8_t(file[data + 4]) & 0x0F, 8);
    EXPECT_EQ(uint8_t(file[data + 5]) >> 6, 0) << "compression level 1";

    std::string asString;
    ASSERT_TRUE(EncodeImagePNGToString(image, asString));
    EXPECT_EQ(std::vector<uint8_t>(asString.begin(), asString.end()), png);
}

TEST(ImageEncoding, RGB565IsWrittenAsRGBTopRowFirst)
{
    // Row 0 (bottom): red, green; row 1 (top): blue, white.
    const uint16_t words[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    // The stride of 4 bytes is two 16-bit pixels, so row 1 starts at words[2]. The words are
    // const, so the encoder must not write through this view.
    const ImageReference image(2, 2, 4, kTexFormatRGB565, const_cast<uint16_t*>(words));
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodeImagePNG(image, png));
    png_image read{};
    // libpng's simplified reader requires a zeroed structure with the version set before the first
    // call.
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&read, png.data(), png.size())) << read.message;
    EXPECT_EQ(read.format, png_uint_32(PNG_FORMAT_RGB)) << "8-bit RGB, no alpha";
    // The format stays the file's own, so the size is 2 * 2 * 3 = 12 bytes.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(read));
    // A row stride of 0 means tightly packed rows, top row first. The background may be null
    // because no alpha is being removed.
    ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(pixels, (std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}))
        << "the file's first row is image row 1";

    // png still holds the previous file here, so the check after it shows that a failed encoding
    // empties the output.
    EXPECT_FALSE(EncodeImagePNG(ImageReference(), png)) << "an empty view";
    EXPECT_TRUE(png.empty());
}
