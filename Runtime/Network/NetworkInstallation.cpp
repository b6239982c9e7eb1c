#include "Runtime/Network/NetworkInstallation.h"

#include "Runtime/Misc/PlayerLoopPhases.h"
#include "Runtime/Network/NetworkManager.h"

namespace Mirel
{

namespace
{
void NetworkPhase()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->NetworkUpdate();
}
} // namespace

void InstallNetwork()
{
    SetPlayerLoopPhase(kPhaseNetwork, &NetworkPhase);
}

} // namespace Mirel
