/*
 * Decodes one ETC1 block, given as two 32-bit words, into a 4x4 square of red, green, blue, alpha
 * bytes. The high word yields two base colours, a modifier table for each and the flip bit; the
 * low word yields each pixel's index into its half's table.
 */
#include "Runtime/Graphics/TextureDecompression.h"

#include <algorithm>

namespace Mirel
{

namespace
{

// Rows of (large negative, small negative, small positive, large positive).
const int kETC1Modifiers[8][4] = {{-8, -2, 2, 8},     {-17, -5, 5, 17},   {-29, -9, 9, 29},     {-42, -13, 13, 42},
                                  {-60, -18, 18, 60}, {-80, -24, 24, 80}, {-106, -33, 33, 106}, {-183, -47, 47, 183}};
// A pixel's 2-bit index picks: 0 small positive, 1 large positive, 2 small
// negative, 3 large negative.
const int kETC1IndexColumn[4] = {2, 3, 1, 0};

uint8_t Expand5(uint8_t value)
{
    return uint8_t((value << 3) | (value >> 2));
}

} // namespace

// The destination must have room for all 16 pixels at (x0, y0), as nothing is clipped;
// destinationWidth counts pixels.
void DecompressETC1Block(uint32_t high, uint32_t low, uint8_t* destination, int destinationWidth, int x0, int y0)
{
    const bool differential = (high & 2) != 0;
    const bool flip = (high & 1) != 0;
    const int tables[2] = {int((high >> 5) & 7), int((high >> 2) & 7)};
    int base[2][3];
    if (!differential)
    {
        for (int channel = 0; channel < 3; ++channel)
        {
            const int shift = 28 - channel * 8;
            // Four bits per channel for each half; 17 takes 15 to 255.
            base[0][channel] = int((high >> shift) & 0xF) * 17;
            base[1][channel] = int((high >> (shift - 4)) & 0xF) * 17;
        }
    }
    else
    {
        for (int channel = 0; channel < 3; ++channel)
        {
            const int shift = 27 - channel * 8;
            const uint8_t first = uint8_t((high >> shift) & 0x1F);
            // A signed 3-bit step from the first colour: 6 means -2, so a first value of 10 gives
            // 8, which expands to 66.
            int difference = int((high >> (shift - 3)) & 7);
            if (difference >= 4)
                difference -= 8;
            // Invalid sums (outside 0..31) wrap in 8 bits, as the format leaves them.
            const uint8_t second = uint8_t(first + difference);
            base[0][channel] = Expand5(first);
            base[1][channel] = Expand5(second);
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            // Pixels are numbered down the columns: column 1, row 2 is bit 6, with its high index
            // bit at 22.
            const int bit = i * 4 + j;
            const int index = int(((low >> (bit + 16)) & 1) << 1 | ((low >> bit) & 1));
            // Unflipped halves are columns 0-1 and 2-3; flipped halves are rows 0-1 and 2-3.
            const int subBlock = (flip ? j : i) < 2 ? 0 : 1;
            const int modifier = kETC1Modifiers[tables[subBlock]][kETC1IndexColumn[index]];
            uint8_t* pixel = destination + (size_t(y0 + j) * size_t(destinationWidth) + size_t(x0 + i)) * 4;
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = uint8_t(std::clamp(base[subBlock][channel] + modifier, 0, 255));
            pixel[3] = 255;
        }
    }
}

} // namespace Mirel
