#include "PlatformDependent/iPhonePlayer/PlayerEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

namespace Mirel
{

namespace
{
PlayerEntryPoints* gPlayer = nullptr;
} // namespace

PlayerEntryPoints* GetPlayerEntryPoints()
{
    return gPlayer;
}

void SetPlayerEntryPoints(PlayerEntryPoints* player)
{
    gPlayer = player;
}

void PlayerInputStep()
{
    if (gPlayer == nullptr || gPlayer->GetPlayerPauseState() != kPlayerRunning)
        return;
    // No motion sensor stands in for the gyroscope on this platform: its
    // values stay zero with an identity attitude.
    UpdateTouches();
}

} // namespace Mirel
