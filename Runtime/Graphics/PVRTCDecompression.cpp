/*
 * Decodes PVRTC data of 4 or 2 bits per pixel into four bytes per pixel, red first and alpha last.
 * Each 8-byte block holds two colours, A and B, and a modulation word. A pixel's A and B are
 * interpolated between four neighbouring blocks, and its modulation value sets the mix of the two.
 * DecompressPVRTC walks the pixels, finds their blocks through the twiddled index and keeps those
 * four unpacked until a pixel needs another set.
 */
#include "Runtime/Graphics/TextureDecompression.h"

#include <cstring>

namespace Mirel
{

namespace
{

// The share of colour B in eighths, by modulation value: 0 gives pure A, 8 pure B.
const int kStandardWeights[4] = {0, 3, 5, 8};
// For 4-bit blocks with the mode bit set: values 1 and 2 both mix half and half, and 2 also clears
// the pixel's alpha.
const int kPunchThroughWeights[4] = {0, 4, 4, 8};

// Red, green, blue at 5 bits, alpha at 4.
struct PVRTCColour
{
    int r, g, b, a;
};

struct PVRTCBlock
{
    PVRTCColour a;
    PVRTCColour b;
    uint32_t modulation;
    bool modeBit;
};

// Built byte by byte, so the source needs no alignment and the machine's byte order does not
// matter.
uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Repeats the top bit at the bottom so that the full range is reached: 15 becomes 31, 8 becomes
// 17, 0 stays 0.
int Widen4To5(int value)
{
    return (value << 1) | (value >> 3);
}

// Colour A has one bit less of blue than colour B.
PVRTCColour UnpackPVRTCColour(uint32_t colour, bool isColourA)
{
    PVRTCColour out;
    // Bit 15 marks an opaque colour of 5 bits per channel; without it, three bits go to alpha and
    // the channels shrink.
    if (colour & 0x8000)
    {
        out.r = int((colour >> 10) & 0x1F);
        out.g = int((colour >> 5) & 0x1F);
        // Bit 0 of colour A's half is the block's mode bit, so its blue starts at bit 1.
        if (isColourA)
        {
            const int blue = int((colour >> 1) & 0xF);
            out.b = (blue << 1) | (blue >> 3);
        }
        else
            out.b = int(colour & 0x1F);
        out.a = 15;
    }
    else
    {
        // Doubling three bits gives at most 14, so the full 15 comes only from the opaque form.
        out.a = int((colour >> 12) & 7) << 1;
        out.r = Widen4To5(int((colour >> 8) & 0xF));
        out.g = Widen4To5(int((colour >> 4) & 0xF));
        if (isColourA)
        {
            // Three bits widen to five by repeating the top two: 5 (101) becomes 22 (10110).
            const int blue = int((colour >> 1) & 7);
            out.b = (blue << 2) | (blue >> 1);
        }
        else
            out.b = Widen4To5(int(colour & 0xF));
    }
    return out;
}

PVRTCBlock UnpackPVRTCBlock(const uint8_t* block)
{
    PVRTCBlock out;
    out.modulation = ReadLittleEndian32(block);
    const uint32_t colours = ReadLittleEndian32(block + 4);
    out.modeBit = (colours & 1) != 0;
    out.a = UnpackPVRTCColour(colours & 0xFFFE, true);
    out.b = UnpackPVRTCColour(colours >> 16, false);
    return out;
}

bool IsPVRTCPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Trailing zeros equal the logarithm only for a power of two, and the builtin is undefined for 0;
// the block counts passed in are powers of two of at least 2.
int Log2(int powerOfTwo)
{
    return __builtin_ctz(unsigned(powerOfTwo));
}

// Blocks are stored in twiddled order: the bits of the two block coordinates
// interleaved (y in the even bits) up to the smaller block count, the rest of
// the larger side's coordinate above them.
uint32_t TwiddledBlockIndex(uint32_t bx, uint32_t by, int blocksX, int blocksY)
{
    // With 4 x 2 blocks one bit of each coordinate is interleaved: block (3, 1) gets 1 | 2 = 3
    // from the low bits, and the rest of x, 1, adds 4, giving index 7.
    const int smaller = blocksX < blocksY ? blocksX : blocksY;
    const int interleavedBits = Log2(smaller);
    uint32_t index = 0;
    for (int k = 0; k < interleavedBits; ++k)
    {
        index |= ((by >> k) & 1) << (2 * k);
        index |= ((bx >> k) & 1) << (2 * k + 1);
    }
    const uint32_t rest = blocksX > blocksY ? bx >> interleavedBits : by >> interleavedBits;
    return index | rest << (2 * interleavedBits);
}

// The four blocks laid out as one picture, so that a pixel can read neighbours across a block
// edge. 4-bit blocks use only the left 8 columns.
struct Neighbourhood
{
    // Modulation value per pixel of the 2W x 8 pixels of the four blocks P Q / R S,
    // -1 where an interpolated 2-bit block carries none.
    int value[8][16];
    // Per pixel: its block's mode bit.
    bool mode[8][16];
};

void UnpackModulation(const PVRTCBlock& block, bool twoBit, Neighbourhood& hood, int originX, int originY)
{
    const int blockWidth = twoBit ? 8 : 4;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < blockWidth; ++column)
        {
            int value;
            // The first pixel sits in the lowest bits. In 4-bit data, row 1, column 2 reads bits
            // 12 and 13. A 2-bit block without the mode bit has one bit per pixel, widened to the
            // end values 0 and 3; with it, row 1, column 3 reads bits 10 and 11.
            if (!twoBit)
                value = int((block.modulation >> (2 * (row * 4 + column))) & 3);
            else if (!block.modeBit)
                value = (block.modulation >> (row * 8 + column)) & 1 ? 3 : 0;
            else if ((row + column) % 2 == 0)
                // The even pixels, 2 bits each in row order.
                value = int((block.modulation >> (2 * (row * 4 + column / 2))) & 3);
            else
                value = -1;
            hood.value[originY + row][originX + column] = value;
            hood.mode[originY + row][originX + column] = block.modeBit;
        }
    }
}

