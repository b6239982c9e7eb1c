#pragma once

// Resolving the managed wrapper an internal call receives to its engine
// object.

#include "Runtime/BaseClasses/BaseObject.h"

struct _MonoObject;

namespace Mirel
{

// Null for a null wrapper; the cached native pointer when it is set (no class
// test: the wrapper's managed class already says what it is); otherwise the
// object its instance ID names, loaded when needed, when it derives from the
// class ID; null otherwise.
Object* ScriptingObjectToObjectForClassID(_MonoObject* wrapper, int classID);

template <typename T>
T* ScriptingObjectToObject(_MonoObject* wrapper)
{
    return static_cast<T*>(ScriptingObjectToObjectForClassID(wrapper, T::kClassID));
}

// The native object behind a managed engine object: its cached pointer, else
// the object of its instance ID; null when none.
Object* GetScriptingObjectNative(_MonoObject* wrapper);

} // namespace Mirel
