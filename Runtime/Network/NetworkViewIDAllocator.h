#pragma once

// Which batch of allocated view IDs belongs to which player. The server
// hands batches out (AllocateBatch); a client records the batches it was
// given (FeedAvailableBatchOnClient). Batch n covers IDs n × size to
// n × size + size - 1; batches are never freed or reused.

#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Mirel
{

class NetworkViewIDAllocator
{
public:
    NetworkViewIDAllocator() { Clear(50, 100, 0, -1); }

    void Clear(uint32_t batchSize, uint32_t minimumReserve, int serverPlayer, int clientPlayer);
    // The new batch's index; the batch belongs to the player.
    uint32_t AllocateBatch(int playerID);
    void FeedAvailableBatchOnClient(uint32_t batchIndex);
    // The player that owns the view ID: the server for a scene ID; on the
    // peer that hands batches out, the batch's owner (-1 for a batch never
    // handed out); on a client, itself for its own batches, else the server.
    // With a batch size of 0 (only a broken server sends one) an allocated ID
    // has no owner: -1.
    int FindOwner(const NetworkViewID& viewID) const;

    uint32_t GetBatchSize() const { return m_BatchSize; }
    uint32_t GetMinimumReserve() const { return m_MinimumReserve; }
    int GetOutstandingRequests() const { return m_OutstandingRequests; }
    void AddOutstandingRequests(int count) { m_OutstandingRequests += count; }
    const std::vector<int>& GetBatchOwners() const { return m_BatchOwners; }
    const std::vector<uint32_t>& GetReceivedBatches() const { return m_ReceivedBatches; }
    const std::vector<std::pair<uint32_t, uint32_t>>& GetAvailableRanges() const { return m_AvailableRanges; }

private:
    std::vector<int> m_BatchOwners;
    std::vector<uint32_t> m_ReceivedBatches;
    std::vector<std::pair<uint32_t, uint32_t>> m_AvailableRanges;
    uint32_t m_BatchSize = 50;
    uint32_t m_MinimumReserve = 100;
    int m_OutstandingRequests = 0;
    int m_ClientPlayer = -1;
    int m_ServerPlayer = 0;
};

} // namespace Mirel
