#include "Runtime/GfxDevice/TextureCombiners.h"

namespace Mirel
{

namespace
{
TextureBindingAccess gAccess = {};
} // namespace

void SetTextureBindingAccess(const TextureBindingAccess& access)
{
    gAccess = access;
}

const TextureBindingAccess& GetTextureBindingAccess()
{
    return gAccess;
}

} // namespace Mirel
