/*
 * The tests run a NetworkManager and a MasterServerInterface against a MasterServer in the same
 * process, over loopback. The fixture makes the three, and its pump helpers call them frame by
 * frame, so registrations, updates, removals and host list queries travel through real peers.
 * Timeouts hang on a fake clock that the tests push forward, while the network waits are bounded
 * by real time. Results are read from the recorded events, the captured log, the interface's state
 * and the master server's tables and counts. Where the reply itself is the subject, a hand-built
 * packet goes straight into ProcessPacket with the master server as its sender.
 */
#include "Platform/net/DatabaseTable.h"
#include "Platform/net/LightweightDatabaseClient.h"
#include "Platform/net/NetPeer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "support/ClassRegistration.h"
#include "support/EngineTestReset.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/ManagerFixture.h"
#include "support/MaximalHostRow.h"
#include "support/RecordingNetworkMessages.h"
#include "tools/masterserver/MasterServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// Two interface addresses of a made-up device.
int TwoAddresses(char* block)
{
    // Addresses are zero-terminated texts in slots of 16 bytes, so the second begins at offset 16.
    // strcpy leaves the bytes after the terminator alone, while the golden row expects zeros
    // there.
    std::strcpy(block, "192.168.1.20");
    std::strcpy(block + 16, "10.0.0.5");
    return 2;
}

// A count of zero with the block untouched stands for a device that has no address to offer.
int NoAddresses(char*)
{
    return 0;
}

