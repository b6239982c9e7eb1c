// The script manager's set of known scripts and its two searches.

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

namespace Mirel
{

namespace
{
// Returns the first match in set order and drops entries that no longer resolve to a script on the
// way. The walk ends at a match, so dead entries behind it stay until a later search reaches them.
template <class Matches>
MonoScript* FindScript(std::set<PPtr<MonoScript>>& scripts, Matches matches)
{
    for (std::set<PPtr<MonoScript>>::iterator it = scripts.begin(); it != scripts.end();)
    {
        MonoScript* script = *it;
        if (!script)
        {
            // erase returns the next position; advancing the erased iterator would be invalid.
            it = scripts.erase(it);
            continue;
        }
        if (matches(*script))
            return script;
        ++it;
    }
    return nullptr;
}
} // namespace

void MonoManager::RegisterScript(MonoScript& script)
{
    m_Scripts.insert(PPtr<MonoScript>(&script));
}

MonoScript* MonoManager::FindScriptByClassName(const std::string& className)
{
    // The namespace is not compared, so of two scripts with equal class names the first in set
    // order wins.
    return FindScript(m_Scripts, [&](MonoScript& script) { return script.GetScriptClassName() == className; });
}

MonoScript* MonoManager::FindScriptByClass(_MonoClass* klass)
{
    return FindScript(m_Scripts, [&](MonoScript& script) { return script.GetClass() == klass; });
}

} // namespace Mirel
