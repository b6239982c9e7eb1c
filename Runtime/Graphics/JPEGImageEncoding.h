#pragma once

// Encoding RGB pixels as a JPEG file's bytes (baseline, 4:2:0 as libjpeg's
// defaults give it).

#include <cstdint>
#include <vector>

namespace Mirel
{

// rgb holds width x height pixels of 3 bytes, the top row first; quality is
// libjpeg's 1 to 100. False (and nothing in out) for a size of zero or
// below, or when the encoder fails.
bool EncodeJPEG(const uint8_t* rgb, int width, int height, int quality, std::vector<uint8_t>& out);

} // namespace Mirel