// Bytes in the order the wire takes them, written by hand for goldens.
struct Golden
{
    std::vector<uint8_t> bytes;
    // The writers return the object itself, so a golden message reads as one chain in wire order.
    Golden& U8(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    // High byte first: U16(10) appends 0 and then 10. U32 follows the same order by writing its
    // upper half before its lower half.
    Golden& U16(uint16_t value) { return U8(uint8_t(value >> 8)).U8(uint8_t(value)); }
    Golden& U32(uint32_t value) { return U16(uint16_t(value >> 16)).U16(uint16_t(value)); }
    Golden& F64(double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, 8);
        // The bits of the double go out from the top byte down: 1.0 is 0x3FF0000000000000, so the
        // first two bytes are 0x3F and 0xF0 and the other six are zero.
        for (int shift = 56; shift >= 0; shift -= 8)
            U8(uint8_t(bits >> shift));
        return *this;
    }
    Golden& Raw(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // The length takes a single byte, so a name may have at most 255 characters; "NAT" becomes 3,
    // 'N', 'A', 'T'.
    Golden& Name(const std::string& text) { return U8(uint8_t(text.size())).Raw(text); }
};

// Builds a packet for ProcessPacket without a connection. The sender matters as much as the bytes,
// since messages of the master server are told apart by the address they come from.
std::unique_ptr<NetPacket> Packet(const std::vector<uint8_t>& bytes, const SystemAddress& from)
{
    std::unique_ptr<NetPacket> packet(new NetPacket);
    packet->systemAddress = from;
    packet->data = bytes;
    return packet;
}

// A host row of the master server's reply, every cell set.
DatabaseRow HostRow(uint32_t id, const std::string& name, const std::string& addresses, double port)
{
    DatabaseRow row;
    row.rowID = id;
    // Cells 0 to 12. The paging test widens the row to 14 and puts the row's number into cell 13.
    row.cells.resize(13);
    row.cells[0].SetNumber(id);
    row.cells[1].SetBytes("127.0.0.1");
    row.cells[2].SetNumber(4000);
    row.cells[3].SetNumber(0);
    row.cells[4].SetNumber(0);
    row.cells[5].SetBytes(name);
    row.cells[6].SetNumber(3);
    row.cells[7].SetNumber(9);
    row.cells[8].SetNumber(1);
    row.cells[9].SetBytes(addresses);
    row.cells[10].SetNumber(port);
    row.cells[11].SetBytes("hello");
    // A row with this cell cleared is left out of the host list, and so is one with an empty name
    // in cell 5 or a zero port in cell 10.
    row.cells[12].SetBytes("127.0.0.1:4000");
    return row;
}

// The message byte comes first and the table follows it. With no rows the reply is still well
// formed, and it empties the host list.
std::vector<uint8_t> Reply(const std::vector<DatabaseRow>& rows)
{
    DatabaseTable table;
    table.columns = MasterServer::ReplyColumns();
    table.rows = rows;
    BitStream stream;
    stream.Write(uint8_t(kNetDatabaseQueryReply));
    table.Write(stream);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// Builds an address cell: one 16-byte slot for each text, padded with zeros. A text must fit into
// 16 bytes; an empty one gives a slot of zeros, so three texts with the last empty still make 48
// bytes.
std::string Slots(std::initializer_list<const char*> texts)
{
    std::string bytes;
    for (const char* text : texts)
    {
        std::string slot(16, '\0');
        std::memcpy(&slot[0], text, std::strlen(text));
        bytes += slot;
    }
    return bytes;
}

// Shared setup for the tests that need live managers. SetUp leaves the interface pointed at a
// started master server, but the game server isn't running until a test calls Serve, and
// registering depends on that.
class MasterServerInterfaceTest : public FreshEngineTest
{
protected:
    void SetUp() override
    {
        FreshEngineTest::SetUp();
        RegisterClassesForTest<NetworkManager, NetworkView, MasterServerInterface>();
        manager = CreateManagerInSlot<NetworkManager>(kNetworkManagerSlot);
        msi = CreateManagerInSlot<MasterServerInterface>(kMasterServerInterfaceSlot);
        // Fixed addresses make the address cell the same on every machine, which the golden bytes
        // and the host list checks rely on.
        msi->SetLocalAddressSource(&TwoAddresses);
        // If this fails, GoogleTest skips the test body but still runs TearDown.
        ASSERT_TRUE(master.Start());
        msi->SetMasterServerAddress(master.Address());
    }
    void TearDown() override
    {
        // The managers go while the fixture's clock and master server still exist, because members
        // are destroyed after TearDown has returned.
        DestroyAllObjectsForTest();
        FreshEngineTest::TearDown();
    }

    // Runs the managers' frames and the servers until the condition holds;
    // false after a generous bound.
    bool PumpUntil(const std::function<bool()>& done, MasterServer* other = nullptr)
    {
        // The bound uses real time because nothing in the loop moves the fake clock; a deadline on
        // that clock would not be reached.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is checked before the first frame, so one that already holds returns
        // without any pumping. It runs again after each frame, which lets a condition receive
        // packets as a side effect.
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            manager->NetworkUpdate();
            msi->NetworkUpdate();
            master.Pump(1);
            // The redirection tests need a second master server to answer in the same loop; null
            // leaves it out.
            if (other)
                other->Pump(0);
        }
        return true;
    }
    // A few more frames, for what must not happen.
    void PumpFor(int frames)
    {
        // The fake clock stands still here, so a timeout has to be reached with Advance before the
        // call for these frames to act on it.
        for (int i = 0; i < frames; ++i)
        {
            manager->NetworkUpdate();
            msi->NetworkUpdate();
            master.Pump(2);
        }
    }
    // With 8 as the first argument the host row reports a player limit of 9 and one connected
    // player while no client has joined.
    void Serve() { ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1")); }
    // Needs Serve first, as a host that isn't running is refused. An identifier of -1 means none
    // has arrived, so the wait is meaningful for a host that has no identifier yet.
    bool RegisterAndWait(const std::string& name)
    {
        msi->RegisterHost("vexil-test", name, "all welcome");
        return PumpUntil([&] { return msi->GetHostIdentifier() != -1; });
    }
    // Adds both kinds of message the master server has counted, so a test can check how often the
    // host row arrived without caring which kind it was.
    int Sent() const { return master.GetCounts().registrations + master.GetCounts().updates; }

    // Counted in seconds. The tests step it past the two-second gap between registrations, the
    // ten-second update rate and the twenty-second life of the query connection.
    FakeClock clock{1000.0};
    RecordingNetworkMessages messages;
    MasterServer master;
    // Neither manager pointer is owned by the fixture; both objects are destroyed in TearDown.
    NetworkManager* manager = nullptr;
    MasterServerInterface* msi = nullptr;
};

TEST_F(MasterServerInterfaceTest, TheRegistrationRowUpdateCarriesTheEightCellsInOrder)
{
    // A stand-in master server that only records what arrives.
    NetPeer recorder;
    recorder.SetMaximumIncomingConnections(2);
    ASSERT_TRUE(recorder.Startup(4, 0, "127.0.0.1"));
    // Replaces the address given in SetUp, so the registration connects to the recorder while the
    // fixture's master server is pumped without getting it.
    msi->SetMasterServerAddress(recorder.GetInternalID());
    Serve();
    msi->RegisterHost("vexil-test", "Tower night", "all welcome");
    std::vector<uint8_t> update;
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            // Empties the recorder's queue on each check. Other packets, such as those about the
            // connection, are passed over until a row update turns up.
            while (std::unique_ptr<NetPacket> packet = recorder.Receive(1))
                if (packet->data[0] == kNetDatabaseUpdateRow)
                    update = packet->data;
            return !update.empty();
        }));

    Golden golden;
    // Message byte, the version 2.0.0, the table name behind a 16-bit length, an empty text of
    // length 0, the bytes 1 and 0, and then the number of cells, 8.
    golden.U8(76).U8(2).U8(0).U8(0).U16(10).Raw("vexil-test").U16(0).U8(1).U8(0).U8(8);
    // A cell is its name, a type byte and its value. Type 0 is followed by a double; types 1 and 2
    // by a 32-bit length and the bytes, as with the 11 characters of "Tower night".
    golden.Name("NAT").U8(0).F64(0);
    golden.Name("Game name").U8(1).U32(11).Raw("Tower night");
    golden.Name("Connected players").U8(0).F64(1);
    golden.Name("Player limit").U8(0).F64(9);
    golden.Name("Password protected").U8(0).F64(0);
    // Two addresses of 16 bytes each make the length 32.
    golden.Name("IP address").U8(2).U32(32).Raw(Slots({"192.168.1.20", "10.0.0.5"}));
    golden.Name("Port").U8(0).F64(manager->GetInternalPort());
    golden.Name("Comment").U8(1).U32(11).Raw("all welcome");
    // The whole message is compared, so a cell that is added, renamed or moved fails here even if
    // its value is right.
    EXPECT_EQ(update, golden.bytes);
}

