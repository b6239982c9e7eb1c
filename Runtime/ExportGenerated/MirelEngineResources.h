#pragma once

// MirelEngine.Resources: objects of the data folder by resource path, and the
// unused-asset pass.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// The first object stored under the path (ASCII case ignored) whose wrapper is
// of the type, or a game object's component of the type; null when none. A
// null type raises NullReferenceException.
MonoObject* Resources_CUSTOM_Load(MonoString* path, MonoObject* systemTypeInstance);
// Queues the unused-asset pass; its managed AsyncOperation.
MonoObject* Resources_CUSTOM_UnloadUnusedAssets();

} // namespace Mirel
