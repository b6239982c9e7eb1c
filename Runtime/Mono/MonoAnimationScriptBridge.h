#pragma once

// What the animation classes ask of scripts, over the managed runtime:
// events fired into the script components of the animated game object,
// script fields that float curves drive, and the release of a state's
// script wrapper.

#include "Runtime/Animation/AnimationScriptBridge.h"

struct _MonoObject;

namespace Mirel
{

class AnimationState;

class MonoAnimationScriptBridge : public AnimationScriptBridge
{
public:
    void FireEvent(AnimationEvent& event, AnimationState& state, Animation& animation) override;
    bool ResolveScriptField(Component& behaviour, const std::string& attribute, void*& target,
                            int& bindingType) override;
    void ReleaseStateWrapper(uint32_t handle) override;
};

// The state's script object: the live wrapper its weak handle keeps, else a
// new one (no constructor run) pointing at the state.
_MonoObject* GetAnimationStateWrapper(AnimationState& state);

void InstallAnimationScriptBridge();
void UninstallAnimationScriptBridge();

} // namespace Mirel
