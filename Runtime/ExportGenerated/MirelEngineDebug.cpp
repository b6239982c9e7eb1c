/*
 * Sends script messages and exceptions to the engine's log, and raw text to standard output.
 */
#include "Runtime/ExportGenerated/MirelEngineDebug.h"

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

namespace Mirel
{

void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context)
{
    // Level 0 gives 0x4400 and level 1 gives 0x4200; other levels, negative ones included, give
    // 0x4100.
    const int mode = level == 0 ? 0x4400 : (level == 1 ? 0x4200 : 0x4100);
    // The context is only named, not resolved.
    const int instanceID = GetWrapperInstanceID(context);
    ReportLogMessageString(ConvertManagedString(message), 0,
                           "Runtime/ExportGenerated/iPhonePlayer-armv6/MirelEngineDebug", 34, mode, instanceID, 0);
}

void Debug_CUSTOM_Internal_LogException(MonoObject* exception, MonoObject* context)
{
    if (!exception)
    {
        RaiseNullException();
        return;
    }
    LogManagedException(exception, GetWrapperInstanceID(context));
}

void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*, const ColorRGBAf*, float)
{
}

void WriteStringToMirelLog(MonoString* text)
{
    const std::string utf8 = ConvertManagedString(text);
    // Written by length rather than as a C string, so a zero byte inside the text does not cut it
    // short.
    fwrite(utf8.data(), 1, utf8.size(), stdout);
    fflush(stdout);
}

} // namespace Mirel
