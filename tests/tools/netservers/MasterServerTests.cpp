/*
 * Checks a MasterServer through the bytes it takes in and the replies it gives. Most tests build a
 * request frame and hand it to HandleMessage without starting the server, and the last one sends
 * its queries through real peers. Exchange holds one server with its replies and turns them into
 * identifiers, refusal texts or names. Each test, and each case of the paging test, makes its own
 * server, so rows and counts start afresh. One test covers just the Write and Read of
 * DatabaseTable.
 */
#include "Platform/net/DatabaseTable.h"
#include "Platform/net/LightweightDatabaseClient.h"
#include "Platform/net/NetFrames.h"
#include "Platform/net/NetPeer.h"
#include "support/MaximalHostRow.h"
#include "tools/masterserver/MasterServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

const uint8_t kVersion[3] = {2, 0, 0};
const SystemAddress kHostA(0x0a000001u, 4000);
const SystemAddress kHostB(0x0a000002u, 4000);

std::vector<uint8_t> Bytes(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// Without a row the server chooses: a new row, or the one this host already has in the table. With
// a row the request names it, and the sender must own it. The single cell comes back at index 5 of
// a row in a query reply.
std::vector<uint8_t> Update(const std::string& table, const std::string& name, const uint32_t* row = nullptr)
{
    std::vector<DatabaseCellUpdate> cells(1);
    cells[0].columnName = "Game name";
    cells[0].columnType = kDatabaseString;
    cells[0].cell.SetBytes(name);
    BitStream stream;
    WriteDatabaseRowUpdate(stream, kVersion, table, "", 1, row, cells);
    return Bytes(stream);
}

std::vector<uint8_t> Removal(const std::string& table, uint32_t row)
{
    BitStream stream;
    WriteDatabaseRowRemoval(stream, table, "", row);
    return Bytes(stream);
}

std::vector<uint8_t> Query(const std::string& table)
{
    BitStream stream;
    WriteDatabaseQuery(stream, kVersion, table, "");
    return Bytes(stream);
}

struct Exchange
{
    MasterServer server;
    std::vector<MasterServer::Reply> replies;

    std::vector<MasterServer::Reply> Send(const SystemAddress& from, const std::vector<uint8_t>& bytes)
    {
        replies.clear();
        server.HandleMessage(from, bytes.data(), bytes.size(), 0.0, replies);
        return replies;
    }
    // A registration is answered with five bytes: 200, then the identifier with its highest byte
    // first, so 200 0 0 1 2 gives 258. Any other reply gives 0, which the tests take as failure.
    uint32_t Register(const SystemAddress& from, const std::string& table, const std::string& name)
    {
        std::vector<MasterServer::Reply> got = Send(from, Update(table, name));
        if (got.size() != 1 || got[0].bytes.size() != 5 || got[0].bytes[0] != 200)
            return 0;
        return uint32_t(got[0].bytes[1]) << 24 | uint32_t(got[0].bytes[2]) << 16 | uint32_t(got[0].bytes[3]) << 8 |
               got[0].bytes[4];
    }
    // Asks as kHostB whoever owns the rows. Only the first reply is parsed, so a list that takes
    // several pages would come back short, and at() throws when there is no reply. The first byte
    // is the message number and is skipped before the table is read.
    std::vector<std::string> Names(const std::string& table)
    {
        std::vector<MasterServer::Reply> got = Send(kHostB, Query(table));
        DatabaseTable parsed;
        BitStream in(got.at(0).bytes.data(), got.at(0).bytes.size());
        in.IgnoreBits(8);
        EXPECT_TRUE(parsed.Read(in));
        std::vector<std::string> names;
        for (const DatabaseRow& row : parsed.rows)
            names.push_back(row.cells.at(5).bytes);
        return names;
    }
    // A refusal is 202 with its text from byte 5 on. Any other reply gives an empty string, so a
    // comparison with the expected text fails.
    std::string Text(const MasterServer::Reply& reply)
    {
        return reply.bytes.size() > 5 && reply.bytes[0] == 202 ? std::string(reply.bytes.begin() + 5, reply.bytes.end())
                                                               : std::string();
    }
};

TEST(MasterServer, KeepsRowsPerGameTypeAndDropsAHostsRowsWhenItLeaves)
{
    Exchange master;
    ASSERT_NE(master.Register(kHostA, "tower", "A's tower"), 0u);
    ASSERT_NE(master.Register(kHostB, "tower", "B's tower"), 0u);
    ASSERT_NE(master.Register(kHostA, "cards", "A's cards"), 0u);
    EXPECT_EQ(master.Names("tower"), (std::vector<std::string>{"A's tower", "B's tower"}));
    EXPECT_EQ(master.Names("cards"), std::vector<std::string>{"A's cards"});
    EXPECT_EQ(master.Send(kHostA, Query("chess")).at(0).bytes, std::vector<uint8_t>{79});

    // A second registration of the same host updates its row.
    ASSERT_NE(master.Register(kHostA, "tower", "A's tower, later"), 0u);
    EXPECT_EQ(master.Names("tower"), (std::vector<std::string>{"A's tower, later", "B's tower"}));

    master.server.DropHost(kHostA);
    EXPECT_EQ(master.Names("tower"), std::vector<std::string>{"B's tower"});
    // The table outlives its rows: the reply still parses as a table with no rows, unlike the
    // single byte 79 for "chess", which nobody registered.
    EXPECT_TRUE(master.Names("cards").empty());
}

TEST(MasterServer, AHostUpdatesAndRemovesOnlyItsOwnRow)
{
    Exchange master;
    const uint32_t rowA = master.Register(kHostA, "tower", "A's tower");
    ASSERT_NE(rowA, 0u);
    std::vector<MasterServer::Reply> refused = master.Send(kHostB, Update("tower", "taken over", &rowA));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(master.Text(refused[0]), "Row " + std::to_string(rowA) + " belongs to another host");
    // A refused removal gets no reply. It shows in the row still being there and in the refused
    // count, which ends at 2 with the refused update above.
    EXPECT_TRUE(master.Send(kHostB, Removal("tower", rowA)).empty());
    EXPECT_EQ(master.Names("tower"), std::vector<std::string>{"A's tower"});

    EXPECT_TRUE(master.Send(kHostA, Update("tower", "renamed", &rowA)).empty()) << "the host named its row";
    EXPECT_EQ(master.Names("tower"), std::vector<std::string>{"renamed"});
    EXPECT_TRUE(master.Send(kHostA, Removal("tower", rowA)).empty());
    EXPECT_TRUE(master.Names("tower").empty());
    EXPECT_EQ(master.server.GetCounts().removals, 1);
    EXPECT_EQ(master.server.GetCounts().refused, 2);
}

TEST(MasterServer, BoundsRowsPerHostAndRefusesMalformedAndOversizedRequests)
{
    Exchange master;
    // Each row needs a table of its own, since a second registration in the same table would
    // update the first row and never reach the limit. The limit therefore counts a host's rows
    // across tables.
    for (size_t i = 0; i < MasterServer::kMaxRowsPerAddress; ++i)
        ASSERT_NE(master.Register(kHostA, "game" + std::to_string(i), "row"), 0u);
    std::vector<MasterServer::Reply> refused = master.Send(kHostA, Update("one-more", "row"));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(master.Text(refused[0]), "Too many rows for this host");

    // Four bad requests share one refusal text: a last byte missing, a byte too many, a size one
    // byte over the limit, and an empty table name. None may add a row, so RowCount below still
    // equals the rows of the loop.
    std::vector<uint8_t> truncated = Update("tower", "row");
    truncated.pop_back();
    std::vector<uint8_t> trailing = Query("tower");
    trailing.push_back(0);
    std::vector<uint8_t> oversized = Update("tower", "row");
    oversized.resize(MasterServer::kMaxRequestBytes + 1, 0);
    const std::vector<uint8_t> noTable = Query("");
    for (const std::vector<uint8_t>* bad :
         std::vector<const std::vector<uint8_t>*>{&truncated, &trailing, &oversized, &noTable})
    {
        std::vector<MasterServer::Reply> got = master.Send(kHostB, *bad);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(master.Text(got[0]), "Malformed or oversized request refused");
    }
    EXPECT_EQ(master.server.RowCount(), MasterServer::kMaxRowsPerAddress);
}

TEST(MasterServer, AHostListLargerThanAPacketGoesAsPagesOfWholeNumberedRows)
{
    struct Case
    {
        int hosts;
        size_t pages;
    };
    // A maximal row takes a little over 3 KB: 20 fit in a packet.
    const Case cases[] = {{0, 1}, {1, 1}, {20, 1}, {21, 2}, {64, 4}};
    // With 20 rows to a page, 21 hosts need a second page for one row, and 64 make three full
    // pages and one of 4. No hosts still make one page, so the client gets an answer.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hosts);
        Exchange master;
        for (int host = 0; host < c.hosts; ++host)
        {
            // Four rows per address at most: a host of its own for each.
            const SystemAddress address(0x0a000000u + uint32_t(host), 4000);
            const std::vector<uint8_t> update = MaximalHostRowUpdate("tower", host);
            ASSERT_LE(update.size(), MasterServer::kMaxRequestBytes);
            ASSERT_EQ(master.Send(address, update).size(), 1u) << "the identifier";
        }
        if (c.hosts == 0)
        {
            // A table whose rows have all gone.
            master.Send(kHostA, Update("tower", "gone"));
            // The row had to be registered first: a table that never had one is answered with 79
            // and not with an empty page.
            master.server.DropHost(kHostA);
        }
        const std::vector<MasterServer::Reply> pages = master.Send(kHostB, Query("tower"));
        ASSERT_EQ(pages.size(), c.pages);
        // Counts on across the pages: with 21 hosts the second page must start at row 20. A row
        // lost, repeated or out of order at a page break fails the checks below.
        int next = 0;
        for (const MasterServer::Reply& page : pages)
        {
            EXPECT_EQ(page.target, kHostB);
            EXPECT_LE(page.bytes.size(), kNetMaxPacketBytes);
            ASSERT_EQ(page.bytes.at(0), kNetDatabaseQueryReply);
            DatabaseTable table;
            BitStream in(page.bytes.data(), page.bytes.size());
            in.IgnoreBits(8);
            ASSERT_TRUE(table.Read(in));
            ASSERT_EQ(table.columns.size(), 14u);
            EXPECT_EQ(table.columns[13].name, "Reply row");
            EXPECT_TRUE(c.hosts == 0 || !table.rows.empty()) << "no empty page after the first";
            for (const DatabaseRow& row : table.rows)
            {
                EXPECT_EQ(row.cells[13].number, double(next));
                EXPECT_EQ(row.cells[5].bytes, MaximalHostText("Game", next));
                EXPECT_EQ(row.cells[11].bytes, MaximalHostText("Comment", next));
                ++next;
            }
        }
        EXPECT_EQ(next, c.hosts);
        EXPECT_EQ(master.server.GetCounts().queries, 1);
    }
}

