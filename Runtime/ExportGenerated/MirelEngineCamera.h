#pragma once

// Internal calls of MirelEngine.Camera.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

MonoObject* Camera_Get_Custom_PropMain();

} // namespace Mirel
