/*
 * Rewrites the references an object holds: a remap transfer walks the object, and a functor picks
 * each new ID from a sorted table, the field's flags and the options.
 */
#include "Runtime/Serialize/RemapFunctorVectorMap.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>

namespace Mirel
{

int RemapFunctorVectorMap::GenerateInstanceID(int instanceID, int metaFlags)
{
    if ((metaFlags & kClearReferenceFlag) && (m_Options & kClearFlaggedReferences))
        return 0;
    if (metaFlags & kKeepReferenceFlag)
        return instanceID;
    auto found = std::lower_bound(m_Table.begin(), m_Table.end(), instanceID,
                                  [](const std::pair<int, int>& entry, int id) { return entry.first < id; });
    // The result is not looked up again: with 5 to 8 and 8 to 5 in the table, 5 becomes 8 and
    // stays 8.
    if (found != m_Table.end() && found->first == instanceID)
        return found->second;
    if (metaFlags & kNullOutsideTableFlag)
        return 0;
    if (!(m_Options & kClearNonPersistentReferences))
        return instanceID;
    PersistentManager* manager = GetPersistentManagerPtr();
    if (!manager || manager->PathNameOfInstanceID(instanceID).empty())
        return 0;
    return instanceID;
}

void RemapReferences(Object& object, const RemapTable& table, uint32_t options)
{
    // The functor only refers to the table, so the table must stay unchanged until the transfer
    // ends.
    RemapFunctorVectorMap functor(table, options);
    PPtrRemapTransfer transfer(functor, true, 0);
    object.VirtualTransferRemap(transfer);
}

} // namespace Mirel
