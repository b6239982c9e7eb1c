#pragma once

// A control-ID list of the immediate-mode GUI: one per script behaviour's
// GUI state and one for the in-game windows. The managed GUI code asks it
// for the ID of each control by a hint, in the order the controls are
// drawn; the same hints in the same order give the same IDs in every event
// of a frame. IDs come from one counter for the whole run that only grows.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirel
{

class IDList
{
public:
    struct Entry
    {
        int32_t hint;
        int32_t controlID;
    };

    IDList();
    ~IDList();
    IDList(const IDList&) = delete;
    IDList& operator=(const IDList&) = delete;

    // Whether the address is a list that exists now: scripts hand lists
    // back by their managed object, whose native address is checked here
    // before it is used.
    static bool IsLive(const IDList* list);

    void ResetIdx() { m_Idx = 0; }
    // The ID of the first entry from the cursor on with the hint; a new
    // entry with the next ID from the counter when none (or its ID is 0).
    int CalculateNextFromHintList(int hint);
    // Moves the cursor to the first entry from the cursor on with the ID;
    // unchanged when none.
    void SkipToControlID(int controlID);

    unsigned GetIdx() const { return m_Idx; }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

    // The handle of the managed IDList object that wraps this list (0 when none).
    uint32_t managedHandle = 0;

private:
    unsigned m_Idx = 0;
    std::vector<Entry> m_Entries;
};

// The in-game windows' list.
IDList& GetInGameWindowsIDList();
// The next control ID the counter hands out (for tests that look at it).
int PeekNextControlID();

} // namespace Mirel
