/*
 * Keeps a per-thread chain of open scopes, linked through m_Outer, whose head supplies the suffix
 * for reports. Each destructor puts back the pointer its constructor saved, so scopes and Outside
 * guards must end in reverse order of creation, on the thread that made them.
 */
#include "Runtime/Utilities/LogDataObjectScope.h"

namespace Mirel
{

namespace
{
thread_local LogDataObjectScope* gDataObjectScope = nullptr;
}

LogDataObjectScope::LogDataObjectScope(const std::string& pathName, long long localIdentifier)
    : m_PathName(pathName)
    , m_LocalIdentifier(localIdentifier)
    , m_Outer(gDataObjectScope)
{
    gDataObjectScope = this;
}

LogDataObjectScope::~LogDataObjectScope()
{
    gDataObjectScope = m_Outer;
}

LogDataObjectScope::Outside::Outside()
    : m_Suspended(gDataObjectScope)
{
    gDataObjectScope = nullptr;
}

LogDataObjectScope::Outside::~Outside()
{
    gDataObjectScope = m_Suspended;
}

std::string LogDataObjectScope::CurrentSuffix()
{
    const LogDataObjectScope* scope = gDataObjectScope;
    if (!scope)
        return std::string();
    return " (file \"" + scope->m_PathName + "\", object " + std::to_string(scope->m_LocalIdentifier) + ")";
}

} // namespace Mirel
