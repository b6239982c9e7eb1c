#pragma once

// The network sessions the player starts for tests (no script starts one):
// a server on 127.0.0.1 at a free port, or a client of one; with the
// outside services of our own (the master server, the connection-test
// server) at 127.0.0.1 too.

#include <string>

namespace Mirel
{

struct PlayerOptions;

// The game type a test session registers and looks for on the master server.
constexpr const char* kNetworkTestGameType = "vexil-test";

// Starts what the options ask for, once the data folder's managers are
// loaded. False, with the reason, when the data folder has no network
// manager or the session cannot start; true when none is asked for.
bool StartNetworkTestSession(const PlayerOptions& options, std::string& error);

// After each frame: a player that looks for a host joins the first one the
// master server lists, and a change of the connection test's status is
// printed ("connection test status N").
void StepNetworkTestSession();

} // namespace Mirel
