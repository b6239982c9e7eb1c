#pragma once

// Internal calls of MirelEngine.Shader, and the property-name conversion
// that the material calls share.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

// The shader property ID of a managed name (a null name is the empty name).
// Names shorter than 256 characters that are all ASCII are converted on the
// stack; any other name through a UTF-8 heap copy.
int ManagedStringToPropertyID(MonoString* name);

int Shader_CUSTOM_PropertyToID(MonoString* name);

} // namespace Mirel
