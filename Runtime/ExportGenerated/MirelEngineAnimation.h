#pragma once

// Internal calls of MirelEngine.Animation, MirelEngine.AnimationEvent and the
// animation calls of MirelEngine.GameObject.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

int Animation_CUSTOM_GetStateCount(MonoObject* self);
// MirelException "Animation State out of bounds!" outside the state list.
MonoObject* Animation_CUSTOM_GetStateAtIndex(MonoObject* self, int index);
// Frees the native event the managed one owns; a collected event's record
// is freed on the main thread.
void AnimationEvent_CUSTOM_Destroy(MonoObject* self);
// Poses the game object from the clip with the clip's own wrap mode; a null
// game object or clip raises NullReferenceException.
void GameObject_CUSTOM_SampleAnimation(MonoObject* self, MonoObject* clip, float time);
void GameObject_CUSTOM_PlayAnimation(MonoObject* self, MonoObject* clip);

} // namespace Mirel
