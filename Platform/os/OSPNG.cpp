#include "Platform/os/OSPNG.h"

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageEncoding.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Mirel
{

bool WritePNGFromRGBABottomUp(const std::string& path, const unsigned char* rgba, int width, int height,
                              std::string& error)
{
    if (width <= 0 || height <= 0 || rgba == nullptr)
    {
        error = "no pixels to write";
        return false;
    }
    // The engine's encoder: bottom-up images are its own convention, and an
    // RGB24 image becomes an RGB file.
    const ImageReference frame(width, height, width * 4, kTexFormatRGBA32, const_cast<unsigned char*>(rgba));
    Image rgb(width, height, kTexFormatRGB24);
    rgb.BlitImage(frame);
    std::vector<uint8_t> png;
    if (!EncodeImagePNG(rgb, png))
    {
        error = "the image could not be encoded";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written)
    {
        error = std::strerror(written ? errno : writeError);
        return false;
    }
    return true;
}

} // namespace Mirel
