#pragma once

// The pixel layouts of textures and images, named by one integer code in
// memory and in serialized data, and the byte sizes of images and mip chains
// in each layout.

namespace Mirel
{

enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatRGBAFloat = 6, // four 32-bit float channels; never converted
    kTexFormatRGB565 = 7,
    kTexFormatRGB24Alternate = 8, // the same bytes as RGB24
    kTexFormatSingle16 = 9,       // one 16-bit value per pixel
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatFirstTiled = 13,
    kTexFormatLastTiled = 20,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
};

// 1 to 20 and 30 to 36.
bool IsValidTextureFormat(int format);
// 10 to 20 and 30 to 36.
bool IsCompressedTextureFormat(int format);
// Bytes of one pixel of an uncompressed format; 0 for block formats and for
// codes outside the table (0 to 20).
int GetBytesPerPixel(int format);

// The tiled block formats 13 to 20: width and height rounded up to whole
// blocks, and their storage cost per pixel.
void GetTiledBlockSize(int format, int& width, int& height);
int GetTiledBitsPerPixel(int format);

// width > 0, height > 0 and an uncompressed format that pixel views address
// (1 to 8).
bool HasValidImageSize(int width, int height, int format);

int GetRowBytes(int width, int format);
// Bytes of one level. Sizes a texture can have (each side 0 to 10000) fit;
// larger ones give INT_MAX rather than a wrapped value.
int CalculateImageSize(int width, int height, int format);
// 1 + the largest highest-bit index of the three sides.
int CalculateMipMapCount(int width, int height, int depth);
// Bytes of the first levelCount levels, largest first: the offset of level
// levelCount inside a chain. INT_MAX when that does not fit.
int CalculateMipMapsSize(int width, int height, int format, int levelCount);
int CalculateImageSizeWithMipMaps(int width, int height, int format);

} // namespace Mirel
