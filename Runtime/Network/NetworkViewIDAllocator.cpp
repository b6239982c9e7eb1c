/*
 * Finds the player behind a view ID by dividing the ID by the batch size. A peer that was given
 * batches answers from its list of received ones, otherwise the list of batch owners decides.
 * Clear has to set the batch size before batches are fed in, because the stored ranges are
 * computed from it.
 */
#include "Runtime/Network/NetworkViewIDAllocator.h"

#include <algorithm>

namespace Mirel
{

void NetworkViewIDAllocator::Clear(uint32_t batchSize, uint32_t minimumReserve, int serverPlayer, int clientPlayer)
{
    m_BatchOwners.clear();
    m_ReceivedBatches.clear();
    m_AvailableRanges.clear();
    m_OutstandingRequests = 0;
    m_BatchSize = batchSize;
    m_MinimumReserve = minimumReserve;
    m_ServerPlayer = serverPlayer;
    m_ClientPlayer = clientPlayer;
}

uint32_t NetworkViewIDAllocator::AllocateBatch(int playerID)
{
    // The index is the entry's position, so entries must never be removed or reordered.
    uint32_t index = uint32_t(m_BatchOwners.size());
    m_BatchOwners.push_back(playerID);
    return index;
}

void NetworkViewIDAllocator::FeedAvailableBatchOnClient(uint32_t batchIndex)
{
    m_ReceivedBatches.push_back(batchIndex);
    // Stored as first ID and count: batch 3 at size 50 gives 150 and 50.
    m_AvailableRanges.push_back(std::make_pair(batchIndex * m_BatchSize, m_BatchSize));
}

int NetworkViewIDAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.IsSceneID())
        return m_ServerPlayer;
    if (m_BatchSize == 0)
        return -1;
    // At size 50, ID 120 falls in batch 2.
    uint32_t batch = viewID.GetIDValue() / m_BatchSize;
    if (m_ReceivedBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    if (std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end())
        return m_ClientPlayer;
    return m_ServerPlayer;
}

} // namespace Mirel
