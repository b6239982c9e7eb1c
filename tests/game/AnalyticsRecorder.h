#pragma once

// The analytics module as the game's scripts reach it through its binding in
// this test program: each event written down as "event|parameters|timed" or
// "end:event|parameters", entered before any test runs (the runtime binds an
// entry point at its first call, whichever test makes it).

#include "Runtime/Misc/StartupRegistry.h"

#include <string>
#include <vector>

namespace AnalyticsRecorder
{

inline std::vector<std::string> lines;

inline void RecordLogEvent(const char* event, const char* parameters, int timed)
{
    lines.push_back(std::string(event ? event : "") + "|" + (parameters ? parameters : "") + "|" +
                    (timed == 1 ? "timed" : "plain"));
}

inline void RecordEndTimedLogEvent(const char* event, const char* parameters)
{
    lines.push_back(std::string("end:") + (event ? event : "") + "|" + (parameters ? parameters : ""));
}

inline const bool entered = []
{
    Mirel::StartupRegistry& registry = Mirel::GetStartupRegistry();
    return registry.RegisterNativeEntryPoint("MP_LogEvent",
                                             reinterpret_cast<Mirel::NativeEntryPoint>(&RecordLogEvent)) &&
           registry.RegisterNativeEntryPoint("MP_EndTimedLogEvent",
                                             reinterpret_cast<Mirel::NativeEntryPoint>(&RecordEndTimedLogEvent));
}();

} // namespace AnalyticsRecorder
