/*
 * Gathers log messages for tests through a callback that appends to one static list, guarded by
 * one static mutex. Instances share that state, so only one should live at a time: a second would
 * clear the first one's messages, and whichever ends first removes the callback.
 */
#pragma once

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace Mirel
{

// Collects the messages reported on any thread while it lives.
class CapturedLog
{
public:
    CapturedLog()
    {
        std::lock_guard<std::mutex> lock(Lock());
        Messages().clear();
        SetLogCallback(&Record, true);
    }
    ~CapturedLog() { SetLogCallback(nullptr, false); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<std::string> All() const
    {
        // The copy is made under the lock, so the caller can walk it while other threads keep
        // logging.
        std::lock_guard<std::mutex> lock(Lock());
        return Messages();
    }
    int Count(const std::string& message) const
    {
        std::lock_guard<std::mutex> lock(Lock());
        return int(std::count(Messages().begin(), Messages().end(), message));
    }
    // Messages that begin with the prefix.
    int CountStartingWith(const std::string& prefix) const
    {
        std::lock_guard<std::mutex> lock(Lock());
        // A message shorter than the prefix compares unequal, and an empty prefix matches every
        // message.
        return int(std::count_if(Messages().begin(), Messages().end(),
                                 [&](const std::string& m) { return m.compare(0, prefix.size(), prefix) == 0; }));
    }
    bool Empty() const { return All().empty(); }

private:
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Record(const std::string& message, const std::string&, int)
    {
        std::lock_guard<std::mutex> lock(Lock());
        Messages().push_back(message);
    }
};

} // namespace Mirel
