// PNG encoding through libpng.
//
// libpng reports errors by a longjmp to the jump buffer set in WritePNG,
// which holds no object with a destructor; the jump crosses only libpng's
// frames and the write callback. The converted copy of the image and the
// output buffer belong to the caller of WritePNG.

#include "Runtime/Graphics/ImageEncoding.h"

#include "Runtime/Graphics/Image.h"

#include <csetjmp>
#include <new>

#include <png.h>

namespace Mirel
{

namespace
{

constexpr int kPNGCompressionLevel = 1;
constexpr size_t kReservedOutputBytes = 4096;

struct PNGEncodeContext
{
    const uint8_t* pixels;
    int width;
    int height;
    int rowBytes;
    int colourType;
    std::vector<uint8_t>* buffer;
};

void AppendToBuffer(png_structp png, png_bytep data, png_size_t count)
{
    PNGEncodeContext* context = static_cast<PNGEncodeContext*>(png_get_io_ptr(png));
    bool full = false;
    try
    {
        context->buffer->insert(context->buffer->end(), data, data + count);
    }
    catch (const std::bad_alloc&)
    {
        full = true;
    }
    if (full)
        png_error(png, "Write Error");
}

void FlushNothing(png_structp)
{
}

void IgnoreEncoderWarning(png_structp, png_const_charp)
{
}

// No object with a destructor lives here: libpng's errors jump back into
// this function.
bool WritePNG(PNGEncodeContext* context)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreEncoderWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, context, AppendToBuffer, FlushNothing);
    png_set_compression_level(png, kPNGCompressionLevel);
    png_set_IHDR(png, info, png_uint_32(context->width), png_uint_32(context->height), 8, context->colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = context->height - 1; y >= 0; --y)
        png_write_row(png, context->pixels + ptrdiff_t(y) * context->rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool EncodeImagePNG(const ImageReference& image, std::vector<uint8_t>& buffer)
{
    buffer.clear();
    if (image.GetImageData() == nullptr)
        return false;
    const bool rgb = image.GetFormat() == kTexFormatRGB24 || image.GetFormat() == kTexFormatRGB565;
    Image converted(image.GetWidth(), image.GetHeight(), rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
    converted.BlitImage(image);
    if (converted.GetImageData() == nullptr)
        return false;
    buffer.reserve(kReservedOutputBytes);
    PNGEncodeContext context = {converted.GetImageData(),
                                converted.GetWidth(),
                                converted.GetHeight(),
                                converted.GetRowBytes(),
                                rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                                &buffer};
    if (!WritePNG(&context))
    {
        buffer.clear();
        return false;
    }
    return !buffer.empty();
}

bool EncodeImagePNGToString(const ImageReference& image, std::string& bytes)
{
    std::vector<uint8_t> buffer;
    if (!EncodeImagePNG(image, buffer))
        return false;
    bytes.assign(buffer.begin(), buffer.end());
    return true;
}

} // namespace Mirel