TEST(MasterServerMessages, TheTableQueryRowRemovalAndReplyTableHaveTheirLayouts)
{
    const uint8_t version[3] = {2, 0, 0};
    BitStream query;
    WriteDatabaseQuery(query, version, "vexil-test", "");
    EXPECT_EQ(std::vector<uint8_t>(query.GetData(), query.GetData() + query.GetNumberOfBytesUsed()),
              Golden().U8(75).U8(2).U8(0).U8(0).U16(10).Raw("vexil-test").U16(0).bytes);
    BitStream removal;
    // Unlike the query, a removal carries no version: the table name comes right after the message
    // byte. The row's identifier ends it, high byte first, as 1, 2, 3, 4.
    WriteDatabaseRowRemoval(removal, "vexil-test", "", 0x01020304u);
    EXPECT_EQ(std::vector<uint8_t>(removal.GetData(), removal.GetData() + removal.GetNumberOfBytesUsed()),
              Golden().U8(77).U16(10).Raw("vexil-test").U16(0).U32(0x01020304u).bytes);

    DatabaseTable table;
    table.columns = {{"n", kDatabaseNumeric}, {"s", kDatabaseString}};
    DatabaseRow row;
    row.rowID = 9;
    row.cells.resize(2);
    // The second cell stays unset on purpose, to show how a missing value is written.
    row.cells[0].SetNumber(2.5);
    table.rows = {row};
    BitStream reply;
    table.Write(reply);
    // The columns come first, behind a 16-bit count, then a 32-bit row count and the row's
    // identifier. A flag byte precedes each cell: 1 and the double for 2.5, and a lone 0 for the
    // unset cell.
    EXPECT_EQ(std::vector<uint8_t>(reply.GetData(), reply.GetData() + reply.GetNumberOfBytesUsed()),
              Golden().U16(2).Name("n").U8(0).Name("s").U8(1).U32(1).U32(9).U8(1).F64(2.5).U8(0).bytes);
}

TEST_F(MasterServerInterfaceTest, TheDevicesOwnAddressesFillTheAddressCellWithoutLoopback)
{
    // Null takes away the fixture's fixed addresses. What the machine reports then varies, so the
    // checks below look at the shape of the cell and not at its text.
    msi->SetLocalAddressSource(nullptr);
    Serve();
    ASSERT_TRUE(RegisterAndWait("Tower night"));
    // Index 5 follows the order of the registration row: NAT, game name, connected players, player
    // limit, password protected, IP address, port, comment.
    const std::string& cell = msi->GetHostCells()[5].cell.bytes;
    EXPECT_EQ(cell.size() % 16, 0u);
    EXPECT_EQ(cell.find("127.0.0.1"), std::string::npos);
}

TEST_F(MasterServerInterfaceTest, TheIdentifierComesBackAsEventThreeAndTheRowStandsOnTheMasterServer)
{
    manager->SetDebugLevel(2);
    // The capture has to begin before the registration, because both texts counted below are
    // logged while it runs.
    LogCapture log;
    Serve();
    ASSERT_TRUE(RegisterAndWait("Tower night"));
    EXPECT_EQ(messages.Count("OnMasterServerEvent", 3), 1);
    ASSERT_EQ(master.GetTables().count("vexil-test"), 1u);
    // The 0 is a position in the table, not the row's identifier; the identifier is compared on
    // the next line.
    const MasterServer::Row& row = master.GetTables().at("vexil-test").at(0);
    EXPECT_EQ(int(row.rowID), msi->GetHostIdentifier());
    EXPECT_EQ(row.hostCells[1].bytes, "Tower night");
    EXPECT_EQ(log.Count("Sent host registration to master server, registering a non-NAT assisted game as\n"
                        " \"Tower night\", 1, 9, not password protected, \"all welcome\""),
              1);
    EXPECT_EQ(log.Count("Received identifier " + std::to_string(row.rowID) + " from master server"), 1);
}

TEST_F(MasterServerInterfaceTest, TwoRegistrationsWithinTwoSecondsSendOne)
{
    Serve();
    ASSERT_TRUE(RegisterAndWait("Tower night"));
    // Half a second short of the limit. The changed comment makes the row differ, so a missing
    // second message can't be put down to an unchanged row.
    clock.Advance(1.5);
    msi->RegisterHost("vexil-test", "Tower night", "changed");
    PumpFor(20);
    EXPECT_EQ(Sent(), 1);
    // Now 2.5 seconds have passed since the first registration, and the same call goes through.
    clock.Advance(1.0);
    msi->RegisterHost("vexil-test", "Tower night", "changed");
    ASSERT_TRUE(PumpUntil([&] { return Sent() == 2; }));
}

TEST_F(MasterServerInterfaceTest, AOneCharacterNameIsRegisteredButNeverUpdated)
{
    Serve();
    ASSERT_TRUE(RegisterAndWait("x"));
    manager->SetIncomingPassword("secret");
    // The password has changed the row and 11 seconds exceed the update rate of 10, which is
    // enough to send an update for a longer name, as the next test shows. Here the count stays at
    // 1.
    clock.Advance(11.0);
    PumpFor(20);
    EXPECT_EQ(Sent(), 1);
}

