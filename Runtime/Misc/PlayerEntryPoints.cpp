/*
 * Keeps the one global pointer to the player, null until set; the object stays owned by its
 * installer.
 */
#include "Runtime/Misc/PlayerEntryPoints.h"
#include "Runtime/Utilities/SeamRegistry.h"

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
    SeamRegistry::Note("SetPlayerEntryPoints", player);
}

} // namespace Mirel
