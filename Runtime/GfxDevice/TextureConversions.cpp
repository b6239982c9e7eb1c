/*
 * Keeps only the pointer it is given, so the installed table must outlive its use; passing null
 * uninstalls it.
 */
#include "Runtime/GfxDevice/TextureConversions.h"
#include "Runtime/Utilities/SeamRegistry.h"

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
    SeamRegistry::Note("SetTextureConversions", conversions);
}

} // namespace Mirel
