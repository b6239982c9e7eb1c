#pragma once

// Pixel memory: a view that owns nothing (ImageReference), an image that owns
// its pixels (Image), and the operations on them: conversion and resampling
// between formats, clipping, clamp-to-edge padding, mip-map generation, block
// copies of compressed images and the writing of float colours.
//
// Row 0 is the first row in memory; the engine stores images with row 0 at
// the bottom of the picture.

#include "Runtime/Graphics/TextureFormat.h"

#include <cstddef>
#include <cstdint>

namespace Mirel
{

struct ColorRGBAf;

enum ImageBlitMode
{
    kImageBlitCopy = 0,     // the overlapping rectangle, no resampling
    kImageBlitBilinear = 2, // resampled to the destination's size
};

class ImageReference
{
public:
    ImageReference() = default;
    // The pointer is kept only for a positive size in an uncompressed format
    // of 1 to 8; any other view is empty (null data).
    ImageReference(int width, int height, int rowBytes, int format, void* image);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    uint8_t* GetRowPtr(int row) const { return m_Image + ptrdiff_t(row) * m_RowBytes; }

    // Any of the three differs.
    bool IsDifferentFrom(int width, int height, int format) const;
    // The rectangle's part that lies inside the image, sharing its memory.
    ImageReference ClipImage(int x, int y, int width, int height) const;
    // Copies source into this view, converting between the formats; with
    // kImageBlitBilinear a source of another size is resampled to this one.
    // Nothing happens when either view is empty.
    void BlitImage(const ImageReference& source, ImageBlitMode mode = kImageBlitCopy) const;

protected:
    int m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

class Image : public ImageReference
{
public:
    Image() = default;
    // width x height pixels of the format, with one spare pixel beyond the
    // last row (a converter may write one pixel past it); no memory for a size
    // or format that ImageReference refuses.
    Image(int width, int height, int format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    // Replaces the pixels with source blitted into new memory of the given
    // size and format.
    void ReformatImage(const ImageReference& source, int width, int height, int format,
                       ImageBlitMode mode = kImageBlitCopy);
    void ReformatIfDifferent(int width, int height, int format, ImageBlitMode mode = kImageBlitCopy);

private:
    void Release();
};

// Repeats the last valid column into the columns right of validWidth and the
// last valid row (so padded) into the rows above validHeight.
void PadImageBorder(const ImageReference& image, int validWidth, int validHeight);

// Fills levels 1 and up of an uncompressed mip chain at data from level 0,
// each level the bilinear reduction of the one before.
void CreateMipMaps(uint8_t* data, int width, int height, int bytesPerPixel, int format);

// Copies a compressed image block row by block row into a destination of at
// least as many blocks each way; with zeroFill, the destination's blocks
// that receive nothing are zeroed.
void CopyBlockImagePadded(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                          int destinationWidth, int destinationHeight, bool zeroFill);

// Writes blockWidth x blockHeight float colours, row by row from (x, y), into
// an Alpha8, RGB24, RGBA32 or ARGB32 image of imageWidth x imageHeight
// pixels. Reports the reason and writes nothing on a bad request.
bool SetImagePixelBlock(uint8_t* data, int imageWidth, int imageHeight, int format, int x, int y, int blockWidth,
                        int blockHeight, int arraySize, const ColorRGBAf* colours);

} // namespace Mirel
