#pragma once

// Internal calls of MirelEngine.MonoBehaviour and MirelEngine.Coroutine.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// The managed constructor of a script component: no native work.
void MonoBehaviour_CUSTOM_ctor(MonoObject* self);
MonoObject* MonoBehaviour_CUSTOM_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value);
MonoObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* routine);
void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self);

} // namespace Mirel
