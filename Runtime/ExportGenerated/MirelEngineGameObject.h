/*
 * Declares the native entry points through which scripts create game objects, find them, add and
 * read components, and send messages. Managed objects, strings and arrays cross as raw Mono
 * pointers and flags as MonoBoolean, so the Mono headers are all this header needs. Typed
 * component properties share one lookup by class ID, which a small template binds to a fixed ID.
 */
#pragma once

// Internal calls of MirelEngine.GameObject.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* self, MonoString* name);
MonoObject* GameObject_CUSTOM_AddComponent(MonoObject* self, MonoString* className);
MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self, MonoObject* componentType);
MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* tag);
MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* tag);
MonoObject* GameObject_CUSTOM_Find(MonoString* path);
void GameObject_Set_Custom_PropActive(MonoObject* self, MonoBoolean value);
MonoString* GameObject_Get_Custom_PropTag(MonoObject* self);
void GameObject_Set_Custom_PropTag(MonoObject* self, MonoString* tag);
MonoBoolean GameObject_CUSTOM_CompareTag(MonoObject* self, MonoString* tag);
// The game object's first component of the class ID (derived classes
// count), null for none: its transform, camera, rigidbody and the other
// component properties are one table entry each.
MonoObject* GameObject_ComponentOfClassID(MonoObject* self, int classID);
// Fixing the ID at compile time gives each class a function of its own that takes only self, which
// a property getter without further arguments can be bound to. ComponentOfClass<N>(self) is
// ComponentOfClassID(self, N).
template <int ClassID>
MonoObject* GameObject_ComponentOfClass(MonoObject* self)
{
    return GameObject_ComponentOfClassID(self, ClassID);
}
MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoObject* type);
MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, MonoString* name);
MonoArray* GameObject_CUSTOM_GetComponents(MonoObject* self, MonoObject* type);
MonoArray* GameObject_CUSTOM_GetComponentsWithCorrectReturnType(MonoObject* self, MonoObject* type);
MonoBoolean GameObject_CUSTOM_SendMessage(MonoObject* self, MonoString* name, MonoObject* value, int options);
MonoBoolean GameObject_CUSTOM_SendMessageUpwards(MonoObject* self, MonoString* name, MonoObject* value, int options);
MonoBoolean GameObject_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* name, MonoObject* value, int options);
void GameObject_CUSTOM_StopAnimation(MonoObject* self);

} // namespace Mirel
