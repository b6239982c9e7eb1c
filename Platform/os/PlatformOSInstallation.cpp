/*
 * Defines the process-wide gPlatformOSState holder and forwards start-up and shutdown to its
 * Install and Cleanup.
 */
#include "Platform/os/PlatformOSInstallation.h"

#include "Platform/os/PlatformOSState.h"

namespace Mirel
{

LayerState<PlatformOSState> gPlatformOSState("platform OS");

void InstallPlatformOS()
{
    gPlatformOSState.Install();
}

void CleanupPlatformOS()
{
    gPlatformOSState.Cleanup();
}

} // namespace Mirel
