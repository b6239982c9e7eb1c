#pragma once

// A 2D texture's pixels taken out into other images without the device: a
// level decoded and scaled or padded into a view, a compressed level copied
// block for block into a larger block image, and the two device-sized copies
// a texture whose sides are not powers of two is uploaded from.

#include "Runtime/Graphics/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Mirel
{

class SerializedTextureData;

// The smallest power of two at or above value (1 for 0 and below).
int NextPowerOfTwo(int value);
bool IsPowerOfTwo(int value);

// The mip level whose size best matches a view of viewWidth x viewHeight:
// how many halvings the larger power-of-two ratio of the two sides needs.
int GetMipLevelForSize(int width, int height, int viewWidth, int viewHeight);

// Fills the view from the best-matching level of one image: bilinearly
// scaled to the view's size, or copied into its corner with the rest
// clamp-to-edge padded. Compressed levels are decoded first (PVRTC, ETC1,
// DXT); formats without a decoder (ATC, tiled) give black. False when the
// texture holds no pixels or no such image.
bool ExtractTextureImage(const SerializedTextureData& texture, const ImageReference& view, bool scale, int image);

// Copies the best-matching level of one image of a compressed texture block
// for block into destination (blocks of viewWidth x viewHeight pixels),
// zeroing the blocks that receive nothing. False when the texture holds no
// pixels or no such image.
bool ExtractCompressedTextureImage(const SerializedTextureData& texture, uint8_t* destination, int viewWidth,
                                   int viewHeight, int image);

// Bytes that a resize leaves as they come (no zeroing pass): for buffers that
// are written whole before they are read.
template <typename T>
struct UninitializedAllocator : std::allocator<T>
{
    template <typename U>
    struct rebind
    {
        typedef UninitializedAllocator<U> other;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
typedef std::vector<uint8_t, UninitializedAllocator<uint8_t>> UploadBytes;

// What a 2D texture is uploaded from: its own pixels when the device takes
// them at their size; otherwise a copy stretched bilinearly to the next
// powers of two (RGBA32 for compressed formats) and a copy padded to them
// (the texture's format), each with a level chain when the texture has mip
// maps.
struct TextureUploadImages
{
    bool ownPixels = true;
    int width = 0; // the device size
    int height = 0;
    int mipCount = 1;
    int scaledFormat = 0;
    int paddedFormat = 0;
    // image after image, each imageSize bytes; empty for ownPixels
    int scaledImageSize = 0;
    int paddedImageSize = 0;
    UploadBytes scaled;
    UploadBytes padded;
};
// How the padded copy of a compressed format is filled: destination,
// view width, view height, image; false when nothing could be copied.
typedef std::function<bool(uint8_t*, int, int, int)> CompressedImageExtractor;
// ownPixels: whether the device takes the texture's own pixels (the
// texture's decision, from its sizes and the device's support; no copies are
// made). extractCompressed fills the padded copies of a compressed texture;
// empty: ExtractCompressedTextureImage of the texture.
TextureUploadImages PrepareTextureUploadImages(const SerializedTextureData& texture, bool ownPixels,
                                               const CompressedImageExtractor& extractCompressed = {});

} // namespace Mirel
