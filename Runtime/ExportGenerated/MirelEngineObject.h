#pragma once

// Internal calls of MirelEngine.Object.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

struct Quaternionf;
struct Vector3f;

MonoString* Object_CUSTOM_ToString(MonoObject* self);
MonoBoolean Object_CUSTOM_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs);
void Object_CUSTOM_Destroy(MonoObject* object, float delay);
MonoObject* Object_CUSTOM_Internal_CloneSingle(MonoObject* source);
MonoObject* Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* source, const Vector3f* position,
                                                                   const Quaternionf* rotation);
void Object_CUSTOM_DontDestroyOnLoad(MonoObject* object);
MonoArray* Object_CUSTOM_FindObjectsOfType(MonoObject* managedType);

// The comparison behind the managed equality of engine objects: a reference
// without a live native object counts as null; two live ones are equal when
// their instance IDs are.
bool CompareObjectsForScripting(MonoObject* lhs, MonoObject* rhs);

} // namespace Mirel
