/*
 * Gives GUI controls stable IDs by matching their hints, in call order, against the entries from
 * m_Idx onward. New IDs come from a counter in the player's state, and a separate set records
 * which lists exist.
 */
#include "Runtime/Input/IDList.h"

#include "Runtime/Misc/PlayerRuntimeState.h"

#include <unordered_set>

namespace Mirel
{

namespace
{
// Not part of the player's state: it follows C++ objects, which may outlive
// a test's reset of that state.
std::unordered_set<const IDList*>& LiveLists()
{
    static std::unordered_set<const IDList*> lists;
    return lists;
}
} // namespace

IDList::IDList()
{
    LiveLists().insert(this);
}

IDList::~IDList()
{
    LiveLists().erase(this);
}

bool IDList::IsLive(const IDList* list)
{
    // Only the address is compared, so a pointer to a destroyed list may be passed.
    return list && LiveLists().count(list) != 0;
}

int IDList::CalculateNextFromHintList(int hint)
{
    for (size_t i = m_Idx; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].hint != hint)
            continue;
        if (m_Entries[i].controlID != 0)
        {
            m_Idx = unsigned(i + 1);
            return m_Entries[i].controlID;
        }
        break;
    }
    // A miss appends at the end and moves the cursor there, so the entries passed over are not
    // searched by the next call.
    const int id = gPlayerRuntimeState->nextControlID++;
    m_Entries.push_back({hint, id});
    m_Idx = unsigned(m_Entries.size());
    return id;
}

void IDList::SkipToControlID(int controlID)
{
    for (size_t i = m_Idx; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].controlID == controlID)
        {
            // Stops on the entry, not past it, so its hint finds it next.
            m_Idx = unsigned(i);
            return;
        }
    }
}

IDList& GetInGameWindowsIDList()
{
    return gPlayerRuntimeState->inGameWindowsIDList;
}

int PeekNextControlID()
{
    return gPlayerRuntimeState->nextControlID;
}

} // namespace Mirel
