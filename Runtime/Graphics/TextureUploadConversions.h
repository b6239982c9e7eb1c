#pragma once

// Gives the graphics device this layer's level sizes, software decoders and
// format conversion for texture upload (Runtime/GfxDevice/TextureConversions.h).
// InstallGraphics installs them; a test that uploads through the device
// without the whole graphics layer installs them itself.

namespace Mirel
{

void InstallTextureConversions();

} // namespace Mirel
