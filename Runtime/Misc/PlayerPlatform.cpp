/*
 * Keeps one process-wide copy of the platform's functions; a later install replaces the whole
 * record, null members included.
 */
#include "Runtime/Misc/PlayerPlatform.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

namespace
{
PlayerPlatform gPlatform;
}

void InstallPlayerPlatform(const PlayerPlatform& platform)
{
    gPlatform = platform;
    SeamRegistry::Note("InstallPlayerPlatform", platform);
}

const PlayerPlatform& GetPlayerPlatform()
{
    return gPlatform;
}

} // namespace Mirel
