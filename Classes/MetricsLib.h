#pragma once

// The analytics wrapper: the MP_ entry points that start the analytics
// session at launch, switch event logging as the player's setting says and
// log named events with "key|value|..." parameters. The analytics client
// here is a local one: each logged event is a JSON line appended to a file
// in the user's caches folder; nothing is sent and no key is needed.

#include <map>
#include <string>

namespace Mirel
{

// Enters the 6 MP_ functions among the native entry points.
void RegisterMetricsEntryPoints();

// The parameter dictionary of a parameter text: fields split at "|", field
// 2i a key and 2i + 1 its value; a repeated key keeps the later value, and a
// last key without a value is left out.
std::map<std::string, std::string> ParseMetricsParameters(const std::string& parameters);

// The events' file: "analytics.jsonl" in the user's caches folder.
std::string GetMetricsLogPath();
// Appends one whole line (text, its line break included) to the log at path
// with one write, without blocking and only to a regular file. Safe on any
// thread; false when it was not written.
bool AppendMetricsLogLine(const std::string& path, const std::string& text);
// Logging back on, no session: as at start.
void ResetMetricsModule();

} // namespace Mirel