TEST(DatabaseTable, EveryCellKindSurvivesTheTableForm)
{
    DatabaseTable table;
    table.columns = {{"n", kDatabaseNumeric}, {"s", kDatabaseString}, {"b", kDatabaseBinary}};
    DatabaseRow row;
    row.rowID = 0xFFFFFFFEu;
    row.cells.resize(3);
    row.cells[0].SetNumber(-1234.5);
    row.cells[1].SetBytes("text with \xc3\xa9");
    // The length is given because the text starts with a zero byte; without it the string would be
    // empty.
    row.cells[2].SetBytes(std::string("\0\1\2\xff", 4));
    DatabaseRow empty;
    empty.rowID = 7;
    empty.cells.resize(3);
    table.rows = {row, empty};
    BitStream stream;
    table.Write(stream);
    DatabaseTable read;
    ASSERT_TRUE(read.Read(stream));
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].rowID, 0xFFFFFFFEu);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(read.rows[0].cells[i], row.cells[i]) << i;
        EXPECT_TRUE(read.rows[1].cells[i].isEmpty) << i;
    }

    // Counts beyond the bytes are refused before anything is made.
    BitStream lying;
    lying.Write(uint16_t(0));
    lying.Write(uint32_t(0xFFFFFFFFu));
    EXPECT_FALSE(read.Read(lying));
    // The earlier Read left two rows here, so this also shows that a failed Read keeps no old
    // rows.
    EXPECT_TRUE(read.rows.empty());
}

