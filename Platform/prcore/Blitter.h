#pragma once

// Copies one surface into another, converting between any two masked integer
// pixel formats, and resampling bilinearly (16.16 fixed point) when asked.

#include "Platform/prcore/Surface.h"

namespace Mirel
{
namespace prcore
{

enum BlitMode
{
    // No resampling: the overlapping rectangle (the smaller width and height)
    // is copied row by row from row 0.
    kBlitCopy = 0,
    // The source is resampled to the destination's size with bilinear
    // filtering; equal sizes are a plain conversion.
    kBlitBilinear = 2,
};

// False when nothing was copied: an empty surface, a format the converter
// cannot read or write (a float format also reports "Float blitting is not
// supported in the standalone player"), or an unknown mode.
bool Blit(const Surface& destination, const Surface& source, int mode);

} // namespace prcore
} // namespace Mirel
