#pragma once

// Gives the graphics device this layer's level sizes, software decoders and
// format conversion for texture upload (Runtime/GfxDevice/TextureConversions.h).
// The texture classes install them when they are registered; a test that
// uploads through the device without them installs them itself.

namespace Mirel
{

void InstallTextureConversions();

} // namespace Mirel
