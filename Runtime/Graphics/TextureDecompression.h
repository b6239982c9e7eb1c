#pragma once

// Software decoders of the compressed formats that a device may lack: PVRTC
// (2 and 4 bits per pixel) and ETC1, into RGBA32 pixels (red, green, blue,
// alpha bytes), row 0 first.

#include <cstdint>

namespace Mirel
{

// source holds CalculateImageSize(width, height, format) bytes.
// PVRTC (30 to 33): width x height pixels with a row length of width; sides
// must be powers of two. ETC1 (34): every 4x4 block into a destination at
// least the image's size rounded up to multiples of 4, with destinationWidth
// as the row length. False, with nothing written, for any other format or a
// size the decoder cannot address.
bool DecompressNativeTextureFormat(int format, int width, int height, const uint8_t* source, int destinationWidth,
                                   int destinationHeight, uint8_t* destination);

void DecompressPVRTC4(const uint8_t* source, int width, int height, uint8_t* destination);
void DecompressPVRTC2(const uint8_t* source, int width, int height, uint8_t* destination);

// DXT1 (as opaque RGB: the fourth colour of three-colour blocks is black),
// DXT3 and DXT5 images into an RGBA32 destination at least the image's size
// rounded up to multiples of 4, with destinationWidth as the row length.
// Not part of DecompressNativeTextureFormat: the device uploads DXT data
// itself where it can, and this decoder serves where it cannot. False, with
// nothing written, for other formats or a destination too small.
bool DecompressDXTImage(int format, int width, int height, const uint8_t* source, int destinationWidth,
                        int destinationHeight, uint8_t* destination);

// One ETC1 block (its two big-endian words) into pixels (x0..x0+3,
// y0..y0+3) of an RGBA32 destination destinationWidth pixels wide.
void DecompressETC1Block(uint32_t high, uint32_t low, uint8_t* destination, int destinationWidth, int x0, int y0);

} // namespace Mirel
