#pragma once

// JPEG and PNG bytes made on the spot with libjpeg and libpng's own writers,
// so that image tests and fuzz seeds need no sample files. Pixels are given
// top row first, as the files store them.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace Mirel
{

// components 1 (JCS_GRAYSCALE), 3 (JCS_RGB) or 4 (JCS_CMYK); quality 95.
inline std::vector<uint8_t> MakeJPEGFixture(int width, int height, int components, J_COLOR_SPACE space,
                                            const std::vector<uint8_t>& topFirst, bool progressive = false)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    jpeg_mem_dest(&info, &output, &outputSize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(topFirst.data() + size_t(info.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(output, output + outputSize);
    jpeg_destroy_compress(&info);
    std::free(output);
    return bytes;
}

// A PNG through libpng's simplified writer (format: PNG_FORMAT_...); empty
// when the writer refuses. Colour-mapped formats take a colour map of
// colourMapEntries entries in the format's channels.
inline std::vector<uint8_t> MakePNGFixture(int width, int height, png_uint_32 format,
                                           const std::vector<uint8_t>& topFirst,
                                           const std::vector<uint8_t>& colourMap = {}, int colourMapEntries = 0)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    image.colormap_entries = png_uint_32(colourMapEntries);
    const void* map = colourMap.empty() ? nullptr : colourMap.data();
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, topFirst.data(), 0, map))
        return {};
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, topFirst.data(), 0, map))
        return {};
    bytes.resize(size);
    return bytes;
}

} // namespace Mirel
