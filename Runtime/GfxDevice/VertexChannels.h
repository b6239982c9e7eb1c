#pragma once

// The six vertex channels a mesh supplies. Interleaved vertices hold the
// present channels in index order, tightly packed.

namespace Mirel
{

enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTangent = 5,
    kShaderChannelCount = 6,
};

enum ShaderChannelMask
{
    kShaderChannelsNone = 0,
    kShaderChannelVertexMask = 1 << kShaderChannelVertex,
    kShaderChannelNormalMask = 1 << kShaderChannelNormal,
    kShaderChannelColorMask = 1 << kShaderChannelColor,
    kShaderChannelTexCoord0Mask = 1 << kShaderChannelTexCoord0,
    kShaderChannelTexCoord1Mask = 1 << kShaderChannelTexCoord1,
    kShaderChannelTangentMask = 1 << kShaderChannelTangent,
    kShaderChannelsAll = (1 << kShaderChannelCount) - 1,
};

// Bytes of one element of the channel: 12, 12, 4, 8, 8, 16.
int GetVertexChannelSize(int channel);
// Sum of the sizes of the channels in the mask (bits 0-5).
int GetVertexStride(unsigned channelMask);

} // namespace Mirel