TEST(MasterServer, AnswersTwoClientsAtOnce)
{
    MasterServer server;
    ASSERT_TRUE(server.Start());
    std::vector<MasterServer::Reply> ignored;
    const std::vector<uint8_t> update = Update("tower", "A's tower");
    server.HandleMessage(kHostA, update.data(), update.size(), 0.0, ignored);

    NetPeer clients[2];
    LightweightDatabaseClient databases[2];
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(clients[i].Startup(1, 0, "127.0.0.1"));
        ASSERT_TRUE(clients[i].Connect("127.0.0.1", server.Port(), ""));
        databases[i].Attach(&clients[i]);
    }
    int accepted = 0, answered = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The server and both clients run on this thread, so each round pumps the server and then
    // drains each client. The deadline turns a lost reply into a failed check instead of an
    // endless loop.
    while (answered < 2 && std::chrono::steady_clock::now() < deadline)
    {
        server.Pump(1);
        for (int i = 0; i < 2; ++i)
            for (std::unique_ptr<NetPacket> packet = clients[i].Receive(0); packet; packet = clients[i].Receive(0))
            {
                // Both queries wait for the second acceptance, so they go out together while both
                // clients are connected.
                if (packet->data[0] == kNetConnectionRequestAccepted && ++accepted == 2)
                {
                    for (LightweightDatabaseClient& database : databases)
                        ASSERT_TRUE(database.QueryTable("tower", kVersion, "", server.Address()));
                }
                if (packet->data[0] == kNetDatabaseQueryReply)
                    ++answered;
            }
    }
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(server.GetCounts().queries, 2);
}

} // namespace
