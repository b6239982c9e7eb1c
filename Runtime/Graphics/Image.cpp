/*
 * Holds uncompressed pixels and converts, clips, pads, reduces and writes them. ImageReference
 * only points at memory, while Image derives from it and frees its block when destroyed, so a view
 * taken of an Image must not outlive those pixels. Conversion and resampling go through BlitImage,
 * which describes both views to prcore::Blit; ReformatImage and CreateMipMaps build on it.
 * CopyBlockImagePadded and SetImagePixelBlock instead work on raw buffers, whose sizes the caller
 * must state correctly.
 */
#include "Runtime/Graphics/Image.h"

#include "Platform/prcore/Blitter.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace Mirel
{

namespace
{

// The lines the pixel-block reports carry, whatever their place in this file.
constexpr int kPixelBlockCompressedLine = 1047;
constexpr int kPixelBlockSizeLine = 1052;
constexpr int kPixelBlockArrayLine = 1059;
constexpr int kPixelBlockBoundsLine = 1065;
constexpr int kPixelBlockFormatLine = 1141;

const char kUnsupportedPixelBlockFormat[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

// How the converter describes each uncompressed format; formats it cannot
// convert get an empty description.
prcore::PixelFormat GetConverterFormat(int format)
{
    using prcore::PixelFormat;
    const uint32_t integer = prcore::kPixelFormatInteger;
    switch (format)
    {
    case kTexFormatAlpha8:
        return PixelFormat(8, 0, 0, 0, 0xFF, integer);
    case kTexFormatARGB4444:
        return PixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000, integer);
    case kTexFormatRGB24:
    case kTexFormatRGB24Alternate:
        return PixelFormat(24, 0xFF, 0xFF00, 0xFF0000, 0, integer);
    case kTexFormatRGBA32:
        // The masks are red, green, blue and alpha over the pixel read as a little-endian number:
        // RGBA32 keeps red in byte 0, hence 0xFF, and ARGB32 keeps alpha there. SetImagePixelBlock
        // writes the same byte orders, so the two must change together.
        return PixelFormat(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, integer);
    case kTexFormatARGB32:
        return PixelFormat(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, integer);
    case kTexFormatRGBAFloat:
        return PixelFormat(128, 0, 0, 0, 0, prcore::kPixelFormatFloat);
    case kTexFormatRGB565:
        return PixelFormat(16, 0xF800, 0x07E0, 0x001F, 0, integer);
    default:
        return PixelFormat();
    }
}

prcore::Surface GetConverterSurface(const ImageReference& image)
{
    return prcore::Surface(image.GetWidth(), image.GetHeight(), image.GetRowBytes(),
                           GetConverterFormat(image.GetFormat()), image.GetImageData());
}

void ReportPixelBlock(const char* message, int line)
{
    ReportLogMessage(message, 0, MIREL_SOURCE_FILE, line, kLogModeError, 0, 0);
}

uint8_t FloatToByte(float value)
{
    // Clamped by negated tests, so that NaN becomes 0 as well: a NaN that
    // reached the integer conversion would be undefined.
    if (!(value > 0.0f))
        value = 0.0f;
    else if (value > 1.0f)
        value = 1.0f;
    // Adding 0.5 makes the truncation round to nearest: 0.5 becomes 128.
    return uint8_t(unsigned(0.5f + value * 255.0f));
}

} // namespace

ImageReference::ImageReference(int width, int height, int rowBytes, int format, void* image)
    : m_Format(format)
    , m_Width(width)
    , m_Height(height)
    , m_RowBytes(rowBytes)
{
    // Size and format are kept even when the pointer is refused, so test the data pointer for an
    // empty view, not the width.
    if (HasValidImageSize(width, height, format))
        m_Image = static_cast<uint8_t*>(image);
}

bool ImageReference::IsDifferentFrom(int width, int height, int format) const
{
    return m_Width != width || m_Height != height || m_Format != format;
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    ImageReference clipped;
    if (m_Image == nullptr)
        return clipped;
    x = std::clamp(x, 0, m_Width);
    y = std::clamp(y, 0, m_Height);
    clipped.m_Format = m_Format;
    clipped.m_RowBytes = m_RowBytes;
    // The end is limited to the image's edge: in an image 100 wide, x 90 with width 20 leaves 10.
    // The sum is 64-bit so that a huge width cannot overflow, and a negative width ends as 0.
    clipped.m_Width = int(std::max<int64_t>(std::min<int64_t>(int64_t(x) + width, m_Width) - x, 0));
    clipped.m_Height = int(std::max<int64_t>(std::min<int64_t>(int64_t(y) + height, m_Height) - y, 0));
    // The clipped view keeps the parent's row stride, so its rows are not adjacent in memory.
    clipped.m_Image = m_Image + ptrdiff_t(y) * m_RowBytes + ptrdiff_t(x) * GetBytesPerPixel(m_Format);
    return clipped;
}

void ImageReference::BlitImage(const ImageReference& source, ImageBlitMode mode) const
{
    if (m_Image == nullptr || source.m_Image == nullptr)
        return;
    prcore::Blit(GetConverterSurface(*this), GetConverterSurface(source), mode);
}

Image::Image(int width, int height, int format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    // The qualification is needed because the inherited GetRowBytes() without arguments hides the
    // free function.
    m_RowBytes = Mirel::GetRowBytes(width, format);
    if (!HasValidImageSize(width, height, format))
        return;
    m_Image = new uint8_t[size_t(GetBytesPerPixel(format)) + size_t(m_RowBytes) * size_t(height)];
}

Image::~Image()
{
    Release();
}

Image::Image(Image&& other) noexcept
    : ImageReference(other)
{
    // The source must give up the pointer, or both destructors would free the same pixels.
    other.m_Image = nullptr;
    other.m_Width = other.m_Height = other.m_RowBytes = other.m_Format = 0;
}

Image& Image::operator=(Image&& other) noexcept
{
    // Without this test a move onto itself would free the pixels and then clear the view.
    if (this != &other)
    {
        Release();
        static_cast<ImageReference&>(*this) = other;
        other.m_Image = nullptr;
        other.m_Width = other.m_Height = other.m_RowBytes = other.m_Format = 0;
    }
    return *this;
}

void Image::Release()
{
    // Size and format are left as they were, so a caller that goes on using the object must set
    // them again, as the move assignment does.
    delete[] m_Image;
    m_Image = nullptr;
}

void Image::ReformatImage(const ImageReference& source, int width, int height, int format, ImageBlitMode mode)
{
    // The new pixels are built in a separate image, so source may be this image itself, as it is
    // in ReformatIfDifferent; the old memory goes only at the move below. If the new size or
    // format is refused, the blit does nothing and this image ends up empty.
    Image reformatted(width, height, format);
    reformatted.BlitImage(source, mode);
    *this = std::move(reformatted);
}

void Image::ReformatIfDifferent(int width, int height, int format, ImageBlitMode mode)
{
    if (IsDifferentFrom(width, height, format))
        ReformatImage(*this, width, height, format, mode);
}

void PadImageBorder(const ImageReference& image, int validWidth, int validHeight)
{
    uint8_t* data = image.GetImageData();
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    if (data == nullptr || validWidth <= 0 || validHeight <= 0)
        return;
    validWidth = std::min(validWidth, width);
    validHeight = std::min(validHeight, height);
    const int bytes = GetBytesPerPixel(image.GetFormat());
    for (int y = 0; y < validHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* last = row + (validWidth - 1) * bytes;
        for (int x = validWidth; x < width; ++x)
            std::memcpy(row + x * bytes, last, size_t(bytes));
    }
    // This must follow the loop above, which has already filled the right part of this row;
    // copying it whole then puts the last valid pixel in the corner. Only the pixels' bytes are
    // copied, so any stride beyond them is untouched.
    const uint8_t* lastRow = image.GetRowPtr(validHeight - 1);
    for (int y = validHeight; y < height; ++y)
        std::memcpy(image.GetRowPtr(y), lastRow, size_t(width) * size_t(bytes));
}

void CreateMipMaps(uint8_t* data, int width, int height, int bytesPerPixel, int format)
{
    const int levels = CalculateMipMapCount(width, height, 1);
    int levelWidth = width;
    int levelHeight = height;
    for (int level = 1; level < levels; ++level)
    {
        // The levels lie one after another with tightly packed rows, so a level's offset is the
        // total size of the levels before it. Each pass reads what the previous pass wrote, so
        // they must run from large to small.
        const ImageReference source(levelWidth, levelHeight, levelWidth * bytesPerPixel, format,
                                    data + CalculateMipMapsSize(width, height, format, level - 1));
        // Each side halves, rounding down, and stops at 1: 8x2 goes to 4x1, 2x1 and 1x1.
        const int nextWidth = std::max(levelWidth / 2, 1);
        const int nextHeight = std::max(levelHeight / 2, 1);
        const ImageReference destination(nextWidth, nextHeight, nextWidth * bytesPerPixel, format,
                                         data + CalculateMipMapsSize(width, height, format, level));
        destination.BlitImage(source, kImageBlitBilinear);
        levelWidth = nextWidth;
        levelHeight = nextHeight;
    }
}

void CopyBlockImagePadded(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                          int destinationWidth, int destinationHeight, bool zeroFill)
{
    int blockWidth = 4;
    int blockHeight = 4;
    int blockBytes =
        (format == kTexFormatDXT1 || format == kTexFormatETC_RGB4 || format == kTexFormatATC_RGB4) ? 8 : 16;
    if (format >= kTexFormatFirstTiled && format <= kTexFormatLastTiled)
    {
        // The block of a tiled format is its own size at its own bit depth.
        blockWidth = 1;
        blockHeight = 1;
        GetTiledBlockSize(format, blockWidth, blockHeight);
        blockBytes = blockWidth * blockHeight * GetTiledBitsPerPixel(format) / 8;
    }
    // Partial blocks count as whole ones: 10 pixels in blocks of 4 make 3 blocks. A negative size
    // counts as 0.
    const int sourceBlocksX = (std::max(sourceWidth, 0) + blockWidth - 1) / blockWidth;
    const int sourceBlocksY = (std::max(sourceHeight, 0) + blockHeight - 1) / blockHeight;
    const int destinationBlocksX = (std::max(destinationWidth, 0) + blockWidth - 1) / blockWidth;
    const int destinationBlocksY = (std::max(destinationHeight, 0) + blockHeight - 1) / blockHeight;
    const size_t sourceRowBytes = size_t(sourceBlocksX) * size_t(blockBytes);
    const size_t destinationRowBytes = size_t(destinationBlocksX) * size_t(blockBytes);
    // Each row copies what both sides can hold. For DXT1, a source 8 pixels wide has 16 bytes per
    // block row and a destination 16 wide has 32, so 16 are copied and the other 16 are zeroed, or
    // keep their old contents without zeroFill.
    const size_t copiedBytes = std::min(sourceRowBytes, destinationRowBytes);
    const int copiedRows = std::min(sourceBlocksY, destinationBlocksY);
    for (int row = 0; row < copiedRows; ++row)
    {
        uint8_t* target = destination + size_t(row) * destinationRowBytes;
        std::memcpy(target, source + size_t(row) * sourceRowBytes, copiedBytes);
        if (zeroFill)
            std::memset(target + copiedBytes, 0, destinationRowBytes - copiedBytes);
    }
    if (zeroFill && destinationBlocksY > copiedRows)
        std::memset(destination + size_t(copiedRows) * destinationRowBytes, 0,
                    size_t(destinationBlocksY - copiedRows) * destinationRowBytes);
}

bool SetImagePixelBlock(uint8_t* data, int imageWidth, int imageHeight, int format, int x, int y, int blockWidth,
                        int blockHeight, int arraySize, const ColorRGBAf* colours)
{
    if (IsCompressedTextureFormat(format))
    {
        ReportPixelBlock(kUnsupportedPixelBlockFormat, kPixelBlockCompressedLine);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ReportPixelBlock("Width and height must be positive", kPixelBlockSizeLine);
        return false;
    }
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and slip past the
    // array size test. Both factors are known to be positive by now.
    const int64_t count = int64_t(blockWidth) * blockHeight;
    if (count > INT_MAX || arraySize < count)
    {
        ReportPixelBlock("Array size must be at least width*height", kPixelBlockArrayLine);
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > imageWidth || int64_t(y) + blockHeight > imageHeight)
    {
        ReportPixelBlock("Texture rectangle is out of bounds", kPixelBlockBoundsLine);
        return false;
    }
    // ARGB4444 and RGB565 have a converter description for BlitImage but no writer in the loop
    // below, so they are refused here, before a byte is written.
    if (format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatRGBA32 &&
        format != kTexFormatARGB32)
    {
        ReportPixelBlock(kUnsupportedPixelBlockFormat, kPixelBlockFormatLine);
        return false;
    }
    const int bytes = GetBytesPerPixel(format);
    const ColorRGBAf* colour = colours;
    for (int row = y; row < y + blockHeight; ++row)
    {
        // Image rows are taken as packed, with no stride: in an RGBA32 image 8 wide, (2, 1) is
        // pixel 10, at byte 40. The colour pointer is not reset between rows, so the colours must
        // be packed at blockWidth per row.
        uint8_t* pixel = data + (size_t(row) * size_t(imageWidth) + size_t(x)) * size_t(bytes);
        for (int column = 0; column < blockWidth; ++column, ++colour, pixel += bytes)
        {
            const uint8_t r = FloatToByte(colour->r), g = FloatToByte(colour->g), b = FloatToByte(colour->b),
                          a = FloatToByte(colour->a);
            switch (format)
            {
            case kTexFormatARGB32:
                pixel[0] = a, pixel[1] = r, pixel[2] = g, pixel[3] = b;
                break;
            case kTexFormatRGBA32:
                pixel[0] = r, pixel[1] = g, pixel[2] = b, pixel[3] = a;
                break;
            case kTexFormatRGB24:
                pixel[0] = r, pixel[1] = g, pixel[2] = b;
                break;
            // Only Alpha8 gets here after the format test above; the colour's red, green and blue
            // are dropped.
            default:
                pixel[0] = a;
                break;
            }
        }
    }
    return true;
}

} // namespace Mirel
