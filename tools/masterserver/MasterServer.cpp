/*
 * Keeps rows about game hosts in memory and answers the requests that come in over the network.
 * Pump takes packets from the peer, turns a lost connection into DropHost and hands the rest to
 * HandleMessage, which checks a request and passes it to the query, update or removal code. Those
 * work on one map from table name to rows; replies are gathered in a list and sent once the
 * incoming queue is empty. A row remembers the address that made it, and that address decides who
 * may change it.
 */
#include "tools/masterserver/MasterServer.h"

#include "Platform/net/NetFrames.h"
#include "Runtime/Utilities/MonotonicClock.h"

#include <algorithm>

namespace Mirel
{

namespace
{

// The position here is also the index into Row::hostCells, and the reply puts the column at 4 plus
// that index: Port, at 6, goes out as cell 10.
const DatabaseColumn kHostColumns[MasterServer::kHostColumnCount] = {{"NAT", kDatabaseNumeric},
                                                                     {"Game name", kDatabaseString},
                                                                     {"Connected players", kDatabaseNumeric},
                                                                     {"Player limit", kDatabaseNumeric},
                                                                     {"Password protected", kDatabaseNumeric},
                                                                     {"IP address", kDatabaseBinary},
                                                                     {"Port", kDatabaseNumeric},
                                                                     {"Comment", kDatabaseString}};

constexpr uint8_t kUpdateModeAddOrUpdate = 1;
constexpr uint8_t kIdentifierMessage = 200;
constexpr uint8_t kTextMessage = 202;

std::vector<uint8_t> Bytes(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

} // namespace

MasterServer::MasterServer()
{
    m_Peer.SetMaximumIncomingConnections(64);
}

bool MasterServer::Start(uint16_t port)
{
    return m_Peer.Startup(64, port, "127.0.0.1");
}

// The order has to match the cell numbers WriteQueryReply fills in: 0 to 3 for the server's own
// columns, 4 to 11 for the host's, 12 and 13 for the last two.
std::vector<DatabaseColumn> MasterServer::ReplyColumns()
{
    std::vector<DatabaseColumn> columns = {{"Row ID", kDatabaseNumeric},
                                           {"Owner address", kDatabaseString},
                                           {"Owner port", kDatabaseNumeric},
                                           {"Last update", kDatabaseNumeric}};
    columns.insert(columns.end(), kHostColumns, kHostColumns + kHostColumnCount);
    columns.push_back({"Public address", kDatabaseString});
    columns.push_back({"Reply row", kDatabaseNumeric});
    return columns;
}

size_t MasterServer::RowCount() const
{
    size_t count = 0;
    for (const auto& table : m_Tables)
        count += table.second.size();
    return count;
}

size_t MasterServer::RowsOf(const SystemAddress& host) const
{
    size_t count = 0;
    for (const auto& table : m_Tables)
        for (const Row& row : table.second)
            if (row.owner == host)
                ++count;
    return count;
}

void MasterServer::Pump(unsigned waitMs)
{
    std::vector<Reply> replies;
    for (std::unique_ptr<NetPacket> packet = m_Peer.Receive(waitMs); packet; packet = m_Peer.Receive(0))
    {
        if (packet->data.empty())
            continue;
        const uint8_t id = packet->data[0];
        if (id == kNetDisconnectionNotification || id == kNetConnectionLost)
            DropHost(packet->systemAddress);
        else
            HandleMessage(packet->systemAddress, packet->data.data(), packet->data.size(),
                          GetMonotonicClock().GetSecondsSinceStartup(), replies);
    }
    // Reliable ordered sending on one channel keeps the pages of a long reply in the order
    // WriteQueryReply made them, which a reader needs to join them.
    for (const Reply& reply : replies)
        m_Peer.Send(reply.bytes.data(), reply.bytes.size(), kHighPriority, kReliableOrdered, 0, reply.target, false);
}

void MasterServer::Refuse(const SystemAddress& sender, const std::string& why, std::vector<Reply>& replies)
{
    ++m_Counts.refused;
    BitStream out;
    out.Write(kTextMessage);
    out.Write(int32_t(why.size()));
    out.WriteBytes(why.data(), why.size());
    replies.push_back({sender, Bytes(out)});
}

void MasterServer::HandleMessage(const SystemAddress& sender, const uint8_t* data, size_t length, double now,
                                 std::vector<Reply>& replies)
{
    if (length == 0 || data[0] < kNetDatabaseQueryRequest || data[0] > kNetDatabaseRemoveRow)
        return; // the kit's connection events and anything else: nothing to answer
    DatabaseRequest request;
    // The length is tested first, so an oversized request is never parsed. The table name becomes
    // a map key on an update, hence its own bound: 64 bytes pass, 65 are refused.
    if (length > kMaxRequestBytes || !request.Read(data, length) || request.table.empty() ||
        request.table.size() > kMaxTableNameBytes)
    {
        Refuse(sender, "Malformed or oversized request refused", replies);
        return;
    }
    if (!request.password.empty())
    {
        // This server keeps no passwords: a request that brings one is
        // answered as with a wrong one.
        ++m_Counts.refused;
        replies.push_back({sender, {kNetDatabaseIncorrectPassword}});
        return;
    }
    switch (request.messageID)
    {
    case kNetDatabaseQueryRequest:
        ++m_Counts.queries;
        // A table stays in the map after its last row has gone, so a query then gets one page
        // without rows, not the unknown-table answer.
        if (m_Tables.count(request.table) == 0)
            replies.push_back({sender, {kNetDatabaseUnknownTable}});
        else
            for (std::vector<uint8_t>& page : WriteQueryReply(request.table))
                replies.push_back({sender, std::move(page)});
        return;
    case kNetDatabaseUpdateRow:
        HandleUpdate(sender, request, now, replies);
        return;
    default:
        HandleRemoval(sender, request);
        return;
    }
}

// Looks for the row by its ID if the request names one, else by its owner, and adds a row if the
// search finds none. A host that sends no ID therefore keeps updating the same row of a table. An
// ID that isn't in the table is not adopted: the new row gets the next number from the counter,
// and the host is told it.
void MasterServer::HandleUpdate(const SystemAddress& sender, const DatabaseRequest& request, double now,
                                std::vector<Reply>& replies)
{
    if (request.updateMode != kUpdateModeAddOrUpdate)
    {
        Refuse(sender, "Unknown update mode refused", replies);
        return;
    }
    std::vector<Row>* rows = nullptr;
    Row* row = nullptr;
    auto table = m_Tables.find(request.table);
    if (table != m_Tables.end())
    {
        rows = &table->second;
        for (Row& candidate : *rows)
        {
            const bool match = request.hasRowID ? candidate.rowID == request.rowID : candidate.owner == sender;
            if (match)
            {
                row = &candidate;
                break;
            }
        }
    }
    if (row && row->owner != sender)
    {
        Refuse(sender, "Row " + std::to_string(request.rowID) + " belongs to another host", replies);
        return;
    }
    const bool added = row == nullptr;
    if (added)
    {
        // Both limits count rows across all tables. They are checked before the map is indexed by
        // the name below, because that creates the table: a refused host leaves no empty table
        // behind.
        if (RowsOf(sender) >= kMaxRowsPerAddress || RowCount() >= kMaxRows)
        {
            Refuse(sender, "Too many rows for this host", replies);
            return;
        }
        rows = &m_Tables[request.table];
        Row fresh;
        fresh.rowID = m_NextRowID++;
        // Numbers run from 1 to 0xFFFFFFFE and then start at 1 again, so 0 and 0xFFFFFFFF are
        // never given to a row.
        if (m_NextRowID == 0xFFFFFFFFu)
            m_NextRowID = 1;
        fresh.owner = sender;
        fresh.hostCells.resize(kHostColumnCount);
        rows->push_back(fresh);
        row = &rows->back();
    }
    // A cell whose name or type doesn't match a host column is skipped without a refusal, and a
    // column the request leaves out keeps its old value. If a column comes twice, the later cell
    // wins.
    for (const DatabaseCellUpdate& update : request.cells)
        for (size_t i = 0; i < kHostColumnCount; ++i)
            if (update.columnName == kHostColumns[i].name && update.columnType == kHostColumns[i].type)
                row->hostCells[i] = update.cell;
    row->lastUpdate = now;
    if (added)
        ++m_Counts.registrations;
    else
        ++m_Counts.updates;
    // A host that named its row knows it; any other learns which is its own.
    if (request.hasRowID && !added)
        return;
    BitStream out;
    out.Write(kIdentifierMessage);
    out.Write(row->rowID);
    replies.push_back({sender, Bytes(out)});
}

// Sends no reply in any case. An unknown table or ID changes nothing and isn't counted; a row of
// another host counts as refused.
void MasterServer::HandleRemoval(const SystemAddress& sender, const DatabaseRequest& request)
{
    auto table = m_Tables.find(request.table);
    if (table == m_Tables.end())
        return;
    std::vector<Row>& rows = table->second;
    for (auto row = rows.begin(); row != rows.end(); ++row)
    {
        if (row->rowID != request.rowID)
            continue;
        if (row->owner != sender)
        {
            ++m_Counts.refused;
            return;
        }
        rows.erase(row);
        ++m_Counts.removals;
        return;
    }
}

void MasterServer::DropHost(const SystemAddress& host)
{
    for (auto& table : m_Tables)
    {
        std::vector<Row>& rows = table.second;
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const Row& row) { return row.owner == host; }),
                   rows.end());
    }
}

