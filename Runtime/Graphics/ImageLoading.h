#pragma once

// Filling a texture from the bytes of a JPEG or PNG file, and encoding images
// as PNG. Files store their top row first; images keep row 0 at the bottom,
// so rows are walked in reverse both ways.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

class ImageLoadTarget;
class ImageReference;

// JPEG first, then PNG. Bytes that are neither (or are damaged or cut short)
// leave the 8 x 8 RGB24 placeholder (a red question mark on white) in the
// texture and give false. Either way the texture's pixels are then handed on
// (UpdateImageData). compress asks for a compressed texture; this player has
// no run-time compressor and always loads uncompressed.
bool LoadMemoryBufferIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size, bool compress);

// RGB24 pixels (greyscale as three equal channels). The texture is
// re-initialised only when its size or format differs. False when the bytes
// are no complete JPEG of one or three components.
bool LoadJPEGIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size);
// ARGB32 pixels, alpha 255 where the file has none; palettes, grey levels and
// transparency chunks expanded, 16-bit samples reduced to 8.
bool LoadPNGIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size);

// Each side below 4,294,967,293, their product without 32-bit overflow and
// at most 134,217,727 pixels (16 bytes each within a signed 32-bit size).
bool IsValidImageDimensions(int width, int height);

// The 8 x 8 RGB24 placeholder's 192 bytes, row 0 (the bottom) first.
const uint8_t* GetPlaceholderImageRGB24();

} // namespace Mirel
