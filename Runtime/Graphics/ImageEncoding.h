#pragma once

// PNG bytes of an image: 8-bit RGB for RGB24 and RGB565 images, 8-bit RGBA
// for every other format; the image's last row (its top) is written first.
// zlib level 1: screenshots and saved textures favour speed over size.

#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

class ImageReference;

// False, with the buffer empty, for an empty view or a library failure.
bool EncodeImagePNG(const ImageReference& image, std::vector<uint8_t>& buffer);
bool EncodeImagePNGToString(const ImageReference& image, std::string& bytes);

} // namespace Mirel
