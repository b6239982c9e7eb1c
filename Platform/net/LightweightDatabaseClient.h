#pragma once

// The kit's table-database client: a plug-in attached to a peer, through
// which it sends table queries, row updates and row removals to a database
// server (DatabaseTable.h has the messages). The replies arrive as the
// peer's ordinary packets (78, 79, 80) for the caller to read.

#include "Platform/net/DatabaseTable.h"
#include "Platform/net/NetTypes.h"

#include <string>
#include <vector>

namespace Mirel
{

class NetPeer;

class LightweightDatabaseClient
{
public:
    void Attach(NetPeer* peer) { m_Peer = peer; }
    void Detach() { m_Peer = nullptr; }
    NetPeer* GetPeer() const { return m_Peer; }

    // Each false when no peer is attached or the peer could not send.
    bool QueryTable(const std::string& table, const uint8_t version[3], const std::string& password,
                    const SystemAddress& server);
    // rowID null: no identifier (the server adds the row or finds the
    // sender's own).
    bool UpdateRow(const std::string& table, const uint8_t version[3], const std::string& password, uint8_t mode,
                   const uint32_t* rowID, const std::vector<DatabaseCellUpdate>& cells, const SystemAddress& server);
    bool RemoveRow(const std::string& table, const std::string& password, uint32_t rowID, const SystemAddress& server);

private:
    bool SendStream(const BitStream& stream, const SystemAddress& server);

    NetPeer* m_Peer = nullptr;
};

} // namespace Mirel
