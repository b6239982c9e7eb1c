/*
 * Gives the byte sizes that fix the layout of interleaved vertices: mask 0x5, position and colour,
 * has a stride of 12 + 4 = 16.
 */
#include "Runtime/GfxDevice/VertexChannels.h"

namespace Mirel
{

int GetVertexChannelSize(int channel)
{
    static const int kSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
    // An index out of range, kShaderChannelNone included, takes no bytes.
    return channel >= 0 && channel < kShaderChannelCount ? kSizes[channel] : 0;
}

int GetVertexStride(unsigned channelMask)
{
    int stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (channelMask & (1u << channel))
            stride += GetVertexChannelSize(channel);
    return stride;
}

} // namespace Mirel
