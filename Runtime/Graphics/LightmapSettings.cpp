/*
 * Reports no lightmap manager and refuses every index, whatever the arguments.
 */
#include "Runtime/Graphics/LightmapSettings.h"

namespace Mirel
{

LightmapSettings* GetLightmapSettingsPtr()
{
    return nullptr;
}

bool IsLightmapIndexUsable(const LightmapSettings*, int)
{
    return false;
}

} // namespace Mirel
