#pragma once

// Internal calls of MirelEngine.TextAsset.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// The text up to its first zero byte.
MonoString* TextAsset_Get_Custom_PropText(MonoObject* self);
// Every byte, zero bytes included.
MonoArray* TextAsset_Get_Custom_PropBytes(MonoObject* self);

} // namespace Mirel
