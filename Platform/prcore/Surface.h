#pragma once

// A rectangle of pixels in memory that the converter reads or writes: row 0
// at image, each next row pitch bytes further. Owns nothing.

#include "Platform/prcore/PixelFormat.h"

#include <cstdint>

namespace Mirel
{
namespace prcore
{

struct Surface
{
    Surface() = default;
    Surface(int width_, int height_, int pitch_, const PixelFormat& format_, uint8_t* image_)
        : width(width_)
        , height(height_)
        , pitch(pitch_)
        , format(format_)
        , image(image_)
    {
    }

    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelFormat format;
    uint8_t* image = nullptr;
};

} // namespace prcore
} // namespace Mirel