TEST_F(MasterServerInterfaceTest, ThePeriodicUpdateSendsOnlyAChangedRowWithItsIdentifier)
{
    manager->SetDebugLevel(1);
    LogCapture log;
    Serve();
    ASSERT_TRUE(RegisterAndWait("Tower night"));
    clock.Advance(11.0);
    PumpFor(20);
    EXPECT_EQ(Sent(), 1) << "an unchanged row is not resent";

    // Turns cell 4 of the row from 0 to 1, the difference the next periodic check has to find.
    manager->SetIncomingPassword("secret");
    clock.Advance(11.0);
    ASSERT_TRUE(PumpUntil([&] { return master.GetCounts().updates == 1; }));
    EXPECT_EQ(master.GetTables().at("vexil-test").at(0).hostCells[4].number, 1.0) << "password protected";
    // The identifier sent with the update makes the master server change the existing row; without
    // a match there would be two.
    EXPECT_EQ(master.RowCount(), 1u);
    EXPECT_EQ(
        log.Count("Sent host update to master server with identifier " + std::to_string(msi->GetHostIdentifier())), 1);
}

TEST_F(MasterServerInterfaceTest, ALostConnectionResendsTheHostAfterReconnecting)
{
    Serve();
    ASSERT_TRUE(RegisterAndWait("Tower night"));
    // Kept to tell the new identifier from the old one after the host has registered again.
    const int first = msi->GetHostIdentifier();
    // The master server forgets the host without a word; the host's kit
    // reports the connection lost.
    const SystemAddress host = manager->GetLocalAddress();
    // Both ends close without a notice and the row is dropped by hand, so neither side learns of
    // the loss from the other. The packet fed in below is what tells the interface.
    master.GetPeer().CloseConnection(host, false);
    master.DropHost(host);
    manager->GetPeer()->CloseConnection(master.Address(), false);
    // Moves past the two seconds within which a second registration is held back.
    clock.Advance(3.0);
    msi->ProcessPacket(*Packet({kNetConnectionLost}, master.Address()));
    // The host comes back as a new registration and not as an update, since its old row is gone.
    // That also leaves a single row below.
    ASSERT_TRUE(PumpUntil([&] { return master.GetCounts().registrations == 2; }));
    ASSERT_TRUE(PumpUntil([&] { return msi->GetHostIdentifier() != first; }));
    EXPECT_EQ(master.RowCount(), 1u);
    EXPECT_EQ(messages.Count("OnMasterServerEvent", 3), 2);
}

TEST_F(MasterServerInterfaceTest, DisconnectUnregistersAndQuittingClearsTheState)
{
    Serve();
    ASSERT_TRUE(RegisterAndWait("Tower night"));
    // Without a notice the peer goes at once; the removal sent before it
    // still reaches the master server.
    manager->Disconnect(0, true);
    ASSERT_TRUE(PumpUntil([&] { return master.GetCounts().removals == 1; }));
    EXPECT_EQ(master.GetCounts().removals, 1);
    EXPECT_EQ(master.RowCount(), 0u);
    // Unregistering puts the identifier back to -1, the value it has before any registration.
    EXPECT_EQ(msi->GetHostIdentifier(), -1);
    EXPECT_FALSE(msi->IsRegistered());
    EXPECT_EQ(msi->GetGameName(), "");

    // Gives the interface a game type and an open query peer again, so that PlayerQuitting has
    // something to clear.
    msi->QueryHostList("vexil-test");
    ASSERT_TRUE(PumpUntil([&] { return master.GetCounts().queries == 1; }));
    msi->PlayerQuitting();
    EXPECT_FALSE(msi->GetQueryPeer().IsActive());
    EXPECT_TRUE(msi->GetHostList().empty());
    // The address set by the fixture is gone too, replaced by address 0 with port 23466.
    EXPECT_EQ(msi->GetMasterServerAddress(), SystemAddress(0, 23466));
    EXPECT_EQ(msi->GetGameType(), "");
    EXPECT_FALSE(msi->IsQueryPending());
    EXPECT_EQ(msi->GetUpdateRate(), 10);
}

TEST_F(MasterServerInterfaceTest, RegistrationRefusalsGiveTheirTextsAndEvents)
{
    struct Case
    {
        const char* type;
        const char* name;
        bool serve;
        const char* text;
        int event;
    };
    // The order matters: the first case starts the server, the second goes on using it and the
    // third shuts it down.
    const Case cases[] = {
        {"", "Tower night", true, "Empty game type given during host registration, aborting", 0},
        {"vexil-test", "", true, "Empty game name given during host registration, aborting", 1},
        {"vexil-test", "Tower night", false, "It's not possible to register a host until it is running.", 2},
    };
    for (const Case& c : cases)
    {
        // An internal port of 0 means the server isn't running, which keeps the second case from
        // starting it twice.
        if (c.serve && manager->GetInternalPort() == 0)
            Serve();
        if (!c.serve)
            manager->Disconnect(0, true);
        // Capturing starts after the server has been started or stopped, so the counts below cover
        // RegisterHost alone.
        LogCapture log;
        messages.sent.clear();
        msi->RegisterHost(c.type, c.name, "");
        EXPECT_EQ(log.Count(c.text), 1) << c.text;
        EXPECT_EQ(messages.Count("OnMasterServerEvent", c.event), 1) << c.text;
        EXPECT_FALSE(msi->IsRegistered());
    }
}

TEST_F(MasterServerInterfaceTest, ADeviceWithoutAddressesRegistersAnEmptyAddressCellWithTheError)
{
    msi->SetLocalAddressSource(&NoAddresses);
    LogCapture log;
    Serve();
    // The error is logged, yet the registration goes out and an identifier comes back; the row
    // just carries an address cell without bytes.
    ASSERT_TRUE(RegisterAndWait("Tower night"));
    EXPECT_EQ(log.Count("Could not retreive internal IP address. Host registration failed."), 1);
    EXPECT_TRUE(master.GetTables().at("vexil-test").at(0).hostCells[5].bytes.empty());
}