std::vector<std::vector<uint8_t>> MasterServer::WriteQueryReply(const std::string& name) const
{
    DatabaseTable page;
    page.columns = ReplyColumns();
    const size_t columnCount = page.columns.size();
    // Holds the page by reference, so each call writes the rows present at that moment. The first
    // call, with no rows yet, measures the message byte and the columns alone.
    auto writePage = [&page]
    {
        BitStream stream;
        stream.Write(uint8_t(kNetDatabaseQueryReply));
        page.Write(stream);
        return Bytes(stream);
    };
    // Every field of the table's form is whole bytes: a page's size is its
    // header's plus each of its rows'.
    const size_t headerBytes = writePage().size();
    std::vector<std::vector<uint8_t>> pages;
    size_t pageBytes = headerBytes;
    auto found = m_Tables.find(name);
    if (found != m_Tables.end())
    {
        // Counts on across pages: if the first page holds 30 rows, the second starts with reply
        // row 30.
        uint32_t index = 0;
        for (const Row& row : found->second)
        {
            DatabaseRow out;
            out.rowID = row.rowID;
            out.cells.resize(columnCount);
            out.cells[0].SetNumber(double(row.rowID));
            out.cells[1].SetBytes(row.owner.AddressText());
            out.cells[2].SetNumber(double(row.owner.port));
            out.cells[3].SetNumber(row.lastUpdate);
            for (size_t i = 0; i < kHostColumnCount; ++i)
                out.cells[4 + i] = row.hostCells[i];
            out.cells[4 + kHostColumnCount].SetBytes(row.owner.ToString());
            out.cells[5 + kHostColumnCount].SetNumber(double(index++));

            // The row is written in a table of its own to learn its size. That table lacks the
            // message byte which headerBytes includes, hence the 1 added below: with a header of
            // 200 bytes and a single table of 259, the row takes 259 + 1 - 200 = 60.
            BitStream rowStream;
            DatabaseTable single;
            single.columns = page.columns;
            single.rows.push_back(out);
            single.Write(rowStream);
            const size_t rowBytes = rowStream.GetNumberOfBytesUsed() + 1 - headerBytes;
            // The page is closed before the row that would push it over the limit; a row that
            // fills it exactly still goes in.
            if (!page.rows.empty() && pageBytes + rowBytes > kNetMaxPacketBytes)
            {
                pages.push_back(writePage());
                page.rows.clear();
                pageBytes = headerBytes;
            }
            page.rows.push_back(std::move(out));
            pageBytes += rowBytes;
        }
    }
    // A table without rows still gives one page, which carries the columns.
    if (pages.empty() || !page.rows.empty())
        pages.push_back(writePage());
    return pages;
}

} // namespace Mirel
