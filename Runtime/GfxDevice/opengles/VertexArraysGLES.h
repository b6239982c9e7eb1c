#pragma once

// The GL client arrays that vertex data is drawn from. One process-wide mask
// mirrors which arrays are enabled, so that consecutive draws only toggle the
// arrays that change.

namespace Mirel
{

class ChannelAssigns;
class GfxDeviceGLES;

// Bits of the enabled-array mask.
enum VertexArrayBitGLES
{
    kArrayPosition = 2,
    kArrayColor = 4,
    kArrayNormal = 8,
    kArrayTexCoord0 = 0x20, // << unit
};

unsigned& EnabledVertexArraysGLES();

// Enables, points and disables the client arrays that the channel
// assignment needs from interleaved data (channel pointers by source
// channel; a missing channel's target is left out).
void SetupVertexArrays(GfxDeviceGLES& device, const ChannelAssigns& channels, const void* const channelPointers[6],
                       int stride, unsigned missingChannels);

} // namespace Mirel
