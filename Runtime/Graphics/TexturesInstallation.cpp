/*
 * Defines the textures' shared record; whatever reads gTexturesState needs InstallTextures to have
 * run first.
 */
#include "Runtime/Graphics/TexturesInstallation.h"

#include "Runtime/Graphics/TexturesState.h"

namespace Mirel
{

LayerState<TexturesState> gTexturesState("textures");

void InstallTextures()
{
    gTexturesState.Install();
}

void CleanupTextures()
{
    gTexturesState.Cleanup();
}

} // namespace Mirel
