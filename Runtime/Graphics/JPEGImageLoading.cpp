// JPEG bytes into a texture through libjpeg.
//
// libjpeg reports errors by a longjmp from its error exit. The jump lands in
// DecodeJPEG, which holds no object with a destructor, and crosses only
// libjpeg's frames and the memory source's callbacks (which hold none either):
// everything with a destructor runs in functions that return before libjpeg
// is called again.

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageLoadTarget.h"
#include "Runtime/Graphics/ImageLoading.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

// After jpeglib.h, which it needs.
#include <jerror.h>

namespace Mirel
{

namespace
{

// Decoding memory beyond this fails (libjpeg has no backing store here), so
// that hostile headers cannot ask for gigabytes.
constexpr long kMaxJPEGDecoderMemory = 768L * 1024 * 1024;

struct JPEGErrorManager
{
    jpeg_error_mgr standard;
    jmp_buf recovery;
};

// The library's source record followed by the two bytes of the end-of-image
// marker that is handed out when the data runs short.
struct JPEGMemorySourceRecord
{
    jpeg_source_mgr standard;
    JOCTET endOfImage[2];
    bool ranShort;
};

void JPEGErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<JPEGErrorManager*>(info->err)->recovery, 1);
}

void InitSource(j_decompress_ptr)
{
}

void TermSource(j_decompress_ptr)
{
}

// Called only when the data is used up: a truncated file ends with a fake
// end-of-image marker, and the loader learns that it ran short.
boolean FillInputBuffer(j_decompress_ptr info)
{
    JPEGMemorySourceRecord* source = reinterpret_cast<JPEGMemorySourceRecord*>(info->src);
    WARNMS(info, JWRN_JPEG_EOF);
    source->ranShort = true;
    source->standard.next_input_byte = source->endOfImage;
    source->standard.bytes_in_buffer = 2;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    while (size_t(count) > source->bytes_in_buffer)
    {
        count -= long(source->bytes_in_buffer);
        (*source->fill_input_buffer)(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

struct JPEGDecodeContext
{
    jpeg_decompress_struct info;
    JPEGErrorManager error;
    ImageLoadTarget* texture;
    const uint8_t* data;
    size_t size;
    // The texture's level 0, image 0, once it has the decoded size.
    uint8_t* pixels;
    int rowBytes;
};

// The whole block is there from the start.
void JPEGMemorySource(j_decompress_ptr info, const uint8_t* data, size_t size)
{
    JPEGMemorySourceRecord* source = static_cast<JPEGMemorySourceRecord*>((*info->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JPEGMemorySourceRecord)));
    source->standard.init_source = InitSource;
    source->standard.fill_input_buffer = FillInputBuffer;
    source->standard.skip_input_data = SkipInputData;
    source->standard.resync_to_restart = jpeg_resync_to_restart;
    source->standard.term_source = TermSource;
    source->standard.next_input_byte = data;
    source->standard.bytes_in_buffer = size;
    source->endOfImage[0] = 0xFF;
    source->endOfImage[1] = JPEG_EOI;
    source->ranShort = false;
    info->src = &source->standard;
}

// Gives the texture the decoded size in RGB24 (unless it has it already) and
// finds its pixels. Runs between libjpeg calls.
bool PrepareJPEGTexture(JPEGDecodeContext* context, int width, int height)
{
    ImageLoadTarget& texture = *context->texture;
    if (!IsValidImageDimensions(width, height))
        return false;
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height ||
        texture.GetTextureFormat() != kTexFormatRGB24)
    {
        if (!texture.InitTexture(width, height, kTexFormatRGB24, texture.HasMipMap() ? 1 : 0, 1))
            return false;
    }
    ImageReference view;
    if (!texture.GetWriteImageReference(&view, 0, 0) || view.GetImageData() == nullptr ||
        view.GetFormat() != kTexFormatRGB24 || view.GetWidth() != width || view.GetHeight() != height)
        return false;
    context->pixels = view.GetImageData();
    context->rowBytes = view.GetRowBytes();
    return true;
}

// No object with a destructor lives here: the library's error exit jumps
// back into this function.
bool DecodeJPEG(JPEGDecodeContext* context)
{
    jpeg_decompress_struct* info = &context->info;
    info->err = jpeg_std_error(&context->error.standard);
    context->error.standard.error_exit = JPEGErrorExit;
    if (setjmp(context->error.recovery))
    {
        jpeg_destroy_decompress(info);
        return false;
    }
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = kMaxJPEGDecoderMemory;
    JPEGMemorySource(info, context->data, context->size);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
    {
        jpeg_destroy_decompress(info);
        return false;
    }
    jpeg_calc_output_dimensions(info);
    const int components = info->out_color_components;
    const int width = int(info->output_width);
    const int height = int(info->output_height);
    // Only RGB and greyscale; the texture is checked before any memory of
    // the decoded size is asked for.
    if ((components != 3 && components != 1) || !PrepareJPEGTexture(context, width, height))
    {
        jpeg_destroy_decompress(info);
        return false;
    }
    jpeg_start_decompress(info);
    if (int(info->output_width) != width || int(info->output_height) != height || info->output_components != components)
    {
        jpeg_destroy_decompress(info);
        return false;
    }
    JSAMPARRAY scanline = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                     JDIMENSION(width) * JDIMENSION(components), 1);
    while (info->output_scanline < info->output_height)
    {
        const int line = int(info->output_scanline);
        if (jpeg_read_scanlines(info, scanline, 1) != 1)
            break;
        uint8_t* row = context->pixels + ptrdiff_t(height - 1 - line) * context->rowBytes;
        const JSAMPLE* samples = scanline[0];
        if (components == 3)
            std::memcpy(row, samples, size_t(width) * 3);
        else
            for (int x = 0; x < width; ++x)
                row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = samples[x];
    }
    jpeg_finish_decompress(info);
    const bool complete = !reinterpret_cast<JPEGMemorySourceRecord*>(info->src)->ranShort;
    jpeg_destroy_decompress(info);
    return complete;
}

} // namespace

bool LoadJPEGIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
        return false;
    JPEGDecodeContext context;
    std::memset(&context, 0, sizeof(context));
    context.texture = &texture;
    context.data = data;
    context.size = size;
    return DecodeJPEG(&context);
}

} // namespace Mirel
