/*
 * Decompresses DXT1, DXT3 and DXT5 images to four bytes per pixel in red, green, blue, alpha
 * order. DecompressDXTImage walks the 4x4 blocks row by row, decodes each into a 16-pixel scratch
 * array and copies that to the destination. The colour half is decoded first because it sets each
 * alpha to 255, which the alpha decoders then overwrite.
 */
#include "Runtime/Graphics/TextureDecompression.h"

#include "Runtime/Graphics/TextureFormat.h"

#include <cstddef>
#include <cstdint>

namespace Mirel
{

namespace
{

uint32_t ReadLittleEndian16(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
}

void Expand565(uint32_t colour, int rgb[3])
{
    const int r = int(colour >> 11) & 0x1F, g = int(colour >> 5) & 0x3F, b = int(colour) & 0x1F;
    // The top bits are repeated in the low bits that the shift leaves empty, so the full range is
    // reached: a 5-bit 31 becomes 248 | 7 = 255, and 0 stays 0.
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// The colour half of a block into the 16 pixels' red, green and blue. DXT3
// and DXT5 blocks always use four colours; a DXT1 block with colour 0 not
// above colour 1 uses three and black.
void DecodeColourBlock(const uint8_t* block, bool alwaysFourColours, uint8_t pixels[16][4])
{
    const uint32_t colour0 = ReadLittleEndian16(block);
    const uint32_t colour1 = ReadLittleEndian16(block + 2);
    int palette[4][3];
    Expand565(colour0, palette[0]);
    Expand565(colour1, palette[1]);
    const bool fourColours = alwaysFourColours || colour0 > colour1;
    for (int c = 0; c < 3; ++c)
    {
        if (fourColours)
        {
            // The blends lie at thirds between the endpoints: 255 and 0 give 170 here and 85
            // below.
            palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
            palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
        }
        else
        {
            palette[2][c] = (palette[0][c] + palette[1][c]) / 2;
            palette[3][c] = 0;
        }
    }
    const uint32_t indices =
        uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
    for (int i = 0; i < 16; ++i)
    {
        // Two bits per pixel, lowest first: pixel 5 takes bits 10 and 11.
        const int* colour = palette[(indices >> (2 * i)) & 3];
        pixels[i][0] = uint8_t(colour[0]);
        pixels[i][1] = uint8_t(colour[1]);
        pixels[i][2] = uint8_t(colour[2]);
        pixels[i][3] = 255;
    }
}

void DecodeExplicitAlpha(const uint8_t* block, uint8_t pixels[16][4])
{
    for (int i = 0; i < 16; ++i)
    {
        // Two pixels share a byte, low half first: pixel 5 reads the high four bits of byte 2.
        const int value = (block[i / 2] >> (4 * (i % 2))) & 0xF;
        // Multiplying by 17 spreads 0..15 evenly over 0..255, since 15 * 17 = 255.
        pixels[i][3] = uint8_t(value * 17);
    }
}

void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t pixels[16][4])
{
    const int alpha0 = block[0], alpha1 = block[1];
    int palette[8] = {alpha0, alpha1};
    // The order of the endpoints selects the palette. With alpha0 larger there are six blends in
    // sevenths: 70 and 0 give 60, 50, 40, 30, 20, 10. Otherwise there are four blends in fifths,
    // then plain 0 and 255.
    if (alpha0 > alpha1)
        for (int i = 2; i < 8; ++i)
            palette[i] = ((8 - i) * alpha0 + (i - 1) * alpha1) / 7;
    else
    {
        for (int i = 2; i < 6; ++i)
            palette[i] = ((6 - i) * alpha0 + (i - 1) * alpha1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    // Sixteen 3-bit indices fill 48 bits, more than 32 bits can hold; pixel 15 uses bits 45 to 47.
    uint64_t indices = 0;
    for (int b = 0; b < 6; ++b)
        indices |= uint64_t(block[2 + b]) << (8 * b);
    for (int i = 0; i < 16; ++i)
        pixels[i][3] = uint8_t(palette[(indices >> (3 * i)) & 7]);
}

} // namespace

bool DecompressDXTImage(int format, int width, int height, const uint8_t* source, int destinationWidth,
                        int destinationHeight, uint8_t* destination)
{
    if (format != kTexFormatDXT1 && format != kTexFormatDXT3 && format != kTexFormatDXT5)
        return false;
    // Blocks are written whole, so the destination must cover the size rounded up to fours: a
    // width of 5 needs 8. The 64-bit sum keeps the rounding from overflowing.
    if (width <= 0 || height <= 0 || source == nullptr || destination == nullptr ||
        destinationWidth < (int64_t(width) + 3) / 4 * 4 || destinationHeight < (int64_t(height) + 3) / 4 * 4)
        return false;
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    const int blocksX = (width + 3) / 4;
    const int blocksY = (height + 3) / 4;
    uint8_t pixels[16][4];
    for (int by = 0; by < blocksY; ++by)
    {
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* block = source + (size_t(by) * size_t(blocksX) + size_t(bx)) * size_t(blockBytes);
            if (format == kTexFormatDXT1)
                DecodeColourBlock(block, false, pixels);
            else
            {
                DecodeColourBlock(block + 8, true, pixels);
                if (format == kTexFormatDXT3)
                    DecodeExplicitAlpha(block, pixels);
                else
                    DecodeInterpolatedAlpha(block, pixels);
            }
            for (int i = 0; i < 16; ++i)
            {
                uint8_t* pixel =
                    destination +
                    ((size_t(by) * 4 + size_t(i / 4)) * size_t(destinationWidth) + size_t(bx) * 4 + size_t(i % 4)) * 4;
                for (int c = 0; c < 4; ++c)
                    pixel[c] = pixels[i][c];
            }
        }
    }
    return true;
}

} // namespace Mirel
