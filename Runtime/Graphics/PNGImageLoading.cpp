// PNG bytes into a texture through libpng.
//
// libpng reports errors by a longjmp to the jump buffer set in DecodePNG,
// which holds no object with a destructor; the jump crosses only libpng's
// frames and the read callback (which holds none either). Everything with a
// destructor runs in functions that return before libpng is called again.

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageLoadTarget.h"
#include "Runtime/Graphics/ImageLoading.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <png.h>

namespace Mirel
{

namespace
{

constexpr size_t kPNGSignatureBytes = 8;

struct PNGDecodeContext
{
    ImageLoadTarget* texture;
    const uint8_t* cursor;
    size_t remaining;
    png_structp png;
    png_infop info;
    png_bytep* rows;
    uint8_t* pixels;
    int rowBytes;
};

// A read past the end is an error: libpng must never work on bytes that
// were not there.
void ReadFromMemory(png_structp png, png_bytep destination, png_size_t count)
{
    PNGDecodeContext* context = static_cast<PNGDecodeContext*>(png_get_io_ptr(png));
    if (count > context->remaining)
        png_error(png, "Read Error");
    std::memcpy(destination, context->cursor, count);
    context->cursor += count;
    context->remaining -= count;
}

void IgnoreWarning(png_structp, png_const_charp)
{
}

// Gives the texture the decoded size in ARGB32 (unless it has it already) and
// finds its pixels. Runs between libpng calls.
bool PreparePNGTexture(PNGDecodeContext* context, int width, int height)
{
    ImageLoadTarget& texture = *context->texture;
    if (!IsValidImageDimensions(width, height))
        return false;
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height ||
        texture.GetTextureFormat() != kTexFormatARGB32)
    {
        if (!texture.InitTexture(width, height, kTexFormatARGB32, texture.HasMipMap() ? 1 : 0, 1))
            return false;
    }
    ImageReference view;
    if (!texture.GetWriteImageReference(&view, 0, 0) || view.GetImageData() == nullptr ||
        view.GetFormat() != kTexFormatARGB32 || view.GetWidth() != width || view.GetHeight() != height)
        return false;
    context->pixels = view.GetImageData();
    context->rowBytes = view.GetRowBytes();
    return true;
}

void DestroyPNG(PNGDecodeContext* context)
{
    png_destroy_read_struct(&context->png, &context->info, nullptr);
    std::free(context->rows);
    context->rows = nullptr;
}

// No object with a destructor lives here: libpng's errors jump back into
// this function.
bool DecodePNG(PNGDecodeContext* context)
{
    context->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
    if (context->png == nullptr)
        return false;
    context->info = png_create_info_struct(context->png);
    if (context->info == nullptr)
    {
        DestroyPNG(context);
        return false;
    }
    png_structp png = context->png;
    png_infop info = context->info;
    if (setjmp(png_jmpbuf(png)))
    {
        DestroyPNG(context);
        return false;
    }
    png_set_read_fn(png, context, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    png_set_strip_16(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_swap_alpha(png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (width > 10000000 || height > 10000000 || png_get_rowbytes(png, info) != size_t(width) * 4 ||
        !PreparePNGTexture(context, int(width), int(height)))
    {
        DestroyPNG(context);
        return false;
    }
    context->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (context->rows == nullptr)
    {
        DestroyPNG(context);
        return false;
    }
    for (png_uint_32 i = 0; i < height; ++i)
        context->rows[i] = context->pixels + ptrdiff_t(height - 1 - i) * context->rowBytes;
    png_read_image(png, context->rows);
    png_read_end(png, nullptr);
    DestroyPNG(context);
    return true;
}

} // namespace

bool LoadPNGIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size)
{
    if (data == nullptr || size < kPNGSignatureBytes || png_sig_cmp(data, 0, kPNGSignatureBytes) != 0)
        return false;
    PNGDecodeContext context;
    std::memset(&context, 0, sizeof(context));
    context.texture = &texture;
    context.cursor = data;
    context.remaining = size;
    return DecodePNG(&context);
}

} // namespace Mirel
