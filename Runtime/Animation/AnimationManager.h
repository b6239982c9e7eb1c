#pragma once

// Advances every Animation component that is ready to play: those that
// animate physics once per fixed step, all others once per frame. The
// components link and unlink themselves; the manager only walks its lists.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/ListNode.h"

namespace Mirel
{

class Animation;

class AnimationManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(AnimationManager, GlobalGameManager, kAnimationManagerClassID)

    AnimationManager(BaseAllocator* allocator, ObjectCreationMode mode);
    // The components' nodes become unlinked.
    ~AnimationManager() override;

    // Inside a fixed step: the fixed-step list at the fixed-step time;
    // otherwise the frame list at the frame time. A component unlinked
    // during the walk is not updated later in it; one linked during the walk
    // waits for the next update.
    void Update();

    void AddFrameAnimation(ListNode<Animation>& node) { m_Animations.PushBack(node); }
    void AddFixedAnimation(ListNode<Animation>& node) { m_FixedAnimations.PushBack(node); }
    size_t GetFrameAnimationCount() const { return m_Animations.Count(); }
    size_t GetFixedAnimationCount() const { return m_FixedAnimations.Count(); }

private:
    List<Animation> m_Animations;
    List<Animation> m_FixedAnimations;
};

AnimationManager* GetAnimationManagerPtr();

} // namespace Mirel
