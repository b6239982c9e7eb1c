#pragma once

// The OS platform's process-wide state, in one record: made by
// InstallPlatformOS, destroyed by CleanupPlatformOS, started over by tests
// through ResetLayerStateForTests("platform OS"). The libraries it opens
// (curl, SDL, Xlib's shared memory), the HTTP transfers' receiving thread and
// the GL entry points are facts of the process and stay where they are.

#include "Runtime/Utilities/LayerState.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

class OSAlertView;
class OSHttpTransfer;

struct PlatformOSState
{
    // Main thread: the HTTP transfers not yet cancelled or finished with,
    // and the numbers that tell a transfer from a later one at the same
    // address.
    std::vector<std::pair<OSHttpTransfer*, uint64_t>> transfers;
    uint64_t nextTransferId = 1;
    // What the last poll took from a transfer: given back to the next one.
    std::vector<uint8_t> takenBytes;
    // Transfers held to the engine's clock: how long after its start each is
    // handed on (0: as it arrives), how long a poll waits for one to end, and
    // whether a wait that ran out has been reported.
    double transferLatency = 0;
    double transferWaitLimit = 0;
    bool transferWaitReported = false;
    // The certificate authorities of every HTTPS transfer.
    std::mutex authoritiesLock;
    std::string authorities;
    // The alert on screen, or null.
    OSAlertView* visibleAlert = nullptr;
};

extern LayerState<PlatformOSState> gPlatformOSState;

} // namespace Mirel
