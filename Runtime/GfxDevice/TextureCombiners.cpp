/*
 * Holds one process-wide copy of the installed binding functions, whose entries are null until the
 * first installation.
 */
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

namespace
{
TextureBindingAccess gAccess = {};
} // namespace

void SetTextureBindingAccess(const TextureBindingAccess& access)
{
    gAccess = access;
    SeamRegistry::Note("SetTextureBindingAccess", access);
}

const TextureBindingAccess& GetTextureBindingAccess()
{
    return gAccess;
}

} // namespace Mirel
