#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationScriptBridge.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"

namespace Mirel
{

AnimationManager* GetAnimationManagerPtr()
{
    return static_cast<AnimationManager*>(GetManagerPtrFromContext(kAnimationManagerSlot));
}

AnimationManager::AnimationManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
{
}

AnimationManager::~AnimationManager()
{
    m_Animations.ClearList();
    m_FixedAnimations.ClearList();
}

void AnimationManager::Update()
{
    FreePendingAnimationEventRecords();
    const TimeManager* time = GetTimeManager();
    const bool fixed = time && time->IsInsideFixedStep();
    const double now = time ? time->GetCurTime() : 0.0;
    List<Animation>& list = fixed ? m_FixedAnimations : m_Animations;

    // Each node goes back to the list before its component runs: one that
    // leaves meanwhile (itself or another) has left the walk too.
    List<Animation> pending;
    pending.AppendAll(list);
    while (!pending.empty())
    {
        ListNode<Animation>& node = pending.front();
        list.PushBack(node);
        node.GetData()->UpdateAnimation(now);
    }
}

} // namespace Mirel
