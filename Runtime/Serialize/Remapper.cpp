/*
 * Hands out instance IDs for objects stored in files and finds the file object behind an ID. Two
 * maps mirror each other: creation adds a pair to both and removal drops it from both. A
 * preallocated range is asked before the maps in either direction and computes its answers without
 * storing anything.
 */
#include "Runtime/Serialize/Remapper.h"

namespace Mirel
{

namespace
{
constexpr unsigned kRemapperPoolBlockSize = 64;
constexpr unsigned kRemapperPoolBubbleSize = 16384;
} // namespace

// The pool is declared before the maps, so it exists when they take its address and outlives their
// nodes on destruction.
Remapper::Remapper()
    : m_Pool(kRemapperPoolBlockSize, kRemapperPoolBubbleSize)
    , m_IdentifierToInstanceID(std::less<SerializedObjectIdentifier>(),
                               RemapperPoolAllocator<std::pair<const SerializedObjectIdentifier, int>>(&m_Pool))
    , m_InstanceIDToIdentifier(std::less<int>(),
                               RemapperPoolAllocator<std::pair<const int, SerializedObjectIdentifier>>(&m_Pool))
{
}

bool Remapper::FindFileAndLocalID(int instanceID, SerializedObjectIdentifier& out) const
{
    if (IsInPreallocatedRange(instanceID))
    {
        // Inverse of the formula in GetOrCreateInstanceID: with a start of 1000, local identifier
        // 7 has the ID 1014, and (1014 - 1000) / 2 gives 7 back.
        out = SerializedObjectIdentifier(m_PreallocatedFileIndex, (instanceID - m_PreallocatedStart) / 2);
        return true;
    }
    auto found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
    {
        out = SerializedObjectIdentifier(-1, 0);
        return false;
    }
    out = found->second;
    return true;
}

int Remapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (m_PreallocatedFileIndex != -1 && identifier.fileIndex == m_PreallocatedFileIndex)
        return m_PreallocatedStart + 2 * identifier.localIdentifier;
    auto found = m_IdentifierToInstanceID.find(identifier);
    if (found != m_IdentifierToInstanceID.end())
        return found->second;
    m_HighestInstanceID += 2;
    m_IdentifierToInstanceID.emplace(identifier, m_HighestInstanceID);
    m_InstanceIDToIdentifier.emplace(m_HighestInstanceID, identifier);
    return m_HighestInstanceID;
}

void Remapper::Remove(int instanceID)
{
    auto found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
        return;
    // Erased first, because the key is read from the entry that the next line destroys.
    m_IdentifierToInstanceID.erase(found->second);
    m_InstanceIDToIdentifier.erase(found);
}

void Remapper::SetPreallocatedRange(int fileIndex, int start, int end)
{
    m_PreallocatedFileIndex = fileIndex;
    m_PreallocatedStart = start;
    m_PreallocatedEnd = end;
}

} // namespace Mirel
