/*
 * Takes single levels out of a texture's serialized pixels and builds the power-of-two copies it
 * is uploaded from. Both extractors check HasImage first, pick a stored level with BestLevel and
 * find its bytes with LevelData; one then decodes where needed and blits, the other copies blocks.
 * PrepareTextureUploadImages sizes two buffers once, then fills them image by image and level by
 * level through views that point into them.
 */
#include "Runtime/Graphics/TextureImageExtraction.h"

#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/SerializedTextureData.h"
#include "Runtime/Graphics/TextureDecompression.h"

#include <algorithm>
#include <cstring>

namespace Mirel
{

namespace
{

// The stored chain is taken to run down to 1 x 1, so its length follows from the size alone.
int DataMipCount(const SerializedTextureData& texture)
{
    return texture.m_MipMap ? CalculateMipMapCount(texture.m_Width, texture.m_Height, 1) : 1;
}

// The size test asks for image + 1 complete images, since LevelData does no checks of its own. The
// product is taken in 64 bits so that large images cannot wrap it.
bool HasImage(const SerializedTextureData& texture, int image)
{
    return !texture.m_ImageData.empty() && texture.m_Width > 0 && texture.m_Height > 0 && image >= 0 &&
           image < texture.m_ImageCount &&
           int64_t(texture.m_ImageData.size()) >= int64_t(texture.m_CompleteImageSize) * (image + 1);
}

// A view can ask for a smaller level than is stored: a 100 x 60 texture has 7 levels but its 128 x
// 64 copy has 8, so the copy's last level reuses level 6.
int BestLevel(const SerializedTextureData& texture, int viewWidth, int viewHeight)
{
    return std::min(GetMipLevelForSize(texture.m_Width, texture.m_Height, viewWidth, viewHeight),
                    DataMipCount(texture) - 1);
}

// Images lie one after the other, each with its levels largest first. Call only after HasImage,
// with a level below DataMipCount.
const uint8_t* LevelData(const SerializedTextureData& texture, int image, int level)
{
    return texture.m_ImageData.data() + size_t(texture.m_CompleteImageSize) * size_t(image) +
           size_t(CalculateMipMapsSize(texture.m_Width, texture.m_Height, texture.m_TextureFormat, level));
}

} // namespace

int NextPowerOfTwo(int value)
{
    int power = 1;
    // Stops at 2^30, the largest power of two an int holds; another doubling would overflow. 100
    // gives 128, and 128 stays 128.
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

bool IsPowerOfTwo(int value)
{
    // Subtracting 1 flips the lowest set bit and those below it: 64 & 63 is 0, while 96 & 95
    // leaves 64.
    return value > 0 && (value & (value - 1)) == 0;
}

int GetMipLevelForSize(int width, int height, int viewWidth, int viewHeight)
{
    // Sizes are rounded up first, so 100 and 128 count alike. A 256 x 128 texture in a 60 x 60
    // view gives max(0, 8 - 6, 7 - 6) = 2; a larger view gives 0.
    auto highest = [](int value) { return HighestBitIndex(uint32_t(NextPowerOfTwo(value))); };
    return std::max({0, highest(width) - highest(viewWidth), highest(height) - highest(viewHeight)});
}

bool ExtractTextureImage(const SerializedTextureData& texture, const ImageReference& view, bool scale, int image)
{
    if (!HasImage(texture, image))
        return false;
    const int level = BestLevel(texture, view.GetWidth(), view.GetHeight());
    const int width = std::max(texture.m_Width >> level, 1);
    const int height = std::max(texture.m_Height >> level, 1);
    const int format = texture.m_TextureFormat;
    const uint8_t* data = LevelData(texture, image, level);

    // Declared outside the branch because source may point into its pixels, which must live until
    // the blit at the end.
    Image decoded;
    ImageReference source;
    if (IsCompressedTextureFormat(format))
    {
        // Decoded at whole blocks, then clipped back to the level's size;
        // without a decoder the level stays black.
        const int roundedWidth = (width + 3) / 4 * 4;
        const int roundedHeight = (height + 3) / 4 * 4;
        decoded = Image(roundedWidth, roundedHeight, kTexFormatRGBA32);
        std::memset(decoded.GetImageData(), 0, size_t(decoded.GetRowBytes()) * size_t(roundedHeight));
        // The second decoder runs only when the first returns false. Its own result is ignored,
        // since the zeroed pixels are the fallback.
        if (!DecompressNativeTextureFormat(format, width, height, data, roundedWidth, roundedHeight,
                                           decoded.GetImageData()))
            DecompressDXTImage(format, width, height, data, roundedWidth, roundedHeight, decoded.GetImageData());
        // PVRTC writes width x height pixels with rows of width.
        if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
            source = ImageReference(width, height, width * 4, kTexFormatRGBA32, decoded.GetImageData());
        else
            source = decoded.ClipImage(0, 0, width, height);
    }
    else
        source = ImageReference(width, height, GetRowBytes(width, format), format, const_cast<uint8_t*>(data));

    // Scaling stretches the level over the whole view. Copying keeps its size: a 100 x 60 level in
    // a 128 x 64 view leaves 28 columns and 4 rows for PadImageBorder.
    if (scale)
        view.BlitImage(source, kImageBlitBilinear);
    else
    {
        view.BlitImage(source, kImageBlitCopy);
        PadImageBorder(view, width, height);
    }
    return true;
}

bool ExtractCompressedTextureImage(const SerializedTextureData& texture, uint8_t* destination, int viewWidth,
                                   int viewHeight, int image)
{
    if (!HasImage(texture, image))
        return false;
    const int level = BestLevel(texture, viewWidth, viewHeight);
    // Nothing is decoded, so destination holds blocks of the texture's own format and needs room
    // for the whole view in it.
    CopyBlockImagePadded(texture.m_TextureFormat, LevelData(texture, image, level),
                         std::max(texture.m_Width >> level, 1), std::max(texture.m_Height >> level, 1), destination,
                         viewWidth, viewHeight, true);
    return true;
}

TextureUploadImages PrepareTextureUploadImages(const SerializedTextureData& texture, bool ownPixels,
                                               const CompressedImageExtractor& extractCompressed)
{
    TextureUploadImages images;
    const int format = texture.m_TextureFormat;
    // Device size, level count and formats are filled in even when the early return below leaves
    // both buffers empty.
    images.width = NextPowerOfTwo(texture.m_Width);
    images.height = NextPowerOfTwo(texture.m_Height);
    images.mipCount = texture.m_MipMap ? CalculateMipMapCount(images.width, images.height, 1) : 1;
    images.scaledFormat = IsCompressedTextureFormat(format) ? int(kTexFormatRGBA32) : format;
    images.paddedFormat = format;
    images.ownPixels = ownPixels;
    if (images.ownPixels || texture.m_ImageData.empty())
        return images;

    // Without mip maps a chain is one level: 100 x 60 in RGBA32 becomes 128 x 64 x 4 = 32768 bytes
    // per image, and a padded DXT1 copy 32 x 16 x 8 = 4096.
    auto chainSize = [&](int chainFormat)
    {
        return texture.m_MipMap ? CalculateImageSizeWithMipMaps(images.width, images.height, chainFormat)
                                : CalculateImageSize(images.width, images.height, chainFormat);
    };
    images.scaledImageSize = chainSize(images.scaledFormat);
    images.paddedImageSize = chainSize(images.paddedFormat);
    const size_t count = size_t(std::max(texture.m_ImageCount, 0));
    // Every level of an image the texture holds is written whole below (the
    // scaled copy stretched over it, the padded one copied and its border
    // repeated), so the chains are zeroed only where that does not hold: a
    // missing image, a compressed padded copy (whose extractor may leave
    // blocks alone) and the spare pixel after the chains. Zeroing them all
    // cost a few per cent of a start of the game.
    bool everyImage = true;
    for (int image = 0; image < int(count); ++image)
        everyImage = everyImage && HasImage(texture, image);
    auto prepare = [&](UploadBytes& bytes, int imageSize, int chainFormat, bool zero)
    {
        const size_t chains = size_t(imageSize) * count;
        // The spare pixel has the chain format's pixel size, so a block format gets none.
        bytes.resize(chains + size_t(GetBytesPerPixel(chainFormat)));
        std::fill(bytes.begin() + (zero ? 0 : std::ptrdiff_t(chains)), bytes.end(), uint8_t(0));
    };
    // Both buffers must reach their final size before the loops take pointers into them, as a
    // resize can move the bytes.
    prepare(images.scaled, images.scaledImageSize, images.scaledFormat, !everyImage);
    prepare(images.padded, images.paddedImageSize, images.paddedFormat,
            !everyImage || IsCompressedTextureFormat(format));
    for (int image = 0; image < int(count); ++image)
    {
        for (int level = 0; level < images.mipCount; ++level)
        {
            const int width = std::max(images.width >> level, 1);
            const int height = std::max(images.height >> level, 1);
            // The two copies share level sizes but not always a format, so each has its own
            // offsets.
            uint8_t* scaled = images.scaled.data() + size_t(images.scaledImageSize) * size_t(image) +
                              size_t(CalculateMipMapsSize(images.width, images.height, images.scaledFormat, level));
            uint8_t* padded = images.padded.data() + size_t(images.paddedImageSize) * size_t(image) +
                              size_t(CalculateMipMapsSize(images.width, images.height, images.paddedFormat, level));
            // The result can be ignored: for an image the texture lacks, false leaves the zeroed
            // bytes as they are.
            ExtractTextureImage(
                texture,
                ImageReference(width, height, GetRowBytes(width, images.scaledFormat), images.scaledFormat, scaled),
                true, image);
            if (IsCompressedTextureFormat(format) && extractCompressed)
                extractCompressed(padded, width, height, image);
            else if (IsCompressedTextureFormat(format))
                ExtractCompressedTextureImage(texture, padded, width, height, image);
            else
                ExtractTextureImage(texture, ImageReference(width, height, GetRowBytes(width, format), format, padded),
                                    false, image);
        }
    }
    return images;
}

} // namespace Mirel
