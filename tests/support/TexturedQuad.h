#pragma once

// Draws one texture over the whole viewport through the device (texture row
// 0 at the bottom, white vertex colour, no blending), so that render tests
// read its texels back as pixels.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorRGBAf.h"

namespace Mirel
{

// A white quad over the whole viewport with texture coordinates (0, 0) at
// the bottom left to (1, 1) at the top right, in whatever state is set; at
// depth z, which with the identity matrices is also its eye-space depth.
inline void DrawViewportQuad(GfxDevice& device, float z = 0.0f)
{
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateTexCoordAll(0, 0);
    device.ImmediateVertex(-1, -1, z);
    device.ImmediateTexCoordAll(0, 1);
    device.ImmediateVertex(-1, 1, z);
    device.ImmediateTexCoordAll(1, 1);
    device.ImmediateVertex(1, 1, z);
    device.ImmediateTexCoordAll(1, 0);
    device.ImmediateVertex(1, -1, z);
    device.ImmediateEnd();
}

inline void DrawTexturedQuad(GfxDevice& device, int textureID, bool mipMaps = false, int filter = kTexFilterNearest)
{
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetTextureParams(textureID, 2, filter, kTexWrapClamp, 1, mipMaps);
    device.SetTexture(0, textureID, 2);
    DrawViewportQuad(device);
}

} // namespace Mirel
