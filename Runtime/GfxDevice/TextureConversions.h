#pragma once

// What texture upload needs of the pixel formats, which live in the graphics
// layer above the device: level sizes, software decoding of block formats
// and conversion between uncompressed formats. The graphics layer installs
// its functions here (InstallTextureConversions); until then the device
// uploads nothing.

#include <cstdint>

namespace Mirel
{

struct TextureConversions
{
    // Bytes of one level of width x height pixels in the format.
    int (*calculateImageSize)(int width, int height, int format);
    // Decodes one level of a block format into width x height RGBA32 pixels
    // (red, green, blue, alpha bytes), rows tightly packed, row 0 first.
    // False, with nothing written, when there is no decoder for the format.
    bool (*decompress)(int format, int width, int height, const uint8_t* source, uint8_t* destination);
    // Converts width x height pixels between uncompressed formats, rows
    // tightly packed on both sides.
    void (*convert)(int sourceFormat, const uint8_t* source, int destinationFormat, uint8_t* destination, int width,
                    int height);
};

// Null until installed.
const TextureConversions* GetTextureConversions();
void SetTextureConversions(const TextureConversions* conversions);

} // namespace Mirel
