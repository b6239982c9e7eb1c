/*
 * Fills a texture from a file's bytes by offering them to the JPEG decoder and then the PNG one,
 * and draws a small built-in picture when both refuse. The decoders size and fill the texture
 * themselves through ImageLoadTarget, after asking the size check here. The upload is requested
 * once, at the end of either path.
 */
#include "Runtime/Graphics/ImageLoading.h"

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageLoadTarget.h"

#include <cstring>

namespace Mirel
{

namespace
{

constexpr int kPlaceholderSize = 8;

#define W 255, 255, 255
#define R 255, 0, 0
// A red question mark on white, row 0 (the bottom of the picture) first.
const uint8_t kPlaceholderImage[kPlaceholderSize * kPlaceholderSize * 3] = {
    W, W, W, R, R, W, W, W, //
    W, W, W, R, R, W, W, W, //
    W, W, W, W, W, W, W, W, //
    W, W, W, R, R, W, W, W, //
    W, W, W, W, R, R, W, W, //
    W, R, R, W, W, R, R, W, //
    W, R, R, W, W, R, R, W, //
    W, W, R, R, R, R, W, W, //
};
#undef W
#undef R

void LoadPlaceholder(ImageLoadTarget& texture)
{
    if (!texture.InitTexture(kPlaceholderSize, kPlaceholderSize, kTexFormatRGB24, 0, 1))
        return;
    ImageReference view;
    if (!texture.GetWriteImageReference(&view, 0, 0) || view.GetImageData() == nullptr ||
        view.GetFormat() != kTexFormatRGB24 || view.GetWidth() != kPlaceholderSize ||
        view.GetHeight() != kPlaceholderSize)
        return;
    // Copied row by row, 24 bytes each, because the view's rows may lie further apart than that.
    for (int y = 0; y < kPlaceholderSize; ++y)
        std::memcpy(view.GetRowPtr(y), kPlaceholderImage + y * kPlaceholderSize * 3, kPlaceholderSize * 3);
}

} // namespace

const uint8_t* GetPlaceholderImageRGB24()
{
    return kPlaceholderImage;
}

bool IsValidImageDimensions(int width, int height)
{
    // A negative side becomes a huge unsigned one: -1 turns into 4294967295 and is refused below.
    const uint32_t w = uint32_t(width);
    const uint32_t h = uint32_t(height);
    if (w >= 4294967293u || h >= 4294967293u)
        return false;
    // In 32 bits, 65536 x 65536 would wrap to 0 and pass.
    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    return pixels <= 0xFFFFFFFFu && pixels < 134217728u;
}

bool LoadMemoryBufferIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size, bool)
{
    // A decoder that fails midway may already have resized the texture, so the placeholder sets
    // its own size.
    bool loaded = LoadJPEGIntoTexture(texture, data, size) || LoadPNGIntoTexture(texture, data, size);
    if (!loaded)
        LoadPlaceholder(texture);
    texture.UpdateImageData();
    return loaded;
}

} // namespace Mirel
