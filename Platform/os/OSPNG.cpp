#include "Platform/os/OSPNG.h"

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageEncoding.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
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
    // Written beside the target and renamed over it once whole: a disk that
    // fills up or a file-size limit leaves no partial image under the name.
    const std::string partial = path + ".partial-" + std::to_string(long(::getpid()));
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr)
    {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    if (!written || !closed)
    {
        error = std::strerror(!written ? writeError : closeError);
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0)
    {
        error = std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

} // namespace Mirel
