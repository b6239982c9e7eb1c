#pragma once

// Reports that name the data object they are about.

#include <string>

namespace Mirel
{

// While code on this thread reads, repairs or awakes an object of a data
// file, a scope of this class names them: every error, assertion or
// warning the engine reports meanwhile ends with
// ' (file "<path name>", object <local identifier>)', so that a report about
// damaged data says where the damage is (lines and exceptions of scripts
// stay as they are). Scopes nest; the innermost names.
class LogDataObjectScope
{
public:
    LogDataObjectScope(const std::string& pathName, long long localIdentifier);
    ~LogDataObjectScope();
    LogDataObjectScope(const LogDataObjectScope&) = delete;
    LogDataObjectScope& operator=(const LogDataObjectScope&) = delete;

    // The text a report gets while the innermost scope is open; empty
    // outside any scope.
    static std::string CurrentSuffix();

    // Work that runs while a data object is read but is about something
    // else (a file of the platform read on first use, say): while one of
    // these lives, reports on this thread name no data object. The
    // enclosing scope names them again when it ends.
    class Outside
    {
    public:
        Outside();
        ~Outside();
        Outside(const Outside&) = delete;
        Outside& operator=(const Outside&) = delete;

    private:
        LogDataObjectScope* m_Suspended;
    };

private:
    std::string m_PathName;
    long long m_LocalIdentifier;
    LogDataObjectScope* m_Outer;
};

} // namespace Mirel
