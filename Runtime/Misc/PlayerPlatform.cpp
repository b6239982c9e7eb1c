#include "Runtime/Misc/PlayerPlatform.h"

namespace Mirel
{

namespace
{
PlayerPlatform gPlatform;
}

void InstallPlayerPlatform(const PlayerPlatform& platform)
{
    gPlatform = platform;
}

const PlayerPlatform& GetPlayerPlatform()
{
    return gPlatform;
}

} // namespace Mirel
