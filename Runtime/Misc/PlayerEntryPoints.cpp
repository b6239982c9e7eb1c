#include "Runtime/Misc/PlayerEntryPoints.h"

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

} // namespace Mirel
