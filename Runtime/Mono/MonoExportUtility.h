#pragma once

// Resolving the managed wrapper an internal call receives to its engine
// object.

#include "Runtime/BaseClasses/BaseObject.h"

#include <string>

struct _MonoArray;
struct _MonoClass;
struct _MonoObject;
struct _MonoString;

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

// Raises NullReferenceException (empty message) in the calling script.
void RaiseNullReferenceForDeadWrapper();

// What an internal call does first with its wrapper: the object, or null
// after raising NullReferenceException for a null or dead wrapper (the call
// then returns at once).
template <typename T>
T* ScriptingObjectToObjectOrRaise(_MonoObject* wrapper)
{
    T* object = ScriptingObjectToObject<T>(wrapper);
    if (!object)
        RaiseNullReferenceForDeadWrapper();
    return object;
}

// The native object behind a managed engine object: its cached pointer, else
// the object of its instance ID; null when none.
Object* GetScriptingObjectNative(_MonoObject* wrapper);

class GameObject;
class MonoScript;

// --- messages to scripts by name ---
// Calls the method of that name on every script component of an active game
// object, disabled ones included, in component order; true when at least one
// was called. No receiver is required. The ...WithManagedName forms serve
// scripts: nested in one another more than 256 deep they raise
// StackOverflowException in the sending script and send nothing.
bool SendMessageToScripts(GameObject& gameObject, const char* name, _MonoObject* argument);
bool SendMessageWithManagedName(GameObject& gameObject, _MonoString* name, _MonoObject* argument);
// The game object, then each parent up to the root.
bool SendMessageUpwardsToScripts(GameObject& gameObject, const char* name, _MonoObject* argument);
bool SendMessageUpwardsWithManagedName(GameObject& gameObject, _MonoString* name, _MonoObject* argument);
// The game object, then its children depth first in child order.
bool BroadcastMessageToScripts(GameObject& gameObject, const char* name, _MonoObject* argument);
bool BroadcastMessageWithManagedName(GameObject& gameObject, _MonoString* name, _MonoObject* argument);

// --- components by type or name ---
_MonoObject* GetComponentOfManagedType(GameObject& gameObject, _MonoObject* managedType);
_MonoArray* GetComponentsOfManagedType(GameObject& gameObject, _MonoObject* managedType, bool typedResult);
_MonoObject* GetComponentByScriptName(GameObject& gameObject, const std::string& name);
// Engine classes by their class ID; script classes as a script component
// with the class's script (made when the class has none). Failures are
// logged and give null.
_MonoObject* AddComponentByManagedType(GameObject& gameObject, _MonoObject* managedType);

// --- objects ---
// Wrappers of every live object of the type, by instance ID; mode 1 keeps
// only objects in use.
_MonoArray* FindAllObjectsOfType(_MonoObject* managedType, int mode);
// The script object script of the class, or null after an error.
MonoScript* FindScriptForCreateInstance(_MonoClass* klass);
void InitializeCreatedScriptableObject(Object& object);
// The native side of a script object's managed constructor.
void CreateScriptableObjectFromManaged(_MonoObject* object);
// The tag of a name; an undefined name raises MirelException.
int TagNameToID(_MonoString* name);

} // namespace Mirel
