#pragma once

// The animation classes' process-wide state, in one record: made by
// InstallAnimation, destroyed by CleanupAnimation, started over by tests
// through ResetLayerStateForTests("animation").

#include "Runtime/Utilities/LayerState.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Mirel
{

struct AnimationEvent;

struct AnimationsState
{
    AnimationsState() = default;
    AnimationsState(const AnimationsState&) = delete;
    AnimationsState& operator=(const AnimationsState&) = delete;
    // Records still waiting for the main thread die with the record.
    ~AnimationsState();

    // Event records released off the main thread (a collected script
    // object's finalizer), freed by the main thread's next animation update.
    std::mutex pendingLock;
    std::vector<AnimationEvent*> pendingEvents;
    // Lets the update skip the lock when nothing waits.
    std::atomic<bool> hasPendingEvents{false};
};

extern LayerState<AnimationsState> gAnimationsState;

} // namespace Mirel
