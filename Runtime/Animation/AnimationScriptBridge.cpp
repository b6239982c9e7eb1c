#include "Runtime/Animation/AnimationScriptBridge.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

namespace
{
AnimationScriptBridge* g_Bridge = nullptr;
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

} // namespace Mirel