TEST_F(MasterServerInterfaceTest, QueriesGiveOneEventPerHostAndTheReplyWriterAndParserAgree)
{
    Serve();
    // Set before registering, so the first row sent is already marked as protected.
    manager->SetIncomingPassword("secret");
    ASSERT_TRUE(RegisterAndWait("Tower night"));
    // A second host of the same game, registered by hand.
    NetPeer other;
    ASSERT_TRUE(other.Startup(1, 0, "127.0.0.1"));
    ASSERT_TRUE(other.Connect("127.0.0.1", master.Port(), ""));
    // Takes the first packet off the new peer. The master server has to be pumped meanwhile, or
    // the connection would not be answered.
    ASSERT_TRUE(PumpUntil([&] { return other.Receive(1) != nullptr; }));
    // Three cells are enough for a row to be listed. The ones left out show up in the list as an
    // empty comment and no password.
    std::vector<DatabaseCellUpdate> cells(3);
    cells[0].columnName = "Game name";
    cells[0].columnType = kDatabaseString;
    cells[0].cell.SetBytes("Second tower");
    cells[1].columnName = "IP address";
    cells[1].columnType = kDatabaseBinary;
    cells[1].cell.SetBytes(Slots({"10.1.2.3"}));
    cells[2].columnName = "Port";
    cells[2].columnType = kDatabaseNumeric;
    // The fraction is there to show the conversion: 4321.9 is listed as port 4321.
    cells[2].cell.SetNumber(4321.9);
    LightweightDatabaseClient client;
    client.Attach(&other);
    const uint8_t version[3] = {2, 0, 0};
    // Sent over the second peer's own connection, so the master server files it as another host
    // under the same game type.
    ASSERT_TRUE(client.UpdateRow("vexil-test", version, "", 1, nullptr, cells, master.Address()));
    ASSERT_TRUE(PumpUntil([&] { return master.RowCount() == 2; }));

    msi->QueryHostList("vexil-test");
    // One query brings a single list but an event for each row in it, here two.
    ASSERT_TRUE(PumpUntil([&] { return messages.Count("OnMasterServerEvent", 4) == 2; }));
    const std::vector<HostListEntry>& hosts = msi->GetHostList();
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_EQ(hosts[0].gameType, "vexil-test");
    EXPECT_EQ(hosts[0].gameName, "Tower night");
    EXPECT_EQ(hosts[0].useNat, 0);
    EXPECT_EQ(hosts[0].connectedPlayers, 1);
    EXPECT_EQ(hosts[0].playerLimit, 9);
    EXPECT_EQ(hosts[0].ipAddresses, (std::vector<std::string>{"192.168.1.20", "10.0.0.5"}));
    EXPECT_EQ(hosts[0].port, int(manager->GetInternalPort()));
    EXPECT_TRUE(hosts[0].passwordProtected);
    EXPECT_EQ(hosts[0].comment, "all welcome");
    // This text is the address the host is known by on the master server, which over loopback
    // equals the manager's local address.
    EXPECT_EQ(hosts[0].serverText, manager->GetLocalAddress().ToString());
    EXPECT_EQ(hosts[1].gameName, "Second tower");
    EXPECT_EQ(hosts[1].ipAddresses, std::vector<std::string>{"10.1.2.3"});
    EXPECT_EQ(hosts[1].port, 4321) << "numbers are truncated";
    EXPECT_EQ(hosts[1].comment, "") << "a comment never set";
    EXPECT_FALSE(hosts[1].passwordProtected);
}

TEST_F(MasterServerInterfaceTest, AQueryWhileConnectingStoresTheTypeAndGoesOutWhenAccepted)
{
    LogCapture log;
    msi->QueryHostList("no-such-game");
    EXPECT_TRUE(msi->IsQueryPending());
    EXPECT_EQ(msi->GetGameType(), "no-such-game");
    // Nothing has been pumped yet, so the connection can't have been made and the type is merely
    // stored.
    EXPECT_EQ(master.GetCounts().queries, 0);
    msi->QueryHostList("another");
    EXPECT_EQ(msi->GetGameType(), "no-such-game") << "nothing more while the connection is made";
    // The master server has no table of that name and answers with an error message instead of an
    // empty list.
    ASSERT_TRUE(PumpUntil([&] { return log.Count("Unkown game type") == 1; }));
    EXPECT_EQ(master.GetCounts().queries, 1);
    EXPECT_FALSE(msi->IsQueryPending());
}

TEST_F(MasterServerInterfaceTest, TheQueryConnectionClosesTwentySecondsAfterTheLastQuery)
{
    msi->QueryHostList("vexil-test");
    ASSERT_TRUE(PumpUntil([&] { return master.GetCounts().queries == 1; }));
    // The wait above didn't move the clock, so this is 19 seconds after the query; the next step
    // makes it 21 and crosses the limit.
    clock.Advance(19.0);
    PumpFor(3);
    EXPECT_TRUE(msi->GetQueryPeer().IsActive());
    clock.Advance(2.0);
    PumpFor(1);
    EXPECT_FALSE(msi->GetQueryPeer().IsActive());

    // A query that was still waiting for its connection does not hold the
    // next one back.
    msi->SetMasterServerAddress(SystemAddress(0x7f000001u, 9));
    msi->QueryHostList("vexil-test");
    EXPECT_TRUE(msi->IsQueryPending());
    clock.Advance(21.0);
    PumpFor(1);
    EXPECT_FALSE(msi->IsQueryPending());
    msi->SetMasterServerAddress(master.Address());
    msi->QueryHostList("vexil-test");
    // The count goes from 1 to 2: the query meant for port 9 didn't get here, and the one made
    // after the timeout did.
    ASSERT_TRUE(PumpUntil([&] { return master.GetCounts().queries == 2; }));
}

