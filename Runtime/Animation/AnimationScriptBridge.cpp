/*
 * Passes clip events to the installed script bridge and sees to it that event records released on
 * other threads are not deleted there. Such a record is queued under a lock in the shared
 * animation state, and the main thread's next drain deletes it. That state has to be installed
 * before anything is queued or drained.
 */
#include "Runtime/Animation/AnimationScriptBridge.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationsState.h"
#include "Runtime/Threads/ThreadID.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <mutex>
#include <vector>

namespace Mirel
{

namespace
{
AnimationScriptBridge* g_Bridge = nullptr;
} // namespace

LayerState<AnimationsState> gAnimationsState("animation");

AnimationsState::~AnimationsState()
{
    for (AnimationEvent* event : pendingEvents)
        delete event;
}

void SetAnimationScriptBridge(AnimationScriptBridge* bridge)
{
    g_Bridge = bridge;
    SeamRegistry::Note("SetAnimationScriptBridge", bridge);
}

AnimationScriptBridge* GetAnimationScriptBridge()
{
    return g_Bridge;
}

bool FireAnimationEvent(AnimationEvent& event, AnimationState& state, Animation& animation)
{
    GameObject* gameObject = animation.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    if (g_Bridge)
        g_Bridge->FireEvent(event, state, animation);
    return true;
}

void ReleaseAnimationEventRecord(AnimationEvent* event)
{
    if (event == nullptr)
        return;
    if (CurrentThreadIsMainThread())
    {
        delete event;
        return;
    }
    AnimationsState& state = *gAnimationsState;
    std::lock_guard<std::mutex> lock(state.pendingLock);
    state.pendingEvents.push_back(event);
    state.hasPendingEvents.store(true, std::memory_order_release);
}

void FreePendingAnimationEventRecords()
{
    AnimationsState& state = *gAnimationsState;
    // Read without the lock, so that a frame with nothing queued takes no mutex; a record queued
    // just after this check waits for the next call.
    if (!state.hasPendingEvents.load(std::memory_order_acquire))
        return;
    std::vector<AnimationEvent*> pending;
    {
        // The swap empties the queue under the lock and the deletes run after it, so a releasing
        // thread waits only briefly.
        std::lock_guard<std::mutex> lock(state.pendingLock);
        pending.swap(state.pendingEvents);
        state.hasPendingEvents.store(false, std::memory_order_release);
    }
    for (AnimationEvent* event : pending)
        delete event;
}

} // namespace Mirel
