#include "Runtime/GfxDevice/TextureConversions.h"

namespace Mirel
{

namespace
{
const TextureConversions* gConversions = nullptr;
}

const TextureConversions* GetTextureConversions()
{
    return gConversions;
}

void SetTextureConversions(const TextureConversions* conversions)
{
    gConversions = conversions;
}

} // namespace Mirel
