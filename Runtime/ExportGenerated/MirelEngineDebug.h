#pragma once

// Internal calls of MirelEngine.Debug and MirelEngine.MirelLogWriter.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

struct ColorRGBAf;
struct Vector3f;

void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context);
// The exception as one exception entry of the log; null raises
// NullReferenceException.
void Debug_CUSTOM_Internal_LogException(MonoObject* exception, MonoObject* context);
// The player draws no debug lines.
void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f* start, const Vector3f* end, const ColorRGBAf* color,
                                         float duration);
// Writes the text unchanged to standard output and flushes it.
void WriteStringToMirelLog(MonoString* text);

} // namespace Mirel
