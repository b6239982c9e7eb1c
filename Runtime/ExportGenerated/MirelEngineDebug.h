#pragma once

// Internal calls of MirelEngine.Debug and MirelEngine.MirelLogWriter.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context);
// Writes the text unchanged to standard output and flushes it.
void WriteStringToMirelLog(MonoString* text);

} // namespace Mirel
