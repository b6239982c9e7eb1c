/*
 * Installs the network state and a frame phase that updates the network manager before the master
 * server interface, skipping either one when absent; CleanupNetwork cleans up the state and leaves
 * the phase set.
 */
#include "Runtime/Network/NetworkInstallation.h"

#include "Runtime/Misc/PlayerLoopPhases.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkState.h"

namespace Mirel
{

namespace
{
void NetworkPhase()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->NetworkUpdate();
    if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
        masterServer->NetworkUpdate();
}
} // namespace

void InstallNetwork()
{
    gNetworkState.Install();
    SetPlayerLoopPhase(kPhaseNetwork, &NetworkPhase);
}

void CleanupNetwork()
{
    gNetworkState.Cleanup();
}

} // namespace Mirel
