#pragma once

// Internal calls of MirelEngine.GameObject.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* self, MonoString* name);
MonoObject* GameObject_CUSTOM_CreatePrimitive(int type);
MonoObject* GameObject_CUSTOM_AddComponent(MonoObject* self, MonoString* className);
MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self, MonoObject* componentType);
MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* tag);
MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* tag);

} // namespace Mirel
