#pragma once

// MirelEngine.ScriptableObject: script objects made from scripts.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// The managed constructor: an object the engine did not make (a plain new)
// gets its native script object here, after a warning.
void ScriptableObject_CUSTOM_ctor(MonoObject* self);
// A new script object of the type: the engine makes the native object and its
// managed instance, whose constructor then finds it bound. Null after an
// error for a type that is not a script object's.
MonoObject* ScriptableObject_CUSTOM_CreateInstanceFromType(MonoObject* systemTypeInstance);

} // namespace Mirel
