/*
 * A capture installs a static callback on construction and removes it on destruction; in between,
 * the callback finds the living capture through one shared pointer and appends to its list under a
 * lock. Queries work on a copy of that list. The pointer holds one capture, so a second would take
 * over the first's messages.
 */
#pragma once

// Records what the script log callback receives while it lives (message,
// stack trace and log type), on any thread: what scripts see of the log,
// where LogCapture.h records the reports themselves.

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace Mirel
{

class ScriptLogCapture
{
public:
    struct Entry
    {
        std::string message;
        std::string stackTrace;
        int logType;
    };

    ScriptLogCapture()
    {
        // Set before the callback is installed, so that the first message already finds its
        // capture; the destructor undoes both in reverse.
        Current() = this;
        SetLogCallback(&ScriptLogCapture::Record, true);
    }
    ~ScriptLogCapture()
    {
        SetLogCallback(nullptr, false);
        Current() = nullptr;
    }
    ScriptLogCapture(const ScriptLogCapture&) = delete;
    ScriptLogCapture& operator=(const ScriptLogCapture&) = delete;

    // Returns a copy, so callers can walk it without the lock while other threads go on logging.
    std::vector<Entry> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Entries;
    }
    // Compares whole messages: after "abc" is logged, Count("ab") is 0 but Contains("ab") is true.
    int Count(const std::string& message) const
    {
        const std::vector<Entry> entries = Entries();
        return int(std::count_if(entries.begin(), entries.end(),
                                 [&](const Entry& entry) { return entry.message == message; }));
    }
    bool Contains(const std::string& text) const
    {
        const std::vector<Entry> entries = Entries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const Entry& entry) { return entry.message.find(text) != std::string::npos; });
    }

private:
    static ScriptLogCapture*& Current()
    {
        static ScriptLogCapture* current = nullptr;
        return current;
    }
    // Static because the callback carries no instance; messages are dropped while Current() is
    // null.
    static void Record(const std::string& message, const std::string& stackTrace, int logType)
    {
        if (ScriptLogCapture* capture = Current())
        {
            std::lock_guard<std::mutex> lock(capture->m_Lock);
            capture->m_Entries.push_back({message, stackTrace, logType});
        }
    }

    mutable std::mutex m_Lock;
    std::vector<Entry> m_Entries;
};

} // namespace Mirel
