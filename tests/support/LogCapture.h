/*
 * The constructor points a single static slot at the new object and registers a static callback,
 * which appends each report to the list of whichever object the slot holds. The queries work on a
 * copy of that list taken under the mutex. As there is one slot and one callback, a second capture
 * takes over from the first, and once the second is destroyed neither records any more.
 */
#pragma once

// Records every report that reaches the log entry while it lives, on any
// thread, with the caller's mode bits, so that tests can check exact messages
// and modes.

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace Mirel
{

struct CapturedLogMessage
{
    std::string message;
    std::string file;
    int line;
    int mode;
    int instanceID;
    LogType logType;
};

class LogCapture
{
public:
    LogCapture()
    {
        // The slot is filled before the callback is registered, so the first report already finds
        // its object; the destructor undoes the two in reverse order.
        Current() = this;
        SetLogPreprocessCallback(&LogCapture::Record);
    }
    ~LogCapture()
    {
        SetLogPreprocessCallback(nullptr);
        Current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLogMessage> Messages() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Messages;
    }
    // The message texts alone, in order.
    std::vector<std::string> All() const
    {
        std::vector<std::string> texts;
        for (const CapturedLogMessage& message : Messages())
            texts.push_back(message.message);
        return texts;
    }
    int Count(const std::string& text) const
    {
        std::vector<std::string> texts = All();
        return int(std::count(texts.begin(), texts.end(), text));
    }
    int CountContaining(const std::string& part) const
    {
        std::vector<std::string> texts = All();
        return int(std::count_if(texts.begin(), texts.end(),
                                 [&](const std::string& m) { return m.find(part) != std::string::npos; }));
    }
    int CountStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> texts = All();
        // compare looks at no more than the prefix's length from the start: for the prefix "ab"
        // the message "abc" counts, while "a" and "cab" do not.
        return int(std::count_if(texts.begin(), texts.end(),
                                 [&](const std::string& m) { return m.compare(0, prefix.size(), prefix) == 0; }));
    }
    bool Empty() const { return Messages().empty(); }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Messages.clear();
    }

private:
    static LogCapture*& Current()
    {
        static LogCapture* current = nullptr;
        return current;
    }

    static void Record(const std::string& message, std::string&, std::string&, int, std::string& file, int& line,
                       int mode, int instanceID)
    {
        if (LogCapture* capture = Current())
        {
            std::lock_guard<std::mutex> lock(capture->m_Lock);
            capture->m_Messages.push_back({message, file, line, mode, instanceID, LogTypeFromMode(mode)});
        }
    }

    // Mutable so that the const queries can lock it.
    mutable std::mutex m_Lock;
    std::vector<CapturedLogMessage> m_Messages;
};

} // namespace Mirel
