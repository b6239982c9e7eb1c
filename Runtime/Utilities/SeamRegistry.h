#pragma once

// Seams: the functions, interfaces and hook records that a lower layer
// declares and a higher layer installs (the layers reach only downwards, so
// this is how a lower one calls up). Every seam's installation function
// notes what the seam now holds here, by name. The player's wiring checks
// after its start-up that each seam of its table holds something and that
// no seam was installed over a different installation: two layers that
// both think they own a seam would otherwise replace each other silently.

#include <cstddef>
#include <string>
#include <vector>

namespace Mirel
{

class SeamRegistry
{
public:
    // What the seam now holds: the bytes of its function pointer, interface
    // pointer or record of function pointers. All bytes zero: removed.
    template <class T>
    static void Note(const char* seam, const T& value)
    {
        NoteBytes(seam, &value, sizeof(T));
    }
    static void NoteBytes(const char* seam, const void* bytes, size_t size);

    static bool IsInstalled(const char* seam);
    // The bytes the seam holds; empty when nothing is installed.
    static std::string GetInstalledBytes(const char* seam);
    // Every seam noted so far, installed or removed, by name.
    static std::vector<std::string> GetNotedSeams();
    // Each seam that was installed while it held a different installation,
    // once, in the order it happened first. Installing the same value again,
    // or a new value after removing the old one, is no conflict.
    static std::vector<std::string> GetConflicts();

    // Forgets every seam and conflict.
    static void ResetForTests();
};

} // namespace Mirel
