#pragma once

// What the animation classes ask of scripts: firing a clip's event into the
// script components of the animated game object, the address of a script
// component's float or bool field for a curve, and the release of a state's
// script wrapper. The scripting bridge implements it and installs it at
// start-up; without it events call nothing, script fields bind to nothing
// and no state has a wrapper.

#include <cstdint>
#include <string>

namespace Mirel
{

class Animation;
class AnimationState;
class Component;
struct AnimationEvent;

class AnimationScriptBridge
{
public:
    virtual ~AnimationScriptBridge() {}

    // Calls the event's method on every script component of the animation's
    // (active) game object that has it.
    virtual void FireEvent(AnimationEvent& event, AnimationState& state, Animation& animation) = 0;
    // The address of the field the attribute (field names joined by ".")
    // names in the script component's managed instance, and its binding type
    // (1 float, 5 bool); false when the component has no instance or the
    // field is missing or of another type.
    virtual bool ResolveScriptField(Component& behaviour, const std::string& attribute, void*& target,
                                    int& bindingType) = 0;
    // The wrapper behind the weak handle, when alive, points at no state any
    // more; the handle is freed.
    virtual void ReleaseStateWrapper(uint32_t handle) = 0;
};

// Null removes it.
void SetAnimationScriptBridge(AnimationScriptBridge* bridge);
AnimationScriptBridge* GetAnimationScriptBridge();

// Delivers the event to the animation's game object: false when that is
// missing or inactive, true otherwise (also when nothing received it).
bool FireAnimationEvent(AnimationEvent& event, AnimationState& state, Animation& animation);

// Frees an event record that a script object owned. Off the main thread (a
// collected script object's finalizer) the record waits for the main
// thread's next animation update (or the animation classes' clean-up).
void ReleaseAnimationEventRecord(AnimationEvent* event);
void FreePendingAnimationEventRecords();

} // namespace Mirel
