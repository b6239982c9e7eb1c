#pragma once

// What a recorded stereo mix (interleaved left and right floats) sounds like:
// its loudness per channel and where it is not silent.

#include <cmath>
#include <cstddef>
#include <vector>

namespace Mirel
{

// The root mean square of one channel (0 left, 1 right).
inline double MixRms(const std::vector<float>& stereo, int channel)
{
    double sum = 0;
    const size_t frames = stereo.size() / 2;
    for (size_t i = 0; i < frames; ++i)
        sum += double(stereo[i * 2 + size_t(channel)]) * stereo[i * 2 + size_t(channel)];
    return frames ? std::sqrt(sum / double(frames)) : 0.0;
}

// The first frame whose left sample is not silent, or -1.
inline long FirstSounding(const std::vector<float>& stereo)
{
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        if (std::fabs(stereo[i * 2]) > 1e-6f)
            return long(i);
    return -1;
}

// The frames whose left sample is not silent.
inline size_t SoundingFrames(const std::vector<float>& stereo)
{
    size_t count = 0;
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        count += std::fabs(stereo[i * 2]) > 1e-6f ? 1 : 0;
    return count;
}

} // namespace Mirel
