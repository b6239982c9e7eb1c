#pragma once

// Records every report that reaches the log entry while it lives, with the
// caller's mode bits, so that tests can check exact messages and modes.

#include "Runtime/Utilities/LogAssert.h"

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

    const std::vector<CapturedLogMessage>& Messages() const { return m_Messages; }
    void Clear() { m_Messages.clear(); }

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
            capture->m_Messages.push_back({message, file, line, mode, instanceID, LogTypeFromMode(mode)});
    }

    std::vector<CapturedLogMessage> m_Messages;
};

} // namespace Mirel
