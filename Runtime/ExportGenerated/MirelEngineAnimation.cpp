/*
 * Backs script calls on animations, animation events and game objects with native work. Calls that
 * need a native object resolve the managed one first and, when that fails, return zero, null or
 * nothing with the exception already raised. The event's destroy call instead reads the native
 * pointer straight from the managed object and returns quietly when there is nothing to free.
 */
#include "Runtime/ExportGenerated/MirelEngineAnimation.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/CurveBinder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoAnimationScriptBridge.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace Mirel
{

int Animation_CUSTOM_GetStateCount(MonoObject* self)
{
    Animation* animation = ScriptingObjectToObjectOrRaise<Animation>(self);
    if (!animation)
        return 0;
    return animation->GetStateCount();
}

MonoObject* Animation_CUSTOM_GetStateAtIndex(MonoObject* self, int index)
{
    Animation* animation = ScriptingObjectToObjectOrRaise<Animation>(self);
    if (!animation)
        return nullptr;
    // With three states, index 2 passes while 3 and -1 raise. Negatives must be stopped here,
    // since the size_t cast below would turn -1 into a huge index.
    if (index < 0 || index >= animation->GetStateCount())
    {
        RaiseMirelException("Animation State out of bounds!");
        return nullptr;
    }
    return GetAnimationStateWrapper(*animation->GetStates()[size_t(index)]);
}

void AnimationEvent_CUSTOM_Destroy(MonoObject* self)
{
    // Runs on the finalizer thread: the class is found from the object.
    MonoClass* klass = self ? mono_object_get_class(self) : nullptr;
    // A derived script class reports its own name, so the walk climbs to the class that declares
    // the pointer field.
    while (klass && std::strcmp(mono_class_get_name(klass), "AnimationEvent") != 0)
        klass = mono_class_get_parent(klass);
    if (!klass)
        return;
    AnimationEvent* event = ReadFirstField<AnimationEvent*>(self, klass);
    if (!event)
        return;
    // Cleared before the release, so a repeated call reads null and returns above.
    WriteFirstField<AnimationEvent*>(self, klass, nullptr);
    ReleaseAnimationEventRecord(event);
}

void GameObject_CUSTOM_SampleAnimation(MonoObject* self, MonoObject* clip, float time)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    if (!gameObject)
        return;
    AnimationClip* animationClip = ScriptingObjectToObjectOrRaise<AnimationClip>(clip);
    if (!animationClip)
        return;
    SampleAnimation(*gameObject, *animationClip, time, animationClip->GetWrapMode());
}

void GameObject_CUSTOM_PlayAnimation(MonoObject* self, MonoObject* clip)
{
    // Resolved just for the null check; a live object gets the error and nothing plays.
    if (ScriptingObjectToObjectOrRaise<GameObject>(self))
        ErrorString("gameObject.PlayAnimation(); is not supported anymore. Use animation.Play();");
}

} // namespace Mirel
