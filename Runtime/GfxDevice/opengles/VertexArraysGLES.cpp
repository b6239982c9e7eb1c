/*
 * Points the OpenGL ES client arrays at one interleaved block of vertex data for a draw. The
 * channel assignment is first turned into a mask of needed arrays, with the source channel feeding
 * each. That mask is compared with the one in gGraphicsDeviceState, so enable and disable calls go
 * out just for arrays that change, while pointers are set again on each call. A last pass feeds
 * positions or normals to texture units that generate coordinates. The shared mask must match GL's
 * real state.
 */
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsDeviceState.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>

namespace Mirel
{

namespace
{

struct ChannelFormat
{
    GLint components;
    GLenum type;
};

// Indexed by source channel, not by vertex target, so a target takes the layout of whatever
// channel feeds it: a texture unit fed from entry 3 reads two floats.
const ChannelFormat kChannelFormats[kShaderChannelCount] = {
    {3, GL_FLOAT}, {3, GL_FLOAT}, {4, GL_UNSIGNED_BYTE}, {2, GL_FLOAT}, {2, GL_FLOAT}, {4, GL_FLOAT},
};

// The GL array (and its mask bit) of a vertex input.
unsigned ArrayBitForTarget(int target)
{
    switch (target)
    {
    case kVertexCompVertex:
        return kArrayPosition;
    case kVertexCompColor:
        return kArrayColor;
    case kVertexCompNormal:
        return kArrayNormal;
    default:
        // Each texture coordinate has its own bit: kVertexCompTexCoord0 + 2 gives 0x20 << 2 =
        // 0x80. The 0 below means the target has no client array, and the caller skips it.
        if (target >= kVertexCompTexCoord0 && target <= kVertexCompTexCoord7)
            return unsigned(kArrayTexCoord0) << (target - kVertexCompTexCoord0);
        return 0;
    }
}

} // namespace

// Returns a reference, so a caller that switches arrays itself can update the mask; a stale bit
// makes the next setup skip a needed enable or disable.
unsigned& EnabledVertexArraysGLES()
{
    return gGraphicsDeviceState->enabledArrays;
}

void SetupVertexArrays(GfxDeviceGLES& device, const ChannelAssigns& channels, const void* const channelPointers[6],
                       int stride, unsigned missingChannels)
{
    // The arrays the assignment needs, as mask bits, with the source of each.
    unsigned needed = 0;
    // Left uninitialised: an entry is read just for bits set in needed, and setting a bit also
    // fills its entry.
    int sourceOf[32];
    for (int target = 0; target < kVertexCompCount; ++target)
    {
        if ((channels.GetTargetMap() & (1u << target)) == 0)
            continue;
        const int source = channels.GetSourceForTarget(target);
        const unsigned bit = ArrayBitForTarget(target);
        if (bit == 0 || source < 0 || source >= kShaderChannelCount)
            continue;
        // A missing channel stays out of needed, so an array left on by an earlier draw is
        // switched off below and GL does not read through its old pointer.
        if (missingChannels & (1u << source))
            continue;
        needed |= bit;
        for (int b = 0; b < 32; ++b)
            if (bit == (1u << b))
                sourceOf[b] = source;
    }

    const int unitCount = device.GetTextureUnitCount();
    const int arrayUnits = GetGraphicsCaps().maxTexUnits > 2 ? unitCount : std::min(unitCount, 2);
    unsigned& enabled = gGraphicsDeviceState->enabledArrays;

    auto pointer = [&](int bitIndex) -> const void* { return channelPointers[sourceOf[bitIndex]]; };
    auto format = [&](int bitIndex) -> const ChannelFormat& { return kChannelFormats[sourceOf[bitIndex]]; };

    struct FixedArray
    {
        unsigned bit;
        int bitIndex;
        GLenum array;
    };
    // bitIndex is the position of bit in the mask and the key into sourceOf: kArrayColor = 4 = 1
    // << 2.
    const FixedArray fixedArrays[] = {
        {kArrayPosition, 1, GL_VERTEX_ARRAY}, {kArrayColor, 2, GL_COLOR_ARRAY}, {kArrayNormal, 3, GL_NORMAL_ARRAY}};
    for (const FixedArray& a : fixedArrays)
    {
        if (needed & a.bit)
        {
            if ((enabled & a.bit) == 0)
                gGL.glEnableClientState(a.array);
            const ChannelFormat& f = format(a.bitIndex);
            if (a.array == GL_VERTEX_ARRAY)
                gGL.glVertexPointer(f.components, f.type, stride, pointer(a.bitIndex));
            else if (a.array == GL_COLOR_ARRAY)
                gGL.glColorPointer(f.components, f.type, stride, pointer(a.bitIndex));
            else
                gGL.glNormalPointer(f.type, stride, pointer(a.bitIndex));
        }
        else if (enabled & a.bit)
            gGL.glDisableClientState(a.array);
    }
    for (int unit = 0; unit < arrayUnits; ++unit)
    {
        const unsigned bit = unsigned(kArrayTexCoord0) << unit;
        const int bitIndex = 5 + unit;
        if (needed & bit)
        {
            gGL.glClientActiveTexture(GL_TEXTURE0 + unit);
            if ((enabled & bit) == 0)
                gGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            const ChannelFormat& f = format(bitIndex);
            gGL.glTexCoordPointer(f.components, f.type, stride, pointer(bitIndex));
        }
        else if (enabled & bit)
        {
            gGL.glClientActiveTexture(GL_TEXTURE0 + unit);
            gGL.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    // Must precede the pass below, which tests this mask to learn whether a unit's array is on;
    // one that the loop above switched off has to be enabled again.
    enabled = needed;

    // Units that generate coordinates read positions or normals as their
    // texture coordinates; the texture matrix does the rest.
    struct TexGenSource
    {
        bool any;
        unsigned sourceBit;
        int channel;
        bool (GfxDeviceGLES::*uses)(int) const;
    };
    const TexGenSource sources[] = {
        {device.AnyTexGenFromPositions(), kShaderChannelVertexMask, kShaderChannelVertex,
         &GfxDeviceGLES::IsTexGenFromPositions},
        {device.AnyTexGenFromNormals(), kShaderChannelNormalMask, kShaderChannelNormal,
         &GfxDeviceGLES::IsTexGenFromNormals},
    };
    // Normals come second, so a unit that both tests report ends up reading normals.
    for (const TexGenSource& source : sources)
    {
        if (!source.any || (channels.GetSourceMap() & source.sourceBit) == 0)
            continue;
        for (int unit = 0; unit < arrayUnits; ++unit)
        {
            if (!(device.*source.uses)(unit))
                continue;
            const unsigned bit = unsigned(kArrayTexCoord0) << unit;
            gGL.glClientActiveTexture(GL_TEXTURE0 + unit);
            if ((enabled & bit) == 0)
                gGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            gGL.glTexCoordPointer(3, GL_FLOAT, stride, channelPointers[source.channel]);
            enabled |= bit;
        }
    }
}

} // namespace Mirel
