#pragma once

// The network sessions the player starts for tests (no script starts one):
// a server on 127.0.0.1 at a free port, or a client of one.

#include <string>

namespace Mirel
{

struct PlayerOptions;

// Starts what the options ask for, once the data folder's managers are
// loaded. False, with the reason, when the data folder has no network
// manager or the session cannot start; true when none is asked for.
bool StartNetworkTestSession(const PlayerOptions& options, std::string& error);

} // namespace Mirel
