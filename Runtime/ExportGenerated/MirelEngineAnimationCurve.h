#pragma once

// Internal calls of MirelEngine.AnimationCurve. The managed object's first
// field holds its native float curve, from "Init" to "Cleanup". A managed
// curve without one (made without its constructor, or already finalized)
// raises NullReferenceException. Index errors raise IndexOutOfRangeException
// with an empty message before anything changes.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Export/ScriptCall.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// The native curve of a managed AnimationCurve, or null.
AnimationCurve* GetNativeAnimationCurve(MonoObject* self);

// The plain calls of the table reach the curve through its first field.
template <>
struct ScriptSelf<AnimationCurve>
{
    static AnimationCurve* Resolve(MonoObject* self);
};

void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys);
void AnimationCurve_CUSTOM_Cleanup(MonoObject* self);
float AnimationCurve_CUSTOM_Evaluate(MonoObject* self, float time);
MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self);
void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys);
int AnimationCurve_CUSTOM_AddKey(MonoObject* self, float time, float value);
int AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const Keyframe* key);
int AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(MonoObject* self, int index, const Keyframe* key);
void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, int index);
Keyframe AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int index);
void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, int index, float weight);

} // namespace Mirel
