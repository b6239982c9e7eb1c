#pragma once

// The textures' process-wide state (the quality level's texture settings,
// the upload queue, the render textures and the active one): made by
// InstallTextures, before any texture, and destroyed by CleanupTextures.

namespace Mirel
{

void InstallTextures();
void CleanupTextures();

} // namespace Mirel
