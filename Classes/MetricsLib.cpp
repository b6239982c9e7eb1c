/*
 * Turns session, event and setting calls into JSON lines at the end of a log in the caches folder.
 * The session start and the logging switch live in gShellState->metrics. An event that passes the
 * switch has its parameter text parsed into a dictionary, is stamped with the time and the
 * session, and goes out in one append. The session calls write no line themselves; they only
 * change the stamp that later events carry.
 */
#include "Classes/MetricsLib.h"

#include "Classes/ShellState.h"
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Utilities/LogAssert.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace Mirel
{

namespace MetricsLib
{

const char kLogFileName[] = "analytics.jsonl";

double Now()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// One line, appended whole with one write.
void Append(nlohmann::json line)
{
    line["time"] = Now();
    line["session"] = gShellState->metrics.sessionStart;
    // Compact output escapes line breaks inside strings, so an event stays on one line. The
    // replace handler substitutes a character for invalid UTF-8, where the default handler would
    // throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const std::string path = GetMetricsLogPath();
    const bool written = AppendMetricsLogLine(path, text);
    // The flag keeps a log that stays unwritable from raising the same error with each event.
    if (!written && !gShellState->metrics.writeFailureReported)
    {
        gShellState->metrics.writeFailureReported = true;
        ErrorString("Analytics events cannot be written to '" + path + "'");
    }
}

nlohmann::json Dictionary(const char* parameters)
{
    // A null text gives a null value, and the callers then leave "parameters" out; an empty text
    // gives an empty object, which is written.
    if (parameters == nullptr)
        return nullptr;
    nlohmann::json dictionary = nlohmann::json::object();
    for (const auto& [key, value] : ParseMetricsParameters(parameters))
        dictionary[key] = value;
    return dictionary;
}

void MP_StartSession()
{
    gShellState->metrics.sessionStart = Now();
}

void MP_RestartSession()
{
    gShellState->metrics.sessionStart = Now();
}

void MP_EndSession()
{
    // Zero stands for no session: events logged after this are still written, with a session of 0.
    gShellState->metrics.sessionStart = 0.0;
}

void MP_LogEvent(const char* event, const char* parameters, int timed)
{
    if (gShellState->metrics.eventLogging != 1 || event == nullptr)
        return;
    nlohmann::json line = {{"event", event}, {"timed", timed == 1}};
    const nlohmann::json dictionary = Dictionary(parameters);
    if (!dictionary.is_null())
        line["parameters"] = dictionary;
    Append(line);
}

void MP_EndTimedLogEvent(const char* event, const char* parameters)
{
    if (gShellState->metrics.eventLogging != 1 || event == nullptr)
        return;
    // No duration is worked out here; the reader of the log pairs this line with the timed event
    // of the same name.
    nlohmann::json line = {{"end", event}};
    const nlohmann::json dictionary = Dictionary(parameters);
    if (!dictionary.is_null())
        line["parameters"] = dictionary;
    Append(line);
}

void MP_SetEventLogging(int enabled)
{
    gShellState->metrics.eventLogging = enabled == 1 ? 1 : 0;
}

template <class Function>
void Enter(StartupRegistry& registry, const char* name, Function function)
{
    // The registry holds one pointer type for all signatures, so a caller must cast back to the
    // function's own type before calling it.
    registry.RegisterNativeEntryPoint(name, reinterpret_cast<NativeEntryPoint>(function));
}

std::map<std::string, std::string> ParseMetricsParameters(const std::string& parameters)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t bar = parameters.find('|', start);
        fields.push_back(parameters.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::map<std::string, std::string> dictionary;
    // Steps over whole pairs only: "a|1|b" splits into a, 1, b and gives {a: 1}. An empty text
    // splits into one empty field and gives no pair.
    for (size_t i = 0; i + 1 < fields.size(); i += 2)
        dictionary[fields[i]] = fields[i + 1];
    return dictionary;
}

std::string GetMetricsLogPath()
{
    const std::string caches = GetCachesPath();
    // Without a caches folder the path is empty, which AppendMetricsLogLine answers with false.
    return caches.empty() ? std::string() : caches + "/" + kLogFileName;
}

void ResetMetricsModule()
{
    gShellState->metrics = State();
}

void RegisterMetricsEntryPoints()
{
    StartupRegistry& registry = GetStartupRegistry();
    Enter(registry, "MP_StartSession", &MP_StartSession);
    Enter(registry, "MP_RestartSession", &MP_RestartSession);
    Enter(registry, "MP_EndSession", &MP_EndSession);
    Enter(registry, "MP_LogEvent", &MP_LogEvent);
    Enter(registry, "MP_EndTimedLogEvent", &MP_EndTimedLogEvent);
    Enter(registry, "MP_SetEventLogging", &MP_SetEventLogging);
}

} // namespace MetricsLib

std::map<std::string, std::string> ParseMetricsParameters(const std::string& parameters)
{
    return MetricsLib::ParseMetricsParameters(parameters);
}

bool AppendMetricsLogLine(const std::string& path, const std::string& text)
{
    if (path.empty())
        return false;
    std::error_code error;
    // The error code form does not throw, and its result needs no check: if the folder is still
    // missing, open fails below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // Without blocking, and only into a regular file: a FIFO in its place
    // would hold the frame until something read it.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0600);
    if (file < 0)
        return false;
    struct stat status;
    // A short write counts as a failure, though the part already written stays in the log.
    bool written = fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
                   write(file, text.data(), text.size()) == ssize_t(text.size());
    // close stands first so that it runs even when the write failed; the other order would leak
    // the descriptor.
    written = close(file) == 0 && written;
    return written;
}

std::string GetMetricsLogPath()
{
    return MetricsLib::GetMetricsLogPath();
}

void ResetMetricsModule()
{
    MetricsLib::ResetMetricsModule();
}

void RegisterMetricsEntryPoints()
{
    MetricsLib::RegisterMetricsEntryPoints();
}

} // namespace Mirel
