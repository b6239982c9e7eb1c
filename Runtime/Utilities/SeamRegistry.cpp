/*
 * Keeps one table, from seam name to the raw bytes last installed, and a list of the seams whose
 * bytes were replaced by different ones. Notes and queries take the table's mutex, and queries
 * hand out copies, so callers hold no reference into it.
 */
#include "Runtime/Utilities/SeamRegistry.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace Mirel
{

namespace
{

struct SeamTable
{
    std::mutex mutex;
    // Seam name -> the bytes it holds; absent or empty: nothing installed.
    std::map<std::string, std::string> installed;
    std::vector<std::string> conflicts;
};

SeamTable& GetSeamTable()
{
    // Built on first use, so an installer that runs during static initialization finds it ready.
    static SeamTable registry;
    return registry;
}

} // namespace

void SeamRegistry::NoteBytes(const char* seam, const void* bytes, size_t size)
{
    const char* begin = static_cast<const char*>(bytes);
    // all_of holds for an empty range, so a size of 0 also counts as a removal.
    const bool removed = std::all_of(begin, begin + size, [](char byte) { return byte == 0; });
    SeamTable& registry = GetSeamTable();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // operator[] adds the name even when the value is a removal, so GetNotedSeams lists it too.
    std::string& held = registry.installed[seam];
    if (removed)
    {
        held.clear();
        return;
    }
    std::string value(begin, size);
    // Noting A, then B, then A again records the seam once, at B. After a removal held is empty,
    // so the next value raises no conflict.
    if (!held.empty() && held != value &&
        std::find(registry.conflicts.begin(), registry.conflicts.end(), seam) == registry.conflicts.end())
        registry.conflicts.push_back(seam);
    held = std::move(value);
}

bool SeamRegistry::IsInstalled(const char* seam)
{
    SeamTable& registry = GetSeamTable();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.installed.find(seam);
    return found != registry.installed.end() && !found->second.empty();
}

std::string SeamRegistry::GetInstalledBytes(const char* seam)
{
    SeamTable& registry = GetSeamTable();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.installed.find(seam);
    return found != registry.installed.end() ? found->second : std::string();
}

std::vector<std::string> SeamRegistry::GetNotedSeams()
{
    SeamTable& registry = GetSeamTable();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::vector<std::string> names;
    for (const auto& entry : registry.installed)
        names.push_back(entry.first);
    return names;
}

std::vector<std::string> SeamRegistry::GetConflicts()
{
    SeamTable& registry = GetSeamTable();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.conflicts;
}

void SeamRegistry::ResetForTests()
{
    SeamTable& registry = GetSeamTable();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.installed.clear();
    registry.conflicts.clear();
}

} // namespace Mirel
