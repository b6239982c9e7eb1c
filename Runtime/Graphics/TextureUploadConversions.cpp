/*
 * Supplies the graphics device with level sizes, software decoding to 4 bytes per pixel and format
 * conversion, all through one table of functions. InstallTextureConversions hands over the table's
 * address. The decoder and the converter then write into the caller's buffers with tightly packed
 * rows and keep nothing between calls.
 */
#include "Runtime/Graphics/TextureUploadConversions.h"
#include "Runtime/GfxDevice/TextureConversions.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cstring>
#include <vector>

namespace Mirel
{

namespace
{

// The ETC1 and DXT decoders write whole 4 x 4 blocks: a level whose sides
// are not multiples of 4 is decoded into a larger image first and its rows
// are then taken out tightly packed.
bool DecompressLevel(int format, int width, int height, const uint8_t* source, uint8_t* destination)
{
    if (width <= 0 || height <= 0)
        return false;
    // PVRTC is written with rows of the level's own width, so it needs no block-sized image.
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        return DecompressNativeTextureFormat(format, width, height, source, width, height, destination);
    const bool dxt = format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
    if (!dxt && format != kTexFormatETC_RGB4)
        return false;
    auto decode = [&](int destinationWidth, int destinationHeight, uint8_t* pixels)
    {
        return dxt ? DecompressDXTImage(format, width, height, source, destinationWidth, destinationHeight, pixels)
                   : DecompressNativeTextureFormat(format, width, height, source, destinationWidth, destinationHeight,
                                                   pixels);
    };
    const int blockWidth = (width + 3) & ~3;
    const int blockHeight = (height + 3) & ~3;
    if (blockWidth == width && blockHeight == height)
        return decode(width, height, destination);
    // A 6 x 3 level decodes into 8 x 4 pixels, 128 bytes; the loop below then takes 24 bytes from
    // each of the first three 32-byte rows.
    std::vector<uint8_t> blocks(size_t(blockWidth) * size_t(blockHeight) * 4);
    if (!decode(blockWidth, blockHeight, blocks.data()))
        return false;
    for (int row = 0; row < height; ++row)
        std::memcpy(destination + size_t(row) * size_t(width) * 4, blocks.data() + size_t(row) * size_t(blockWidth) * 4,
                    size_t(width) * 4);
    return true;
}

void ConvertLevel(int sourceFormat, const uint8_t* source, int destinationFormat, uint8_t* destination, int width,
                  int height)
{
    // GetRowBytes gives 0 for block formats, so both formats must be uncompressed. The cast only
    // satisfies ImageReference; from serves as the blit's source alone.
    const ImageReference from(width, height, GetRowBytes(width, sourceFormat), sourceFormat,
                              const_cast<uint8_t*>(source));
    const ImageReference to(width, height, GetRowBytes(width, destinationFormat), destinationFormat, destination);
    to.BlitImage(from, kImageBlitCopy);
}

// Lives as long as the program, so the address handed over stays valid. The entries must follow
// the member order of TextureConversions.
const TextureConversions kConversions = {&CalculateImageSize, &DecompressLevel, &ConvertLevel};

} // namespace

void InstallTextureConversions()
{
    SetTextureConversions(&kConversions);
}

} // namespace Mirel
