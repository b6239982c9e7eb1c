#pragma once

// What the process entry registers before any engine code runs: the managed
// assemblies in load order, the native entry points that the scripts'
// external calls bind to by name, and the start-up flags.

#include <cstddef>
#include <string>
#include <vector>

namespace Mirel
{

typedef void (*NativeEntryPoint)();

// The native entry points are grouped by the prefix of their module, in this
// order; each group holds the given number of entries (168 in all).
struct NativeEntryPointGroup
{
    const char* prefix;
    int count;
    // Its module is not built yet: the player registers fewer entries than
    // the count, or none. A built module registers every one.
    bool pending;
};
constexpr size_t kNativeEntryPointGroupCount = 8;
extern const NativeEntryPointGroup kNativeEntryPointGroups[kNativeEntryPointGroupCount];

class StartupRegistry
{
public:
    // Assemblies are loaded from the data folder's "Managed" in this order;
    // code is compiled just in time, so a module is its name.
    void RegisterMonoModule(const std::string& assemblyName);
    const std::vector<std::string>& GetMonoModules() const { return m_MonoModules; }

    // Enters an entry point in its group's place (after the entries of its
    // group registered before it). False, with an error, for a name of no
    // group, a null function, or a name registered already.
    bool RegisterNativeEntryPoint(const char* name, NativeEntryPoint function);
    // Null for a name that is not registered.
    NativeEntryPoint FindNativeEntryPoint(const std::string& name) const;
    // The registered names in table order: group by group.
    std::vector<std::string> GetNativeEntryPointNames() const;
    // The group of a name, or -1.
    static int GetNativeEntryPointGroup(const char* name);

    // The shell's own entry points, beside the modules' groups (the device
    // settings, a stand-in of the phone's build): found by name like the
    // modules', never listed with them. False, with an error, for a null
    // function or a name registered already.
    bool RegisterShellEntryPoint(const char* name, NativeEntryPoint function);

    // Off: the player does not start the motion manager, and the gyroscope
    // stays at zero rotation and identity attitude.
    // (Managed code is compiled just in time here, so there are no
    // ahead-of-time modes to set beside it.)
    bool startGyroscope = true;

    void Clear();

private:
    struct Entry
    {
        std::string name;
        NativeEntryPoint function;
    };
    std::vector<std::string> m_MonoModules;
    std::vector<Entry> m_NativeEntryPoints[kNativeEntryPointGroupCount];
    std::vector<Entry> m_ShellEntryPoints;
};

StartupRegistry& GetStartupRegistry();

} // namespace Mirel
