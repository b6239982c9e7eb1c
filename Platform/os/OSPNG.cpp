#include "Platform/os/OSPNG.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Mirel
{

namespace
{

void PNGError(png_structp png, png_const_charp message)
{
    std::string* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error)
        *error = message;
    png_longjmp(png, 1);
}

void PNGWarning(png_structp, png_const_charp)
{
}

} // namespace

bool WritePNGFromRGBABottomUp(const std::string& path, const unsigned char* rgba, int width, int height,
                              std::string& error)
{
    if (width <= 0 || height <= 0 || rgba == nullptr)
    {
        error = "no pixels to write";
        return false;
    }
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* source = rgba + size_t(height - 1 - y) * size_t(width) * 4;
        unsigned char* destination = rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x)
        {
            destination[x * 3 + 0] = source[x * 4 + 0];
            destination[x * 3 + 1] = source[x * 4 + 1];
            destination[x * 3 + 2] = source[x * 4 + 2];
        }
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = rgb.data() + size_t(y) * size_t(width) * 3;

    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        error = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, PNGError, PNGWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0)
    {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace Mirel
