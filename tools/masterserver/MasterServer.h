#pragma once

// Our master server: the kit's table database (Platform/net/DatabaseTable.h)
// with one table per game type, plus the master server's own messages:
//   200 UInt32 the row identifier of a host's row, when a row update did not
//       name it
//   202 int32 length and a text, told to a host whose request was refused
// A reply table has the master server's columns 0 to 3 ("Row ID", "Owner
// address", "Owner port", "Last update"), the host's eight columns as the
// host sent them, "Public address" (the host's address and port as this
// server sees them) and "Reply row" (the row's place in the whole reply,
// from 0). A reply larger than the kit's packet limit goes as several
// tables, each a page of whole rows in order: a reader that meets a page
// whose first row is not 0 adds it to the rows before it.
//
// A host may update or remove only its own rows, holds at most a few rows,
// and loses them when it leaves; requests over a size bound and malformed
// ones are refused. Everything runs on the caller's thread.

#include "Platform/net/DatabaseTable.h"
#include "Platform/net/NetPeer.h"
#include "Platform/net/NetTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Mirel
{

class MasterServer
{
public:
    static constexpr size_t kHostColumnCount = 8;
    static constexpr size_t kMaxRowsPerAddress = 4;
    static constexpr size_t kMaxRequestBytes = 4096;
    static constexpr size_t kMaxTableNameBytes = 64;
    static constexpr size_t kMaxRows = 4096;

    struct Row
    {
        uint32_t rowID = 0;
        SystemAddress owner;
        double lastUpdate = 0.0;
        std::vector<DatabaseCell> hostCells;
    };

    // A message to send: its bytes and to whom.
    struct Reply
    {
        SystemAddress target;
        std::vector<uint8_t> bytes;
    };

    struct Counts
    {
        int registrations = 0;
        int updates = 0;
        int queries = 0;
        int removals = 0;
        int refused = 0;
    };

    MasterServer();

    // Opens the server on 127.0.0.1 at the port (0: a free one).
    bool Start(uint16_t port = 0);
    uint16_t Port() const { return m_Peer.GetInternalID().port; }
    SystemAddress Address() const { return m_Peer.GetInternalID(); }
    // Handles what arrived, waiting up to waitMs for the first packet.
    void Pump(unsigned waitMs);
    NetPeer& GetPeer() { return m_Peer; }

    // One received message from the sender; the replies it makes are
    // appended. The network part of the server is only Pump around this.
    void HandleMessage(const SystemAddress& sender, const uint8_t* data, size_t length, double now,
                       std::vector<Reply>& replies);
    // The sender left: its rows go.
    void DropHost(const SystemAddress& host);

    // The reply to a query of the table: its pages, each 78 and a table's
    // form, none over the kit's packet limit (one page when the table has
    // no rows).
    std::vector<std::vector<uint8_t>> WriteQueryReply(const std::string& table) const;
    static std::vector<DatabaseColumn> ReplyColumns();

    const std::map<std::string, std::vector<Row>>& GetTables() const { return m_Tables; }
    size_t RowCount() const;
    const Counts& GetCounts() const { return m_Counts; }

private:
    void HandleUpdate(const SystemAddress& sender, const DatabaseRequest& request, double now,
                      std::vector<Reply>& replies);
    void HandleRemoval(const SystemAddress& sender, const DatabaseRequest& request);
    void Refuse(const SystemAddress& sender, const std::string& why, std::vector<Reply>& replies);
    size_t RowsOf(const SystemAddress& host) const;

    NetPeer m_Peer;
    std::map<std::string, std::vector<Row>> m_Tables;
    uint32_t m_NextRowID = 1;
    Counts m_Counts;
};

} // namespace Mirel
