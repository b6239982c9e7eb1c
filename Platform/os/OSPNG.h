#pragma once

// PNG files of screenshots: 8-bit RGB, no alpha, through the engine's PNG
// encoder.

#include <string>

namespace Mirel
{

// rgba: width x height 8-bit RGBA pixels, bottom row first (as the GL reads
// them); the file gets the rows top first and drops alpha. False with the
// reason in error when the file cannot be written; the path then holds what
// it held before (the image is written beside it and renamed over it).
bool WritePNGFromRGBABottomUp(const std::string& path, const unsigned char* rgba, int width, int height,
                              std::string& error);

} // namespace Mirel