TEST_F(MasterServerInterfaceTest, HostListRowsAreCheckedOneByOne)
{
    LogCapture log;
    const SystemAddress from = master.Address();
    struct Case
    {
        const char* what;
        std::vector<DatabaseRow> rows;
        // Holds the address list of each host that should remain, so its size is also the expected
        // number of hosts and of events.
        std::vector<std::vector<std::string>> addresses;
        std::vector<std::string> errors;
    };
    // Three rows with one defect each: no name, port 0, and cell 12 unset.
    DatabaseRow unnamed = HostRow(3, "", Slots({"10.0.0.1"}), 4000);
    DatabaseRow noPort = HostRow(4, "Tower", Slots({"10.0.0.1"}), 0);
    DatabaseRow noText = HostRow(5, "Tower", Slots({"10.0.0.1"}), 4000);
    noText.cells[12].Clear();
    // A cell of 40 bytes is no multiple of 16: the host is still listed, without addresses, and an
    // error is logged. In 48 bytes the empty third slot is skipped silently. Of the four rows in
    // the last case only the one with identifier 6 remains, and the other three log an error each.
    const Case cases[] = {
        {"40-byte address cell",
         {HostRow(1, "Tower", std::string(40, 'a'), 4000)},
         {{}},
         {"Malformed data inside IP information packet. Size was 40"}},
        {"48-byte cell, third slot empty",
         {HostRow(2, "Tower", Slots({"10.0.0.1", "10.0.0.2", ""}), 4000)},
         {{"10.0.0.1", "10.0.0.2"}},
         {}},
        {"malformed rows skipped",
         {unnamed, HostRow(6, "Tower", Slots({"10.0.0.9"}), 4000), noPort, noText},
         {{"10.0.0.9"}},
         {"Received malformed data in the host list from the master server\n",
          "Received malformed data in the host list from the master server\n",
          "Received malformed data in the host list from the master server\n"}},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        messages.sent.clear();
        msi->ProcessPacket(*Packet(Reply(c.rows), from));
        const std::vector<HostListEntry>& hosts = msi->GetHostList();
        // A fatal check, because the loop below indexes both lists with the same position.
        ASSERT_EQ(hosts.size(), c.addresses.size()) << c.what;
        for (size_t i = 0; i < hosts.size(); ++i)
            EXPECT_EQ(hosts[i].ipAddresses, c.addresses[i]) << c.what;
        EXPECT_EQ(messages.Count("OnMasterServerEvent", 4), int(c.addresses.size())) << c.what;
        EXPECT_EQ(log.All(), c.errors) << c.what;
    }

    // A reply that does not parse empties the list and says nothing more.
    log.Clear();
    std::vector<uint8_t> broken = Reply({HostRow(7, "Tower", Slots({"10.0.0.1"}), 4000)});
    // Three bytes short, the table can't be read to its end. The list still holds a host from the
    // last case above, so finding it empty shows that it was cleared.
    broken.resize(broken.size() - 3);
    msi->ProcessPacket(*Packet(broken, from));
    EXPECT_TRUE(msi->GetHostList().empty());
    EXPECT_TRUE(log.Empty());
}

TEST_F(MasterServerInterfaceTest, SixtyFourHostsWithMaximalRowsAreAllListed)
{
    std::vector<MasterServer::Reply> ignored;
    for (int host = 0; host < 64; ++host)
    {
        const std::vector<uint8_t> update = MaximalHostRowUpdate("vexil-test", host);
        master.HandleMessage(SystemAddress(0x0a000000u + uint32_t(host), 4000), update.data(), update.size(), 0.0,
                             ignored);
    }
    ASSERT_EQ(master.RowCount(), 64u);
    LogCapture log;
    msi->QueryHostList("vexil-test");
    ASSERT_TRUE(PumpUntil([&] { return messages.Count("OnMasterServerEvent", 4) == 64; }));
    // Gives surplus rows a chance to arrive, so that a repeated page would show up in the size
    // below.
    PumpFor(3);
    const std::vector<HostListEntry>& hosts = msi->GetHostList();
    ASSERT_EQ(hosts.size(), 64u);
    for (int host = 0; host < 64; ++host)
    {
        SCOPED_TRACE(host);
        EXPECT_EQ(hosts[size_t(host)].gameName, MaximalHostText("Game", host));
        EXPECT_EQ(hosts[size_t(host)].comment, MaximalHostText("Comment", host));
        EXPECT_EQ(hosts[size_t(host)].port, 4000 + host);
        // At 16 bytes a slot, 64 addresses take 1024 bytes in this cell alone.
        EXPECT_EQ(hosts[size_t(host)].ipAddresses.size(), 64u);
    }
    // The complete list comes from one query; the client doesn't ask again for the rest.
    EXPECT_EQ(master.GetCounts().queries, 1);
    // The message after the check is built on failure alone, so the first log entry isn't read
    // from an empty list.
    EXPECT_TRUE(log.Empty()) << log.All()[0];
}

