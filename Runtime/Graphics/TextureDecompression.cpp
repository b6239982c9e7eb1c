/*
 * Turns compressed images into RGBA32 by choosing a decoder from the format. PVRTC images are
 * handed over whole, while ETC1 images are walked block by block. Sizes and pointers are checked
 * before anything is written.
 */
#include "Runtime/Graphics/TextureDecompression.h"

#include "Runtime/Graphics/TextureFormat.h"

#include <cstring>

namespace Mirel
{

namespace
{

bool IsDecompressionPowerOfTwo(int value)
{
    // Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, 6 & 5 is 4.
    return value > 0 && (value & (value - 1)) == 0;
}

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    // Built byte by byte, so the result does not depend on the host's byte order.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// The image's byte size is not rounded to whole blocks (a 6 x 6 image holds
// 18 bytes, not four blocks): only the blocks that lie within it are read,
// the pixels of the others are zero.
void DecompressETC1(const uint8_t* source, int width, int height, int destinationWidth, uint8_t* destination)
{
    const int blocksX = (width + 3) / 4;
    const int blocksY = (height + 3) / 4;
    const size_t available = size_t(CalculateImageSize(width, height, kTexFormatETC_RGB4));
    for (int by = 0; by < blocksY; ++by)
    {
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const size_t offset = (size_t(by) * size_t(blocksX) + size_t(bx)) * 8;
            // For 6 x 6 the blocks at offsets 0 and 8 end within the 18 bytes; those at 16 and 24
            // do not and are zeroed.
            if (offset + 8 <= available)
            {
                DecompressETC1Block(ReadBigEndian32(source + offset), ReadBigEndian32(source + offset + 4), destination,
                                    destinationWidth, bx * 4, by * 4);
                continue;
            }
            for (int row = 0; row < 4; ++row)
                std::memset(destination + (size_t(by * 4 + row) * size_t(destinationWidth) + size_t(bx) * 4) * 4, 0,
                            16);
        }
    }
}

} // namespace

bool DecompressNativeTextureFormat(int format, int width, int height, const uint8_t* source, int destinationWidth,
                                   int destinationHeight, uint8_t* destination)
{
    if (width <= 0 || height <= 0 || source == nullptr || destination == nullptr)
        return false;
    switch (format)
    {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // The destination size is not consulted for PVRTC: the caller must provide width x height
        // x 4 bytes.
        if (!IsDecompressionPowerOfTwo(width) || !IsDecompressionPowerOfTwo(height))
            return false;
        DecompressPVRTC2(source, width, height, destination);
        return true;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        if (!IsDecompressionPowerOfTwo(width) || !IsDecompressionPowerOfTwo(height))
            return false;
        DecompressPVRTC4(source, width, height, destination);
        return true;
    case kTexFormatETC_RGB4:
        // Widened to 64 bits so that adding 3 cannot overflow; a width of 6 needs 8.
        if (destinationWidth < (int64_t(width) + 3) / 4 * 4 || destinationHeight < (int64_t(height) + 3) / 4 * 4)
            return false;
        DecompressETC1(source, width, height, destinationWidth, destination);
        return true;
    default:
        return false;
    }
}

} // namespace Mirel
