#pragma once

// The network layer's process-wide state, in one record: made by
// InstallNetwork, destroyed by CleanupNetwork, started over by tests through
// ResetLayerStateForTests("network").

#include "Runtime/Utilities/LayerState.h"

#include <set>
#include <string>

namespace Mirel
{

struct NetworkState
{
    // The names of the script methods carrying the RPC attribute, as the
    // scripts loaded so far declared them: every manager made later
    // registers them with its peer.
    std::set<std::string> scriptRPCNames;
};

extern LayerState<NetworkState> gNetworkState;

} // namespace Mirel