TEST_F(MasterServerInterfaceTest, HostListPagesAddToTheReplyTheyFollow)
{
    LogCapture log;
    const SystemAddress from = master.Address();
    // Makes a page with the rows from first to first + count - 1. A count of 0 gives a reply
    // without rows.
    auto page = [](int first, int count)
    {
        std::vector<DatabaseRow> rows;
        for (int index = first; index < first + count; ++index)
        {
            rows.push_back(HostRow(uint32_t(index + 1), "Tower " + std::to_string(index), Slots({"10.0.0.1"}), 4000));
            rows.back().cells.resize(14);
            // This number ties pages together: a page is added if it begins where the rows read so
            // far end, and one that begins at 0 starts a new list.
            rows.back().cells[13].SetNumber(index);
        }
        return Reply(rows);
    };
    // A reply of one page from a master server without the row numbers.
    DatabaseTable unnumbered;
    unnumbered.columns = MasterServer::ReplyColumns();
    // Removes the last column, the row number, so the columns match the 13 cells HostRow fills.
    unnumbered.columns.pop_back();
    unnumbered.rows = {HostRow(9, "Tower 9", Slots({"10.0.0.1"}), 4000)};
    BitStream unnumberedStream;
    unnumberedStream.Write(uint8_t(kNetDatabaseQueryReply));
    unnumbered.Write(unnumberedStream);
    const std::vector<uint8_t> unnumberedReply(unnumberedStream.GetData(),
                                               unnumberedStream.GetData() + unnumberedStream.GetNumberOfBytesUsed());
    struct Case
    {
        const char* what;
        std::vector<std::vector<uint8_t>> pages;
        std::vector<int> listed;
        int errors;
    };
    // After page(0, 2) two rows are read, so the next page has to begin at 2. One that begins at 3
    // or at 1 is ignored with a log line and the two rows stay. A page that begins at 0 replaces
    // them and counts as no error.
    const Case cases[] = {
        {"pages in order", {page(0, 2), page(2, 2), page(4, 1)}, {0, 1, 2, 3, 4}, 0},
        {"a page that skips rows is left out", {page(0, 2), page(3, 1)}, {0, 1}, 1},
        {"a page with rows already read is left out", {page(0, 2), page(1, 1)}, {0, 1}, 1},
        {"a stray page alone", {page(2, 2)}, {}, 1},
        {"a new reply starts again", {page(0, 2), page(2, 1), page(0, 1)}, {0}, 0},
        {"an empty reply empties the list", {page(0, 2), page(0, 0)}, {}, 0},
        {"a reply without row numbers replaces the list", {page(0, 2), unnumberedReply}, {9}, 0},
    };
    const int most = int(MasterServerInterface::kMaxHostListRows);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The list outlives a case, and the stray page can only be judged against an empty one.
        msi->ProcessPacket(*Packet(Reply({}), from)); // a fresh list
        log.Clear();
        for (const std::vector<uint8_t>& bytes : c.pages)
            msi->ProcessPacket(*Packet(bytes, from));
        std::vector<int> listed;
        // "Tower " has six characters, so what follows is the row's number.
        for (const HostListEntry& host : msi->GetHostList())
            listed.push_back(std::stoi(host.gameName.substr(6)));
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(log.CountStartingWith("Host list page from the master server ignored"), c.errors);
        // The same number as above, which means no other text was logged.
        EXPECT_EQ(int(log.All().size()), c.errors);
    }

    // No more pages than the list may hold.
    log.Clear();
    // The list holds 4095 rows after this page. Two more would make 4097, over the limit of 4096,
    // so the second page is dropped whole and not cut to the one row that would fit.
    msi->ProcessPacket(*Packet(page(0, most - 1), from));
    msi->ProcessPacket(*Packet(page(most - 1, 2), from));
    EXPECT_EQ(msi->GetHostList().size(), size_t(most - 1));
    EXPECT_EQ(log.All(), std::vector<std::string>{"Host list page from the master server ignored: the list would "
                                                  "pass 4096 rows"});
}

TEST_F(MasterServerInterfaceTest, TheMasterServersOwnMessagesAndRepliesLogTheirTexts)
{
    const SystemAddress from = master.Address();
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::string text;
    };
    // Message 202 carries a 32-bit length and then the text. A length of 0 is refused, and so is
    // one beyond the bytes that follow: 0xFFFFFFFF with one byte, or 6 with the five of "short".
    // The one-byte packets are chosen by their number alone.
    const Case cases[] = {
        {Golden().U8(202).U32(5).Raw("hello").bytes, "Message from master server: hello"},
        {Golden().U8(202).U32(0).bytes,
         "Malformed message from master server 127.0.0.1:" + std::to_string(from.port) + " dropped"},
        {Golden().U8(202).U32(0xFFFFFFFFu).Raw("x").bytes,
         "Malformed message from master server 127.0.0.1:" + std::to_string(from.port) + " dropped"},
        {Golden().U8(202).U32(6).Raw("short").bytes,
         "Malformed message from master server 127.0.0.1:" + std::to_string(from.port) + " dropped"},
        {{79}, "Unkown game type"},
        {{80}, "Incorrect master server password"},
        {{22}, "Temporarily banned from the master server"},
        {{123}, "Unknown message from master server (127.0.0.1:" + std::to_string(from.port) + ") 123"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        msi->ProcessPacket(*Packet(c.bytes, from));
        // Comparing the whole log also shows that no second text was written.
        EXPECT_EQ(log.All(), std::vector<std::string>{c.text});
    }
}

