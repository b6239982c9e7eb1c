/*
 * Stores what is registered at start-up and answers lookups by name. A native entry point is
 * sorted by its name's prefix into one of eight groups, while shell entry points go to a separate
 * list that refuses the names of those groups. Both kinds share one lookup, FindNativeEntryPoint,
 * which registration also uses to refuse duplicates.
 */
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace Mirel
{

// The one list of the modules still to come: a module's work takes its
// group off it.
constexpr bool kPending = true;
// A row's position is the group number and the index into m_NativeEntryPoints, so reordering rows
// also reorders the listed names.
const NativeEntryPointGroup kNativeEntryPointGroups[kNativeEntryPointGroupCount] = {
    {"CL_", 11, kPending},     {"Log", 1, kPending}, {"GCLib_", 44, kPending}, {"MP_", 6, kPending},
    {"MotLib_", 12, kPending}, {"PN_", 18, false},   {"SL_", 48, kPending},    {"SI_", 28, kPending},
};

void StartupRegistry::RegisterMonoModule(const std::string& assemblyName)
{
    m_MonoModules.push_back(assemblyName);
}

int StartupRegistry::GetNativeEntryPointGroup(const char* name)
{
    if (name == nullptr)
        return -1;
    // Matching is case-sensitive: "MP_Init" gives 3 and "Log" gives 1, but "Logger" gives -1.
    for (size_t i = 0; i < kNativeEntryPointGroupCount; ++i)
    {
        const char* prefix = kNativeEntryPointGroups[i].prefix;
        // "Log" is an entry point of its own, not a prefix.
        if (std::strcmp(prefix, "Log") == 0 ? std::strcmp(name, prefix) == 0
                                            : std::strncmp(name, prefix, std::strlen(prefix)) == 0)
            return int(i);
    }
    return -1;
}

bool StartupRegistry::RegisterNativeEntryPoint(const char* name, NativeEntryPoint function)
{
    // A null name gets group -1 and is refused here, before FindNativeEntryPoint would turn it
    // into a string.
    const int group = GetNativeEntryPointGroup(name);
    if (group < 0 || function == nullptr)
    {
        ErrorString(std::string("Native entry point '") + (name ? name : "") + "' cannot be registered");
        return false;
    }
    if (FindNativeEntryPoint(name) != nullptr)
    {
        ErrorString(std::string("Native entry point '") + name + "' is already registered");
        return false;
    }
    m_NativeEntryPoints[group].push_back(Entry{name, function});
    return true;
}

bool StartupRegistry::RegisterShellEntryPoint(const char* name, NativeEntryPoint function)
{
    // Refusing names that fit a module group keeps the two tables from ever sharing a name, so the
    // order in which they are searched does not matter.
    if (name == nullptr || *name == 0 || function == nullptr || GetNativeEntryPointGroup(name) >= 0)
    {
        ErrorString(std::string("Shell entry point '") + (name ? name : "") + "' cannot be registered");
        return false;
    }
    if (FindNativeEntryPoint(name) != nullptr)
    {
        ErrorString(std::string("Shell entry point '") + name + "' is already registered");
        return false;
    }
    m_ShellEntryPoints.push_back(Entry{name, function});
    return true;
}

NativeEntryPoint StartupRegistry::FindNativeEntryPoint(const std::string& name) const
{
    for (const std::vector<Entry>& group : m_NativeEntryPoints)
        for (const Entry& entry : group)
            if (entry.name == name)
                return entry.function;
    for (const Entry& entry : m_ShellEntryPoints)
        if (entry.name == name)
            return entry.function;
    return nullptr;
}

std::vector<std::string> StartupRegistry::GetNativeEntryPointNames() const
{
    std::vector<std::string> names;
    // The order follows the groups, not the time of registration: "SI_a" registered before "CL_b"
    // is listed after it.
    for (const std::vector<Entry>& group : m_NativeEntryPoints)
        for (const Entry& entry : group)
            names.push_back(entry.name);
    return names;
}

void StartupRegistry::Clear()
{
    m_MonoModules.clear();
    for (std::vector<Entry>& group : m_NativeEntryPoints)
        group.clear();
    m_ShellEntryPoints.clear();
    // The flag returns to its default along with the emptied tables, so it must be set again after
    // a Clear.
    startGyroscope = true;
}

StartupRegistry& GetStartupRegistry()
{
    // Built on the first call, so it is ready even for callers that run during static
    // initialization.
    static StartupRegistry registry;
    return registry;
}

} // namespace Mirel
