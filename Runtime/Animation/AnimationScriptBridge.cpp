#include "Runtime/Animation/AnimationScriptBridge.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Threads/ThreadID.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Mirel
{

namespace
{
AnimationScriptBridge* g_Bridge = nullptr;

std::mutex g_PendingLock;
std::vector<AnimationEvent*> g_PendingEvents;
std::atomic<bool> g_HasPendingEvents(false);
} // namespace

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
    std::lock_guard<std::mutex> lock(g_PendingLock);
    g_PendingEvents.push_back(event);
    g_HasPendingEvents.store(true, std::memory_order_release);
}

void FreePendingAnimationEventRecords()
{
    if (!g_HasPendingEvents.load(std::memory_order_acquire))
        return;
    std::vector<AnimationEvent*> pending;
    {
        std::lock_guard<std::mutex> lock(g_PendingLock);
        pending.swap(g_PendingEvents);
        g_HasPendingEvents.store(false, std::memory_order_release);
    }
    for (AnimationEvent* event : pending)
        delete event;
}

} // namespace Mirel
