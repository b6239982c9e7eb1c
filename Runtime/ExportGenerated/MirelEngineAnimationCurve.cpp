/*
 * Ties each managed curve to a native one whose pointer sits in the first field of the managed
 * class. Init creates the native curve and Cleanup deletes it; the calls in between fetch it
 * through one helper that raises when it is missing. Calls taking a key index also check it
 * against the key count before touching the curve. After a raise, functions still return a
 * fallback value, because raising does not end the native function.
 */
#include "Runtime/ExportGenerated/MirelEngineAnimationCurve.h"

#include "Runtime/Mono/MonoUtility.h"

#include <cstring>

namespace Mirel
{

namespace
{

// The class that declares the native-pointer field, found from the object
// itself: the finalizer may run after the script manager is gone, and a
// script may derive from AnimationCurve.
MonoClass* DeclaringCurveClass(MonoObject* self)
{
    MonoClass* klass = self ? mono_object_get_class(self) : nullptr;
    // Name and namespace must both match, so a script's own AnimationCurve in another namespace
    // does not end the walk. Running out of parents gives null.
    while (klass && !(std::strcmp(mono_class_get_name(klass), "AnimationCurve") == 0 &&
                      std::strcmp(mono_class_get_namespace(klass), "MirelEngine") == 0))
        klass = mono_class_get_parent(klass);
    return klass;
}

// The native curve, or null after raising NullReferenceException.
AnimationCurve* CurveOrRaise(MonoObject* self)
{
    // Null covers both a null object and one whose curve Cleanup has already deleted.
    AnimationCurve* curve = GetNativeAnimationCurve(self);
    if (!curve)
        RaiseNullException();
    return curve;
}

bool IndexInRangeOrRaise(const AnimationCurve& curve, int index)
{
    // With four keys, 0 to 3 pass; 4 and -1 raise.
    if (index >= 0 && index < curve.GetKeyCount())
        return true;
    RaiseOutOfRangeException("%s", "");
    return false;
}

void SetKeysFromArray(AnimationCurve& curve, MonoArray* keys)
{
    const int count = GetManagedArrayLength(keys);
    const Keyframe* first = GetManagedArrayElements<Keyframe>(keys);
    // A null element pointer becomes an empty range, avoiding arithmetic on null.
    curve.Assign(first, first ? first + count : nullptr);
    curve.InvalidateCache();
    // Scripts may pass keys in any order, so sorting follows the copy.
    curve.Sort();
}

} // namespace

AnimationCurve* GetNativeAnimationCurve(MonoObject* self)
{
    // Reports a missing curve as null without raising, leaving that choice to the caller.
    MonoClass* klass = DeclaringCurveClass(self);
    return klass ? ReadFirstField<AnimationCurve*>(self, klass) : nullptr;
}

AnimationCurve* ScriptSelf<AnimationCurve>::Resolve(MonoObject* self)
{
    return CurveOrRaise(self);
}

void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
    // CurveOrRaise would not do here: before the first Init the pointer is normally null, and just
    // a missing class is an error.
    MonoClass* klass = DeclaringCurveClass(self);
    if (!klass)
    {
        RaiseNullException();
        return;
    }
    // A second Init would leak the first curve: it replaces it.
    delete ReadFirstField<AnimationCurve*>(self, klass);
    AnimationCurve* curve = new AnimationCurve();
    // Stored before the keys are copied, so the managed object already owns the curve.
    WriteFirstField(self, klass, curve);
    if (keys)
        SetKeysFromArray(*curve, keys);
}

void AnimationCurve_CUSTOM_Cleanup(MonoObject* self)
{
    MonoClass* klass = DeclaringCurveClass(self);
    if (!klass)
        return;
    AnimationCurve* curve = ReadFirstField<AnimationCurve*>(self, klass);
    // With the field cleared, a second Cleanup reads null, and deleting null does nothing.
    WriteFirstField<AnimationCurve*>(self, klass, nullptr);
    delete curve;
}

float AnimationCurve_CUSTOM_Evaluate(MonoObject* self, float time)
{
    AnimationCurve* curve = CurveOrRaise(self);
    return curve ? curve->Evaluate(time) : 0.0f;
}

MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self)
{
    AnimationCurve* curve = CurveOrRaise(self);
    if (!curve)
        return nullptr;
    // Looked up in the declaring class's image, because a derived curve may live in a script
    // assembly without Keyframe.
    MonoClass* keyframe =
        mono_class_from_name(mono_class_get_image(DeclaringCurveClass(self)), "MirelEngine", "Keyframe");
    return CreateManagedArrayFromMemory(curve->GetKeys().data(), curve->GetKeyCount(), keyframe);
}

void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys)
{
    if (AnimationCurve* curve = CurveOrRaise(self))
        SetKeysFromArray(*curve, keys);
}

int AnimationCurve_CUSTOM_AddKey(MonoObject* self, float time, float value)
{
    AnimationCurve* curve = CurveOrRaise(self);
    // -1 stands for no key added when the curve is missing.
    return curve ? curve->AddKeySmooth(time, value) : -1;
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const Keyframe* key)
{
    AnimationCurve* curve = CurveOrRaise(self);
    return curve ? curve->AddKey(*key) : -1;
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(MonoObject* self, int index, const Keyframe* key)
{
    AnimationCurve* curve = CurveOrRaise(self);
    // The null test must come first, as the index check dereferences the curve.
    if (!curve || !IndexInRangeOrRaise(*curve, index))
        return -1;
    return curve->MoveKey(index, *key);
}

void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, int index)
{
    AnimationCurve* curve = CurveOrRaise(self);
    // The end is exclusive: index 2 passes 2 and 3, removing one key.
    if (curve && IndexInRangeOrRaise(*curve, index))
        curve->RemoveKeys(index, index + 1);
}

Keyframe AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int index)
{
    AnimationCurve* curve = CurveOrRaise(self);
    // The default key just fills the return value once an exception is raised.
    if (!curve || !IndexInRangeOrRaise(*curve, index))
        return Keyframe();
    return curve->GetKey(index);
}

void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, int index, float weight)
{
    AnimationCurve* curve = CurveOrRaise(self);
    if (curve && IndexInRangeOrRaise(*curve, index))
        curve->SmoothTangents(index, weight);
}

} // namespace Mirel
