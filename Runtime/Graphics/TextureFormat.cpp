/*
 * Works out how many bytes an image, a row or a mip chain takes in each pixel layout. Image and
 * chain sizes come from ImageBytes, which counts in 64 bits, and are cut off at INT_MAX on the way
 * out. Uncompressed layouts take their cost from one table, the tiled ones from another, and the
 * remaining block formats from formulas in the switch.
 */
#include "Runtime/Graphics/TextureFormat.h"

#include "Runtime/BaseClasses/Tags.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace Mirel
{

namespace
{

const int kBytesPerPixel[21] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

struct TiledFormat
{
    int blockWidth;
    int blockHeight;
    int bitsPerPixel;
};
// In code order from kTexFormatFirstTiled. Block sides must stay powers of two, because the
// rounding masks with the negated side.
const TiledFormat kTiledFormats[8] = {{8, 8, 4},  {8, 4, 8},  {8, 4, 8},  {4, 4, 16},
                                      {4, 4, 16}, {4, 4, 16}, {4, 4, 32}, {8, 8, 4}};

bool IsTiled(int format)
{
    return format >= kTexFormatFirstTiled && format <= kTexFormatLastTiled;
}

int Saturate(int64_t bytes)
{
    return bytes > INT_MAX ? INT_MAX : int(bytes);
}

int64_t ImageBytes(int64_t width, int64_t height, int format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
        // Part blocks count whole: 5 x 5 pixels take 2 x 2 blocks, 32 bytes at 8 bytes a block.
        return ((width + 3) / 4) * ((height + 3) / 4) * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
        return ((width + 3) / 4) * ((height + 3) / 4) * 16;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        // Small levels are charged as 8 x 8 pixels, so a 1 x 1 level still takes 32 bytes.
        return (std::max<int64_t>(width, 8) * std::max<int64_t>(height, 8) * 4 + 7) / 8;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        return (std::max<int64_t>(width, 16) * std::max<int64_t>(height, 8) * 2 + 7) / 8;
    case kTexFormatETC_RGB4:
        return (std::max<int64_t>(width, 4) * std::max<int64_t>(height, 4) * 4 + 7) / 8;
    default:
        break;
    }
    if (IsTiled(format))
    {
        const TiledFormat& tiled = kTiledFormats[format - kTexFormatFirstTiled];
        // With a block width of 8, a width of 13 gives 13 + 7 = 20, and masking with -8 leaves 16.
        const int64_t roundedWidth = (width + tiled.blockWidth - 1) & -int64_t(tiled.blockWidth);
        const int64_t roundedHeight = (height + tiled.blockHeight - 1) & -int64_t(tiled.blockHeight);
        return roundedWidth * roundedHeight * tiled.bitsPerPixel / 8;
    }
    return width * GetBytesPerPixel(format) * height;
}

} // namespace

bool IsValidTextureFormat(int format)
{
    return (format >= 1 && format <= 20) || (format >= 30 && format <= 36);
}

bool IsCompressedTextureFormat(int format)
{
    return (format >= 10 && format <= 20) || (format >= 30 && format <= 36);
}

int GetBytesPerPixel(int format)
{
    return format >= 0 && format <= 20 ? kBytesPerPixel[format] : 0;
}

void GetTiledBlockSize(int format, int& width, int& height)
{
    if (!IsTiled(format))
        return;
    const TiledFormat& tiled = kTiledFormats[format - kTexFormatFirstTiled];
    width = (width + tiled.blockWidth - 1) & -tiled.blockWidth;
    height = (height + tiled.blockHeight - 1) & -tiled.blockHeight;
}

int GetTiledBitsPerPixel(int format)
{
    return IsTiled(format) ? kTiledFormats[format - kTexFormatFirstTiled].bitsPerPixel : 0;
}

bool HasValidImageSize(int width, int height, int format)
{
    return width > 0 && height > 0 && format >= 1 && format <= 8;
}

int GetRowBytes(int width, int format)
{
    return Saturate(int64_t(width) * GetBytesPerPixel(format));
}

int CalculateImageSize(int width, int height, int format)
{
    return Saturate(ImageBytes(width, height, format));
}

int CalculateMipMapCount(int width, int height, int depth)
{
    // A negative side becomes 0 before the cast, which would otherwise set its top bit. 100 x 30
    // has highest bit 6, so 7 levels.
    const int highest =
        std::max({HighestBitIndex(uint32_t(std::max(width, 0))), HighestBitIndex(uint32_t(std::max(height, 0))),
                  HighestBitIndex(uint32_t(std::max(depth, 0)))});
    return 1 + std::max(highest, 0);
}

// For 8 x 8 DXT1 the four levels take 32 + 8 + 8 + 8 = 56 bytes; levelCount 0 gives 0, the offset
// of the first level.
int CalculateMipMapsSize(int width, int height, int format, int levelCount)
{
    int64_t total = 0;
    for (int level = 0; level < levelCount; ++level)
    {
        // Shifting a 32-bit int by 32 or more is undefined; at 31 both sides have already reached
        // the floor of 1.
        const int shift = std::min(level, 31);
        total += ImageBytes(std::max(width >> shift, 1), std::max(height >> shift, 1), format);
        if (total > INT_MAX)
            return INT_MAX;
    }
    return int(total);
}

int CalculateImageSizeWithMipMaps(int width, int height, int format)
{
    return CalculateMipMapsSize(width, height, format, CalculateMipMapCount(width, height, 1));
}

} // namespace Mirel