TEST_F(MasterServerInterfaceTest, AnUpdateWaitingForTheMasterServerIgnoresTheNextOne)
{
    manager->SetDebugLevel(1);
    Serve();
    LogCapture log;
    msi->SendHostUpdate();
    EXPECT_TRUE(msi->IsUpdatePending());
    // No frame has run since the first call, so that update is still waiting for its connection.
    msi->SendHostUpdate();
    EXPECT_EQ(log.Count("Still waiting for a master server reponse to another host update, ignoring this update."), 1);
}

TEST_F(MasterServerInterfaceTest, PacketsNamingTheMasterServersMessagesFromAnotherAddressAreNotItsOwn)
{
    Serve();
    NetPeer client;
    ASSERT_TRUE(client.Startup(1, 0, "127.0.0.1"));
    // Joins the game server as an ordinary client, so its packets reach the manager from an
    // address other than the master server's.
    ASSERT_TRUE(client.Connect("127.0.0.1", manager->GetInternalPort(), ""));
    ASSERT_TRUE(PumpUntil([&] { return client.Receive(1) != nullptr; }));
    LogCapture log;
    // Type byte 200 and then a 32-bit 7, high byte first. Were it accepted, the host identifier
    // would become 7.
    const uint8_t identifier[] = {200, 0, 0, 0, 7};
    ASSERT_TRUE(client.Send(identifier, sizeof(identifier), kHighPriority, kReliableOrdered, 0,
                            SystemAddress(0x7f000001u, manager->GetInternalPort()), false));
    // Ending up among the unhandled messages shows that the number 200 alone isn't enough; the
    // sender has to match as well.
    ASSERT_TRUE(PumpUntil([&] { return log.CountStartingWith("Unhandled message 200 from") == 1; }));
    EXPECT_EQ(msi->GetHostIdentifier(), -1);
    EXPECT_EQ(messages.Count("OnMasterServerEvent", 3), 0);
}

TEST_F(MasterServerInterfaceTest, RedirectionMovesAClientsQueriesToTheNewMasterServer)
{
    manager->SetDebugLevel(1);
    MasterServer next;
    ASSERT_TRUE(next.Start());
    // Leaves a stored game type behind, which the redirected query at the end needs.
    msi->QueryHostList("vexil-test");
    ASSERT_TRUE(PumpUntil([&] { return master.GetCounts().queries == 1; }));
    LogCapture log;
    const SystemAddress facilitator(0x0a000001u, 50005);
    BitStream redirect;
    // Message 201 holds two addresses in a fixed order, the new master server first and the
    // facilitator second.
    redirect.Write(uint8_t(201));
    WriteSystemAddress(next.Address(), redirect);
    WriteSystemAddress(facilitator, redirect);
    msi->ProcessPacket(
        *Packet(std::vector<uint8_t>(redirect.GetData(), redirect.GetData() + redirect.GetNumberOfBytesUsed()),
                master.Address()));
    EXPECT_EQ(msi->GetMasterServerAddress(), next.Address());
    EXPECT_EQ(manager->GetFacilitatorAddress(false), facilitator);
    // The old master server's address is remembered, so that what still comes from it can be
    // recognised after the move.
    EXPECT_EQ(manager->GetPrevMasterServerAddress(), master.Address());
    EXPECT_EQ(log.Count("Redirecting master server host list queries to " + next.Address().ToString()), 1);
    EXPECT_EQ(log.Count("Changing facilitator location to 10.0.0.1:50005"), 1);
    // The test makes no second QueryHostList call; the redirection itself repeats the query at the
    // new address. Both master servers are pumped for that.
    ASSERT_TRUE(PumpUntil([&] { return next.GetCounts().queries == 1; }, &next));
}

TEST_F(MasterServerInterfaceTest, RedirectionMovesAServersRegistrationToTheNewMasterServer)
{
    manager->SetDebugLevel(1);
    MasterServer next;
    ASSERT_TRUE(next.Start());
    Serve();
    ASSERT_TRUE(RegisterAndWait("Tower night"));
    LogCapture log;
    BitStream redirect;
    redirect.Write(uint8_t(201));
    WriteSystemAddress(next.Address(), redirect);
    WriteSystemAddress(SystemAddress(0x0a000001u, 50005), redirect);
    // Past the two-second gap since the first registration, so the one sent to the new master
    // server isn't held back.
    clock.Advance(3.0);
    msi->ProcessPacket(
        *Packet(std::vector<uint8_t>(redirect.GetData(), redirect.GetData() + redirect.GetNumberOfBytesUsed()),
                master.Address()));
    EXPECT_EQ(log.Count("Redirecting master server host updates to " + next.Address().ToString()), 1);
    // RegisterHost isn't called again; the interface registers the running host with the new
    // master server on its own.
    ASSERT_TRUE(PumpUntil([&] { return next.GetCounts().registrations == 1; }, &next));
    // The old master server's closing is no news to the session.
    ASSERT_TRUE(PumpUntil([&] { return master.RowCount() == 0; }, &next));
    // The old master server's connection ends at the manager's peer, the one players use too, so
    // its closing must not be taken for a player who left.
    EXPECT_EQ(manager->GetPlayerCount(), 0);
    EXPECT_EQ(log.CountContaining("A client has disconnected"), 0);
}

} // namespace
