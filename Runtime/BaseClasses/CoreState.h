#pragma once

// The core's process-wide state, in one record: made by InstallCore,
// destroyed by CleanupCore, started over by tests through
// ResetLayerStateForTests("core").

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LayerState.h"

#include <atomic>
#include <memory>

namespace Mirel
{

class Object;

struct CoreState
{
    // The managers in their slots and the slots' class IDs: empty, and the
    // class IDs 0, until the player fills them.
    ManagerContext managers{};
    // Made by the player's graphics start-up; destroying it stops its
    // workers.
    std::unique_ptr<JobScheduler> jobScheduler;
    // Set while the physics step runs its callbacks: destruction waits.
    bool disableImmediateDestruction = false;
    // Read by jobs on the scheduler's workers too.
    std::atomic<bool> isGamePlaying{true};
    // The tag manager being read, which duplicate registrations name.
    const Object* readingTagManager = nullptr;
};

extern LayerState<CoreState> gCoreState;

} // namespace Mirel
