/*
 * Compresses tightly packed RGB rows into a JPEG in memory through libjpeg, then copies the
 * finished bytes to the caller's vector. Errors inside the library do not return normally: the
 * error exit jumps to the setjmp in EncodeJPEG, which then gives false.
 */
#include "Runtime/Graphics/JPEGImageEncoding.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace Mirel
{

namespace
{

struct JPEGEncodeError
{
    // Must stay first: the error exit casts a pointer to this member back to the whole record.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JPEGEncodeErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JPEGEncodeError*>(info->err)->jump, 1);
}

} // namespace

bool EncodeJPEG(const uint8_t* rgb, int width, int height, int quality, std::vector<uint8_t>& out)
{
    out.clear();
    if (rgb == nullptr || width <= 0 || height <= 0)
        return false;
    jpeg_compress_struct info;
    JPEGEncodeError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &JPEGEncodeErrorExit;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump))
    {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        out.clear();
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space, so that is set before; it also sets a default quality, so
    // jpeg_set_quality follows.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        // jpeg_write_scanlines advances next_scanline; at width 10, row 2 starts at byte 60.
        JSAMPROW row = const_cast<uint8_t*>(rgb) + size_t(info.next_scanline) * size_t(width) * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer's address and size are final only after jpeg_finish_compress.
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return !out.empty();
}

} // namespace Mirel
