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
MonoObject* GameObject_CUSTOM_Find(MonoString* path);
MonoBoolean GameObject_Get_Custom_PropActive(MonoObject* self);
void GameObject_Set_Custom_PropActive(MonoObject* self, MonoBoolean value);
int GameObject_Get_Custom_PropLayer(MonoObject* self);
void GameObject_Set_Custom_PropLayer(MonoObject* self, int layer);
MonoString* GameObject_Get_Custom_PropTag(MonoObject* self);
void GameObject_Set_Custom_PropTag(MonoObject* self, MonoString* tag);
MonoBoolean GameObject_CUSTOM_CompareTag(MonoObject* self, MonoString* tag);
MonoBoolean GameObject_Get_Custom_PropIsStatic(MonoObject* self);
void GameObject_Set_Custom_PropIsStatic(MonoObject* self, MonoBoolean value);
MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoObject* type);
MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, MonoString* name);
MonoArray* GameObject_CUSTOM_GetComponents(MonoObject* self, MonoObject* type);
MonoArray* GameObject_CUSTOM_GetComponentsWithCorrectReturnType(MonoObject* self, MonoObject* type);
MonoObject* GameObject_Get_Custom_PropTransform(MonoObject* self);
MonoObject* GameObject_Get_Custom_PropCamera(MonoObject* self);
MonoObject* GameObject_Get_Custom_PropAudio(MonoObject* self);
MonoObject* GameObject_Get_Custom_PropRigidbody(MonoObject* self);
MonoObject* GameObject_Get_Custom_PropConstantForce(MonoObject* self);
MonoObject* GameObject_Get_Custom_PropCollider(MonoObject* self);
MonoObject* GameObject_Get_Custom_PropHingeJoint(MonoObject* self);
MonoBoolean GameObject_CUSTOM_SendMessage(MonoObject* self, MonoString* name, MonoObject* value, int options);
MonoBoolean GameObject_CUSTOM_SendMessageUpwards(MonoObject* self, MonoString* name, MonoObject* value, int options);
MonoBoolean GameObject_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* name, MonoObject* value, int options);
void GameObject_CUSTOM_StopAnimation(MonoObject* self);

} // namespace Mirel
