/*
 * Builds each database request in a fresh BitStream with the writers of DatabaseTable, then passes
 * it to the attached peer. The result tells only whether the peer took the message for sending,
 * not what the server made of it.
 */
#include "Platform/net/LightweightDatabaseClient.h"

#include "Platform/net/NetPeer.h"

namespace Mirel
{

bool LightweightDatabaseClient::SendStream(const BitStream& stream, const SystemAddress& server)
{
    // The null test comes first, so an unattached client fails without a call. Reliable ordered
    // delivery keeps an update ahead of a query sent after it.
    return m_Peer != nullptr && m_Peer->Send(stream, kHighPriority, kReliableOrdered, 0, server, false);
}

bool LightweightDatabaseClient::QueryTable(const std::string& table, const uint8_t version[3],
                                           const std::string& password, const SystemAddress& server)
{
    BitStream stream;
    WriteDatabaseQuery(stream, version, table, password);
    return SendStream(stream, server);
}

bool LightweightDatabaseClient::UpdateRow(const std::string& table, const uint8_t version[3],
                                          const std::string& password, uint8_t mode, const uint32_t* rowID,
                                          const std::vector<DatabaseCellUpdate>& cells, const SystemAddress& server)
{
    BitStream stream;
    WriteDatabaseRowUpdate(stream, version, table, password, mode, rowID, cells);
    return SendStream(stream, server);
}

bool LightweightDatabaseClient::RemoveRow(const std::string& table, const std::string& password, uint32_t rowID,
                                          const SystemAddress& server)
{
    BitStream stream;
    WriteDatabaseRowRemoval(stream, table, password, rowID);
    return SendStream(stream, server);
}

} // namespace Mirel