// Bilinear mix of four block values, kept as a sum scaled by 16 (4-bit) or 32 (2-bit) and then
// brought to 0 to 255. A 4-bit colour of 31 in all four blocks gives 496, halved to 248, plus 248
// >> 5 = 7, which is 255. Alpha 15 gives 240 + 15 = 255.
int Interpolate(int p, int q, int r, int s, int u, int v, bool twoBit, bool alpha)
{
    const int scale = twoBit ? 8 : 4;
    const int top = scale * p + u * (q - p);
    const int bottom = scale * r + u * (s - r);
    int c = 4 * top + v * (bottom - top);
    if (!twoBit)
    {
        if (alpha)
            return c + (c >> 4);
        c >>= 1;
        return c + (c >> 5);
    }
    if (alpha)
    {
        c >>= 1;
        return c + (c >> 4);
    }
    c >>= 2;
    return c + (c >> 5);
}

void DecompressPVRTC(const uint8_t* source, int width, int height, uint8_t* destination, bool twoBit)
{
    // The masks and the twiddling below need powers of two; for other sizes the destination is
    // left untouched.
    if (!IsPVRTCPowerOfTwo(width) || !IsPVRTCPowerOfTwo(height))
        return;
    const int blockWidth = twoBit ? 8 : 4;
    const int blocksX = width / blockWidth > 2 ? width / blockWidth : 2;
    const int blocksY = height / 4 > 2 ? height / 4 : 2;
    // The block grid spans at least 2 x 2 blocks; smaller images are decoded
    // at the grid's size and their corner is kept.
    const int gridWidth = blocksX * blockWidth;
    const int gridHeight = blocksY * 4;

    PVRTCBlock blocks[4];
    Neighbourhood hood;
    // No block has this index, so the first pixel loads all four.
    uint32_t current[4] = {~0u, ~0u, ~0u, ~0u};
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Interpolation runs between block centres, hence the shift by half a block. The mask
            // wraps the edges: on an 8-pixel grid of 4-bit blocks, x = 0 becomes 6, in block 1,
            // whose right neighbour is block 0.
            const uint32_t shiftedX = uint32_t(x - blockWidth / 2) & uint32_t(gridWidth - 1);
            const uint32_t shiftedY = uint32_t(y - 2) & uint32_t(gridHeight - 1);
            const uint32_t bx = shiftedX / uint32_t(blockWidth);
            const uint32_t by = shiftedY / 4;
            const uint32_t nextX = (bx + 1) % uint32_t(blocksX);
            const uint32_t nextY = (by + 1) % uint32_t(blocksY);
            const uint32_t wanted[4] = {
                TwiddledBlockIndex(bx, by, blocksX, blocksY), TwiddledBlockIndex(nextX, by, blocksX, blocksY),
                TwiddledBlockIndex(bx, nextY, blocksX, blocksY), TwiddledBlockIndex(nextX, nextY, blocksX, blocksY)};
            // Pixels next to each other mostly share their four blocks, so unpacking is repeated
            // only when the set changes.
            if (std::memcmp(wanted, current, sizeof(wanted)) != 0)
            {
                for (int i = 0; i < 4; ++i)
                {
                    blocks[i] = UnpackPVRTCBlock(source + size_t(wanted[i]) * 8);
                    UnpackModulation(blocks[i], twoBit, hood, (i & 1) * blockWidth, (i >> 1) * 4);
                    current[i] = wanted[i];
                }
            }

            const int u = int(shiftedX) % blockWidth;
            const int v = int(shiftedY) % 4;
            const PVRTCBlock &p = blocks[0], &q = blocks[1], &r = blocks[2], &s = blocks[3];
            const int colourA[4] = {Interpolate(p.a.r, q.a.r, r.a.r, s.a.r, u, v, twoBit, false),
                                    Interpolate(p.a.g, q.a.g, r.a.g, s.a.g, u, v, twoBit, false),
                                    Interpolate(p.a.b, q.a.b, r.a.b, s.a.b, u, v, twoBit, false),
                                    Interpolate(p.a.a, q.a.a, r.a.a, s.a.a, u, v, twoBit, true)};
            const int colourB[4] = {Interpolate(p.b.r, q.b.r, r.b.r, s.b.r, u, v, twoBit, false),
                                    Interpolate(p.b.g, q.b.g, r.b.g, s.b.g, u, v, twoBit, false),
                                    Interpolate(p.b.b, q.b.b, r.b.b, s.b.b, u, v, twoBit, false),
                                    Interpolate(p.b.a, q.b.a, r.b.a, s.b.a, u, v, twoBit, true)};

            // The pixel's own place in the neighbourhood.
            const int hx = u + blockWidth / 2;
            // Undoes the half-block shift: for x = 0 above, u is 2 and hx is 4, the first column
            // of the right-hand block.
            const int hy = v + 2;
            const int value = hood.value[hy][hx];
            int weight;
            bool transparent = false;
            if (!twoBit)
            {
                if (hood.mode[hy][hx])
                {
                    weight = kPunchThroughWeights[value];
                    transparent = value == 2;
                }
                else
                    weight = kStandardWeights[value];
            }
            else if (value >= 0)
                weight = kStandardWeights[value];
            else
            {
                // Pixels without a value form a checkerboard, so the four neighbours do have one.
                // hx runs from 4 to 11 and hy from 2 to 5, which keeps them inside the arrays.
                // Weights 8, 8, 8 and 0 give (24 + 2) / 4 = 6.
                const int sum = kStandardWeights[hood.value[hy - 1][hx]] + kStandardWeights[hood.value[hy + 1][hx]] +
                                kStandardWeights[hood.value[hy][hx - 1]] + kStandardWeights[hood.value[hy][hx + 1]];
                weight = (sum + 2) / 4;
            }

            uint8_t* pixel = destination + (size_t(y) * size_t(width) + size_t(x)) * 4;
            // With A at 0 and B at 255, weight 5 gives 1275 >> 3 = 159.
            for (int channel = 0; channel < 4; ++channel)
                pixel[channel] = uint8_t((8 * colourA[channel] + weight * (colourB[channel] - colourA[channel])) >> 3);
            if (transparent)
                pixel[3] = 0;
        }
    }
}

} // namespace

// The source holds at least 32 bytes even for a tiny image, as the grid never has fewer than 2 x 2
// blocks; the destination takes width x height x 4 bytes.
void DecompressPVRTC4(const uint8_t* source, int width, int height, uint8_t* destination)
{
    DecompressPVRTC(source, width, height, destination, false);
}

// Same buffer rules as the 4-bit form, but each block covers 8 x 4 pixels instead of 4 x 4.
void DecompressPVRTC2(const uint8_t* source, int width, int height, uint8_t* destination)
{
    DecompressPVRTC(source, width, height, destination, true);
}

} // namespace Mirel
