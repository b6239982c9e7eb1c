/*
 * Drives a network manager through whole sessions and checks four outputs: the bytes it sends, the
 * script messages recorded in dependencies.sent, the lines it logs and its own state. Traffic
 * reaches it in two ways: raw peers exchange real packets over loopback while PumpUntil waits for
 * a condition, or ProcessPacketForTests hands it a packet built with a chosen sender. Session
 * tests first open a server or connect a client, then clear the recorded messages so that the next
 * comparison sees just what the following step caused. Later parts cover serialization, the lists
 * of views, play through a proxy and logging by level.
 */
#include "Runtime/Network/NetworkManagerFixture.h"

namespace
{

// Two clients stay connected together, then one leaves and a third joins. That sequence separates
// the two numbers a player has: the player ID goes on to 3, while scope index 0 is handed out a
// second time.
TEST_F(NetworkManagerTest, ServerGivesPlayerIDsAndBatchesNeverReusingIDsButReusingScopeIndices)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    EXPECT_EQ((Messages{{"OnServerInitialized", 0}}), dependencies.sent);
    dependencies.sent.clear();

    RawPeer* first = JoinServer();
    ASSERT_NE(nullptr, first);
    // 129: version 1, server 0, player 1, batch size 50, 2 batches: 0 and 1.
    std::vector<uint8_t> expected = {129};
    // The values after the ID byte are version, server, player, batch size, batch count and the
    // batch numbers. Each goes out as four bytes, highest first, so this message takes 1 + 7 * 4 =
    // 29 bytes.
    for (uint32_t value : {1u, 0u, 1u, 50u, 2u, 0u, 1u})
        PutInt(expected, value);
    EXPECT_EQ(expected, Bytes(first->First(kNetServerInitialization)));

    RawPeer* second = JoinServer();
    ASSERT_NE(nullptr, second);
    expected = {129};
    // The second player's batches continue after the first's: 2 and 3, as 0 and 1 are taken.
    for (uint32_t value : {1u, 0u, 2u, 50u, 2u, 2u, 3u})
        PutInt(expected, value);
    EXPECT_EQ(expected, Bytes(second->First(kNetServerInitialization)));
    EXPECT_EQ((Messages{{"OnPlayerConnected", 1}, {"OnPlayerConnected", 2}}), dependencies.sent);
    // A fatal assertion, because the lines below index the copied player list and must not run on
    // a shorter one.
    ASSERT_EQ(2, manager->GetPlayerCount());
    EXPECT_EQ(0, manager->CopyPlayers()[0].scopeIndex);
    EXPECT_EQ(1, manager->CopyPlayers()[1].scopeIndex);
    // The owner follows from the batch an ID falls in. With 50 IDs to a batch, 99 / 50 is batch 1,
    // which player 1 holds, and 100 / 50 is batch 2, the first of player 2.
    EXPECT_EQ(1, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(99)));
    EXPECT_EQ(2, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(100)));

    // The first leaves: its ID is gone for good, its scope index comes back.
    dependencies.sent.clear();
    // Closing needs the server's address as the raw peer sees it, and the packet that accepted the
    // connection carries it.
    const SystemAddress serverAddress = first->First(kNetConnectionRequestAccepted)->systemAddress;
    first->peer.CloseConnection(serverAddress, true);
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPlayerCount() == 1; }));
    EXPECT_EQ((Messages{{"OnPlayerDisconnected", 1}}), dependencies.sent);

    RawPeer* third = JoinServer();
    ASSERT_NE(nullptr, third);
    ASSERT_EQ(2, manager->GetPlayerCount());
    // The remaining second player has moved to entry 0 of the list, so the newcomer is entry 1. A
    // position in the list is therefore neither a player ID nor a scope index.
    EXPECT_EQ(3, manager->CopyPlayers()[1].playerID);
    EXPECT_EQ(0, manager->CopyPlayers()[1].scopeIndex);
}

// The number of batches a new player receives is the reserve divided by the batch size, rounded
// up. For a reserve of 100, size 50 gives 2, size 100 gives 1, and size 30 gives 4, since three
// batches would cover just 90 IDs.
TEST_F(NetworkManagerTest, BatchCountCoversTheReserve)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    struct Case
    {
        uint32_t batchSize;
        uint32_t batches;
    };
    for (Case c : {Case{50, 2}, Case{100, 1}, Case{30, 4}})
    {
        // The allocator is set up anew before each join, so the new batch size applies to the
        // client that joins next. Clients of earlier rounds are not asked to leave.
        manager->GetViewIDAllocator().Clear(c.batchSize, 100, 0, 0);
        RawPeer* client = JoinServer();
        ASSERT_NE(nullptr, client);
        const std::vector<uint8_t> bytes = Bytes(client->First(kNetServerInitialization));
        // The fixed part is the ID byte and five ints, 1 + 5 * 4 = 21 bytes, and each batch number
        // adds four. Batch size 30 thus gives 21 + 16 = 37 bytes.
        ASSERT_EQ(21u + 4u * c.batches, bytes.size()) << "batch size " << c.batchSize;
        // Offsets 16 and 20 are the lowest bytes of the batch size (13 to 16) and the batch count
        // (17 to 20). Comparing one byte is enough while the values in the table stay below 256.
        EXPECT_EQ(c.batchSize, bytes[16]);
        EXPECT_EQ(c.batches, bytes[20]);
    }
}

// Here the manager is the client and a raw peer plays the server, so the test decides what the
// initialization says. The manager becomes a client when the 129 arrives, not when the connection
// opens.
TEST_F(NetworkManagerTest, ClientHandshakeSetsTheSessionAndTheServerLeavingEndsIt)
{
    server.reset(new RawPeer());
    ASSERT_TRUE(server->Start(4));
    ASSERT_EQ(0, manager->ConnectToHost("127.0.0.1", server->Port(), ""));
    ASSERT_TRUE(PumpUntil([&] { return server->First(kNetClientInitialization) != nullptr; }));
    EXPECT_EQ((std::vector<uint8_t>{131, 0, 0, 0, 1}), Bytes(server->First(kNetClientInitialization)));
    const SystemAddress client = server->First(kNetClientInitialization)->systemAddress;

    std::vector<uint8_t> init = {129};
    // Player 7 receives two batches of 50 that are not adjacent, 4 and 9, which shows that the
    // client takes the numbers from the message and does not count them up itself.
    for (uint32_t value : {1u, 0u, 7u, 50u, 2u, 4u, 9u})
        PutInt(init, value);
    ASSERT_TRUE(server->Send(init, client));
    ASSERT_TRUE(PumpUntil([&] { return manager->IsClient(); }));
    EXPECT_EQ(7, manager->GetPlayerID());
    EXPECT_EQ(0xFFFFFFFFu, manager->GetSendGroups());
    ASSERT_EQ(1, manager->GetPlayerCount());
    // A client lists one player, the server, whose ID is 0. Its own ID comes from GetPlayerID.
    EXPECT_EQ(0, manager->CopyPlayers()[0].playerID);
    // 450 / 50 is batch 9, which the message gave to player 7. ID 10 lies in batch 0, which the
    // message did not mention, and such an ID counts as the server's.
    EXPECT_EQ(7, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(450)));
    EXPECT_EQ(0, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(10)));
    EXPECT_EQ((Messages{{"OnConnectedToServer", -9999}}), dependencies.sent);

    dependencies.sent.clear();
    // The capture has to exist before the pumping that delivers the disconnect, or the line logged
    // there would be missed.
    LogCapture log;
    server->peer.CloseConnection(client, true);
    ASSERT_TRUE(PumpUntil([&] { return !manager->IsClient(); }));
    EXPECT_EQ((Messages{{"OnDisconnectedFromServer", 19}}), dependencies.sent);
    EXPECT_EQ(1, log.Count("The server has disconnected from the client. Most likely the server has shut down."));
    EXPECT_EQ(0, manager->GetPlayerCount());
}

// Each event is fed in without any session, so the manager is neither server nor client. This is
// why 17, an incoming connection, gets the text for a peer that is no server.
TEST_F(NetworkManagerTest, KitEventsGiveTheirTextAndScriptMessage)
{
    const SystemAddress sender(0x7f000001, 4000);
    struct Case
    {
        uint8_t id;
        const char* text;
        int failure; // OnFailedToConnect's argument, 0 for none
    };
    const Case cases[] = {
        {15, "The connection request to 127.0.0.1:4000 failed. Are you sure the server can be connected to?", 15},
        {16,
         "Failed to connect to 127.0.0.1:4000 because this system is already connected. This can occur when the "
         "network connection is disconnected too quickly for the remote system to receive the disconnect "
         "notification, for example when using Network.Disconnect(0).",
         16},
        {18, "The system we attempted to connect to is not accepting new connections.", 18},
        {21, "We preset an RSA public key which does not match what the system we connected to is using.", 21},
        {22, "We are banned from the system we attempted to connect to.", 22},
        {23,
         "The remote system is using a password and has refused our connection because we did not set the correct "
         "password.",
         23},
        {26, "A packet has been tampered with in transit.", 0},
        {28, "Received pong from 127.0.0.1:4000", 0},
        {17, "New incoming connection but not a server.", 0},
        {200, "Unhandled message 200 from 127.0.0.1:4000", 0},
        {132, "Unhandled message 132 from 127.0.0.1:4000", 0},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        dependencies.sent.clear();
        manager->ProcessPacketForTests(PacketFrom(sender, {c.id, 0, 0, 0, 0, 0, 0, 0, 0}));
        // Comparing the complete list of lines also fails on an extra line. The cast makes the ID
        // print as a number, since a uint8_t would be streamed as a character.
        EXPECT_EQ((std::vector<std::string>{c.text}), log.All()) << int(c.id);
        Messages expected;
        if (c.failure)
            expected.emplace_back("OnFailedToConnect", c.failure);
        EXPECT_EQ(expected, dependencies.sent) << int(c.id);
    }
}

// A timestamped packet is byte 27, eight bytes of time and then the real ID at offset 9. The first
// packet has ten bytes and reaches that offset; the second ends after nine, so nothing follows its
// time.
TEST_F(NetworkManagerTest, ATimestampedPacketRoutesByTheByteAfterItsTime)
{
    const SystemAddress sender(0x7f000001, 4000);
    LogCapture log;
    manager->ProcessPacketForTests(PacketFrom(sender, {27, 0, 0, 0, 0, 0, 0, 0, 1, 200}));
    manager->ProcessPacketForTests(PacketFrom(sender, {27, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ((std::vector<std::string>{"Unhandled message 27 from 127.0.0.1:4000",
                                        "Unhandled message 27 from 127.0.0.1:4000"}),
              log.All())
        << "the longer one routes by 200 and reports its first byte; the short one by 27 itself";
}

// With no session open, messages that would start or change one must leave the manager as it was.
// One manager serves all the cases, so the state is checked after each and a change could not hide
// behind a later case.
TEST_F(NetworkManagerTest, HostileSessionMessagesAreDroppedWithAnError)
{
    const SystemAddress stranger(0x7f000001, 4000);
    // This initialization is well formed: one batch is announced and one number, 3, follows. It is
    // refused because of who sent it, not for its contents.
    std::vector<uint8_t> init = {129};
    for (uint32_t value : {1u, 0u, 7u, 50u, 1u, 3u})
        PutInt(init, value);
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    const std::vector<Case> cases = {
        {init, "Server initialization from 127.0.0.1:4000 ignored: not the server this client connected to"},
        {{131, 0, 0, 0, 1}, "Unhandled message 131 from 127.0.0.1:4000"},
        {{135, 1, 2, 3, 4, 5, 6, 11}, "Relayed message from 127.0.0.1:4000 ignored: not the proxy server"},
        {{136, 0, 0, 0, 1, 0, 9}, "Unhandled message 136 from 127.0.0.1:4000"},
        {{127}, "Truncated state update from 127.0.0.1:4000"},
        {{128, 0x40, 0x01}, "View ID AllocatedID: 256 not found during lookup. Strange behaviour may occur"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        manager->ProcessPacketForTests(PacketFrom(stranger, c.bytes));
        ASSERT_FALSE(log.All().empty()) << int(c.bytes[0]);
        // Just the first line is compared, so a case may log more after it.
        EXPECT_EQ(c.text, log.All()[0]) << int(c.bytes[0]);
        EXPECT_EQ(-1, manager->GetPlayerID());
        EXPECT_EQ(0, manager->GetPlayerCount());
        EXPECT_EQ(kNetworkPeerNone, manager->GetPeerType());
    }
    EXPECT_TRUE(dependencies.sent.empty());
}

// Ownership is decided from the view ID's batch and the sending player. The client holds batches 0
// and 1, so with 50 IDs to a batch it owns 0 to 99: view 10 is its own and view 150 is not.
TEST_F(NetworkManagerTest, ServerTakesStateOnlyFromTheViewsOwner)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* client = JoinServer();
    ASSERT_NE(nullptr, client);
    NetworkView* owned = static_cast<NetworkView*>(Object::Produce(NetworkView::kClassID));
    NetworkView* foreign = static_cast<NetworkView*>(Object::Produce(NetworkView::kClassID));
    owned->SetViewID(NetworkViewID::Allocated(10));    // batch 0: player 1's
    foreign->SetViewID(NetworkViewID::Allocated(150)); // batch 3: nobody's
    owned->AddToManager();
    foreign->AddToManager();
    for (NetworkView* view : {owned, foreign})
    {
        BitStream stream;
        // A state update starts with its ID byte 127, followed by the view ID as the view ID
        // itself writes it.
        stream.Write(uint8_t(127));
        view->GetViewID().Write(stream);
        std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        LogCapture log;
        manager->ProcessPacketForTests(PacketFrom(client->Address(), bytes));
        // The owner's state passes to its view, which wants the initial
        // state first.
        if (view == owned)
            EXPECT_EQ(1, log.CountStartingWith("Received state update for view ID AllocatedID: 10 but no initial "
                                               "state has ever been sent. Ignoring message."));
        else
            EXPECT_EQ((std::vector<std::string>{"State update for view 'AllocatedID: 150' from " +
                                                client->Address().ToString() +
                                                ", which does not own it. Packet was ignored."}),
                      log.All());
    }
}

// JoinServer has already completed the handshake, so even the well-formed 131 in the second case
// comes too late. The three-byte one ends inside its version int.
TEST_F(NetworkManagerTest, ServerDropsATruncatedOrRepeatedClientInitialization)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* client = JoinServer();
    ASSERT_NE(nullptr, client);
    const SystemAddress address = client->Address();
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{131, 0, 0}, std::vector<uint8_t>{131, 0, 0, 0, 1}})
    {
        LogCapture log;
        manager->ProcessPacketForTests(PacketFrom(address, bytes));
        EXPECT_EQ((std::vector<std::string>{"Malformed or repeated client initialization from " + address.ToString() +
                                            " ignored"}),
                  log.All());
    }
    EXPECT_EQ(1, manager->GetPlayerCount());
    // The highest ID staying at 1 shows that a refused message does not use up a player ID either.
    EXPECT_EQ(1, manager->GetHighestPlayerID());
}

// The raw server accepts the connection but sends no 129, which leaves the manager waiting for
// one. The packets then carry the right sender address, so what gets them refused is their form.
TEST_F(NetworkManagerTest, ClientRefusesAMalformedServerInitializationFromItsServer)
{
    server.reset(new RawPeer());
    ASSERT_TRUE(server->Start(4));
    ASSERT_EQ(0, manager->ConnectToHost("127.0.0.1", server->Port(), ""));
    ASSERT_TRUE(PumpUntil([&] { return server->First(kNetClientInitialization) != nullptr; }));
    const SystemAddress serverAddress = manager->GetServerAddress();
    std::vector<uint8_t> tooMany = {129};
    // The count claims 1000000 batches while a single number follows, so the count has to be
    // checked against the bytes that are there.
    for (uint32_t value : {1u, 0u, 7u, 50u, 1000000u, 3u})
        PutInt(tooMany, value);
    std::vector<uint8_t> zeroBatch = {129};
    // Everything fits in length here, but a batch size of 0 is refused as well.
    for (uint32_t value : {1u, 0u, 7u, 0u, 1u, 3u})
        PutInt(zeroBatch, value);
    for (const std::vector<uint8_t>& bytes : {tooMany, zeroBatch, std::vector<uint8_t>{129, 0, 0}})
    {
        LogCapture log;
        manager->ProcessPacketForTests(PacketFrom(serverAddress, bytes));
        EXPECT_EQ(
            (std::vector<std::string>{"Malformed server initialization from " + serverAddress.ToString() + " ignored"}),
            log.All());
        EXPECT_FALSE(manager->IsClient());
        EXPECT_EQ(-1, manager->GetPlayerID());
    }
}

// The fake clock makes the timing exact. The last send time stays at -1 until the first send,
// which needs both a session and at least one player, however much time has passed.
TEST_F(NetworkManagerTest, StateGoesAtMostOncePerIntervalAndOnlyWithPlayers)
{
    FakeClock clock(100.0);
    manager->NetworkUpdate();
    clock.Advance(10.0);
    manager->NetworkUpdate();
    EXPECT_EQ(-1.0f, manager->GetLastSendTime()) << "no session";

    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    clock.Advance(10.0);
    manager->NetworkUpdate();
    EXPECT_EQ(-1.0f, manager->GetLastSendTime()) << "no players";

    ASSERT_NE(nullptr, JoinServer());
    clock.Advance(1.0);
    manager->NetworkUpdate();
    const float first = manager->GetLastSendTime();
    EXPECT_EQ(float(clock.GetSecondsSinceStartup()), first);
    // At the default rate of 15 the interval is about 0.067 s. 1/32 s, or 0.031, is too early. The
    // next step of 1/16 s is itself shorter than the interval, but 0.094 s have then passed since
    // the last send, so state goes out: time counts from the last send, not from the last update.
    clock.Advance(1.0 / 32.0);
    manager->NetworkUpdate();
    EXPECT_EQ(first, manager->GetLastSendTime()) << "within the interval";
    clock.Advance(1.0 / 16.0);
    manager->NetworkUpdate();
    EXPECT_LT(first, manager->GetLastSendTime());

    // A rate of 0 would give no finite interval; the manager stores 1 instead.
    manager->SetSendRate(0.0f);
    EXPECT_EQ(1.0f, manager->GetSendRate());
}

// Two conditions must hold before quitting does anything: a quit was requested and a session is
// open. Each is tested while missing before both are met.
TEST_F(NetworkManagerTest, QuittingEndsAnOpenSessionWithItsMessage)
{
    manager->PlayerQuitting();
    EXPECT_TRUE(dependencies.sent.empty()) << "no quit requested";
    GetPlayerLibraryHooks().setQuitRequested(true);
    manager->PlayerQuitting();
    EXPECT_TRUE(dependencies.sent.empty()) << "no session";

    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    dependencies.sent.clear();
    manager->PlayerQuitting();
    EXPECT_EQ((Messages{{"OnDisconnectedFromServer", 19}}), dependencies.sent);
    EXPECT_EQ(kNetworkPeerNone, manager->GetPeerType());
    EXPECT_EQ(0, manager->GetInternalPort());
}

// Both bit lists start empty and grow up to the highest index touched, filling the gap with false.
// Index 3 makes four scope bits and index 5 makes six initial-state bits.
TEST_F(NetworkManagerTest, ViewScopeAndInitialStateBitsGrowAsAsked)
{
    NetworkView* view = static_cast<NetworkView*>(Object::Produce(NetworkView::kClassID));
    // Asking for a scope index beyond the end grows the list and sets that bit, so this read
    // changes the view. Index 1 was filled in as false on the way, which is why the same question
    // about it answers false below.
    EXPECT_TRUE(view->GetScope(3));
    EXPECT_EQ((std::vector<bool>{false, false, false, true}), view->GetScopeBits());
    EXPECT_FALSE(view->GetScope(1));

    // Storing false beyond the end changes nothing, as a missing bit already reads as false. This
    // keeps the list empty until something has really been sent.
    view->SetInitialStateSent(5, false);
    EXPECT_TRUE(view->GetInitialStateSentBits().empty());
    view->SetInitialStateSent(5, true);
    EXPECT_EQ((std::vector<bool>{false, false, false, false, false, true}), view->GetInitialStateSentBits());
    EXPECT_TRUE(view->GetInitialStateSent(5));
    EXPECT_FALSE(view->GetInitialStateSent(9));

    // The prefix must be set before the view awakes, because a scene view ID takes the manager's
    // level prefix at that moment.
    manager->SetLevelPrefix(3);
    view->SetViewID(NetworkViewID::Scene(4));
    view->AwakeObject(1);
    EXPECT_EQ(3u, view->GetViewID().GetLevelPrefix());
    EXPECT_EQ(view, manager->GetAllViews().front().GetData());
    // Scene ID 4 is in use by the registered view, so 5 is next.
    EXPECT_EQ(NetworkViewID::Scene(5), manager->NextSceneViewID());
    view->ResetOnDisconnect();
    EXPECT_TRUE(view->GetInitialStateSentBits().empty());
    DestroySingleObject(view);
    EXPECT_TRUE(manager->GetAllViews().empty());
}

} // namespace

namespace
{

// "depth name type" for every node of the tree below its root.
void Describe(const TypeTree& tree, int depth, std::vector<std::string>& lines)
{
    for (const TypeTree& child : tree.m_Children)
    {
        lines.push_back(std::string(size_t(depth) * 2, ' ') + child.m_Name + " " + child.m_Type);
        Describe(child, depth + 1, lines);
    }
}

// Serialized objects store the low byte first, the reverse of the network ints that PutInt
// appends.
void PutLittle(std::vector<unsigned char>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back((unsigned char)(value >> shift));
}

// The type tree describes the same layout as the bytes: two four-byte fields, the count of the
// map, then 24 bytes per entry, four GUID words and the two ints of the prefab pointer.
TEST_F(NetworkManagerTest, PrefabMapTypeTreeBytesAndReverseMap)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree);
    manager->VirtualTransferTypeTree(transfer);
    std::vector<std::string> lines;
    Describe(tree, 0, lines);
    EXPECT_EQ((std::vector<std::string>{
                  "Base GlobalGameManager", "m_DebugLevel int", "m_Sendrate float", "m_AssetToPrefab map",
                  "  Array Array", "    size SInt32", "    data pair", "      first GUID", "        data[0] UInt32",
                  "        data[1] UInt32", "        data[2] UInt32", "        data[3] UInt32",
                  "      second PPtr<GameObject>", "        m_FileID SInt32", "        m_PathID SInt32"}),
              lines);

    // Two GUIDs for one prefab: the map orders them word by word, and the
    // reverse map keeps the first.
    manager->GetAssetToPrefab()[GUID{{2, 0, 0, 0}}] = PPtr<GameObject>(0);
    // Inserted second but written first, as 1 is less than 2 in the leading word. The bytes
    // therefore show the map's order and not the order of insertion.
    manager->GetAssetToPrefab()[GUID{{1, 9, 9, 9}}] = PPtr<GameObject>(0);
    std::vector<unsigned char> expected;
    PutLittle(expected, 0);          // m_DebugLevel
    PutLittle(expected, 0x41700000); // m_Sendrate 15
    PutLittle(expected, 2);
    for (uint32_t word : {1u, 9u, 9u, 9u, 0u, 0u, 2u, 0u, 0u, 0u, 0u, 0u})
        PutLittle(expected, word);
    const std::vector<unsigned char> bytes = WriteObjectBytes(*manager);
    EXPECT_EQ(expected, bytes);

    NetworkManager* loaded = static_cast<NetworkManager*>(Object::Produce(NetworkManager::kClassID));
    ASSERT_TRUE(ReadObjectBytes(*loaded, bytes));
    // The reverse map is not part of the bytes. It is looked at after the awake call that follows
    // the read.
    loaded->AwakeObject(0);
    ASSERT_EQ(1u, loaded->GetPrefabToAsset().size());
    EXPECT_EQ((GUID{{1, 9, 9, 9}}), loaded->GetPrefabToAsset().begin()->second);

    // A map that claims more entries than the bytes hold is a read error.
    std::vector<unsigned char> claims = expected;
    // The count starts at offset 8, behind the two four-byte fields. Setting its two low bytes
    // makes it 65535, while just two entries, 48 bytes, follow.
    claims[8] = 0xFF;
    claims[9] = 0xFF;
    EXPECT_FALSE(ReadObjectBytes(*loaded, claims));
    DestroySingleObject(loaded);
}

// Nothing here assigns the observed component or adds the view to a list; adding the components
// and activating the object bring both about.
TEST_F(NetworkManagerTest, ViewsJoinTheirListBySyncModeAndObserveTheTransform)
{
    RegisterClassesForTest<GameObject, Transform>();
    GameObject* object = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
    object->Reset();
    AddComponent(*object, Transform::kClassID, nullptr, nullptr);
    NetworkView* synced = static_cast<NetworkView*>(AddComponent(*object, NetworkView::kClassID, nullptr, nullptr));
    object->Activate();
    EXPECT_EQ(object->QueryComponentByClassID(Transform::kClassID), synced->GetObserved());
    EXPECT_EQ(synced, manager->GetSyncedViews().front().GetData());
    EXPECT_TRUE(manager->GetUnsyncedViews().empty());

    // The mode is changed while the view is disabled, so enabling it again puts it in the list
    // that fits the new mode and it is not left in the old one.
    synced->SetEnabled(false);
    synced->SetStateSynchronization(0);
    synced->SetEnabled(true);
    EXPECT_TRUE(manager->GetSyncedViews().empty());
    EXPECT_EQ(synced, manager->GetUnsyncedViews().front().GetData());
    DestroyObjectHighLevel(object);
    EXPECT_TRUE(manager->GetAllViews().empty());
}

} // namespace

namespace
{

// Gives an address in the form the relay messages carry, six bytes as in the golden bytes further
// down, so the tests can put it between an outer and an inner message.
std::vector<uint8_t> AddressBytes(const SystemAddress& address)
{
    BitStream stream;
    WriteSystemAddress(address, stream);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// A raw peer standing in for the proxy: it answers the server's 136, relays a
// client's 131 inside 135 and gets the server's answer back as 134.
TEST_F(NetworkManagerTest, ServerThroughAFakeProxy)
{
    server.reset(new RawPeer()); // the proxy
    ASSERT_TRUE(server->Start(4));
    // The proxy is set before the server opens, and opening then makes the manager contact the
    // proxy with its 136.
    manager->SetUseProxy(true, server->Address(), "");
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    ASSERT_TRUE(PumpUntil([&] { return server->First(kNetProxyInitialization) != nullptr; }));
    EXPECT_EQ((std::vector<uint8_t>{136, 0, 0, 0, 1}), Bytes(server->First(kNetProxyInitialization)));
    // The proxy must send to the address it sees the game server under, which it learns from that
    // first packet.
    const SystemAddress gameServer = server->First(kNetProxyInitialization)->systemAddress;

    dependencies.sent.clear();
    // The reply carries an int and then a two-byte port, high byte first: 0x2710 is 10000. A port
    // makes the message's argument -2; the reply with port 0 further down gives -1.
    ASSERT_TRUE(server->Send({136, 0, 0, 0, 2, 0x27, 0x10}, gameServer));
    ASSERT_TRUE(PumpUntil([&] { return !dependencies.sent.empty(); }));
    EXPECT_EQ((Messages{{"OnServerInitialized", -2}}), dependencies.sent);
    EXPECT_EQ(10000, manager->GetRelayPort());

    const SystemAddress client(0x0a000005, 5555);
    std::vector<uint8_t> relayed = {135};
    const std::vector<uint8_t> clientBytes = AddressBytes(client);
    relayed.insert(relayed.end(), clientBytes.begin(), clientBytes.end());
    // The inner 131 has two ints, 2 and 1, where a client that connects directly sends a single
    // int, 1.
    for (uint8_t byte : {131, 0, 0, 0, 2, 0, 0, 0, 1})
        relayed.push_back(byte);
    dependencies.sent.clear();
    ASSERT_TRUE(server->Send(relayed, gameServer));
    ASSERT_TRUE(PumpUntil([&] { return server->First(kNetRelayRequest) != nullptr; }));
    std::vector<uint8_t> expected = {134};
    expected.insert(expected.end(), clientBytes.begin(), clientBytes.end());
    expected.push_back(129);
    // Behind the 134 and the client's address comes the same 129 message a direct client would
    // get: player 1, batch size 50, batches 0 and 1.
    for (uint32_t value : {1u, 0u, 1u, 50u, 2u, 0u, 1u})
        PutInt(expected, value);
    EXPECT_EQ(expected, Bytes(server->First(kNetRelayRequest)));
    ASSERT_EQ(1, manager->GetPlayerCount());
    EXPECT_TRUE(manager->CopyPlayers()[0].relayedByProxy);
    EXPECT_EQ(client, manager->CopyPlayers()[0].address);
    EXPECT_EQ((Messages{{"OnPlayerConnected", 1}}), dependencies.sent);

    // The relayed client leaves; then a reply with no port.
    std::vector<uint8_t> leaves = {135};
    leaves.insert(leaves.end(), clientBytes.begin(), clientBytes.end());
    leaves.push_back(19);
    dependencies.sent.clear();
    ASSERT_TRUE(server->Send(leaves, gameServer));
    ASSERT_TRUE(server->Send({136, 0, 0, 0, 2, 0, 0}, gameServer));
    // Both packets go out before any pumping, so the wait is for two messages, and the comparison
    // also fixes their order.
    ASSERT_TRUE(PumpUntil([&] { return dependencies.sent.size() == 2; }));
    EXPECT_EQ((Messages{{"OnPlayerDisconnected", 1}, {"OnServerInitialized", -1}}), dependencies.sent);
    EXPECT_EQ(0, manager->GetPlayerCount());
}

// A client connecting through the proxy sends it 132 once the proxy accepts:
// the server's address, then bits that leave the byte grid.
TEST_F(NetworkManagerTest, ClientInitializationThroughTheProxyGolden)
{
    struct Case
    {
        const char* password;
        std::vector<uint8_t> afterAddress;
    };
    const Case cases[] = {
        // password bit 0, NAT bit 0, int32 1
        {"", {0x00, 0x00, 0x00, 0x00, 0x40}},
        // password bit 1, UInt32 2, "pw", NAT bit 0, int32 1
        {"pw", {0x80, 0x00, 0x00, 0x01, 0x38, 0x3b, 0x80, 0x00, 0x00, 0x00, 0x40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.password);
        server.reset(new RawPeer()); // the proxy
        ASSERT_TRUE(server->Start(4));
        // A new raw peer is made in each round, so the manager has to be given the proxy's address
        // again before it connects.
        manager->SetUseProxy(true, server->Address(), "");
        ASSERT_EQ(0, manager->ConnectToHost("10.0.0.7", 7777, c.password));
        ASSERT_TRUE(PumpUntil([&] { return server->First(kNetProxyClientInitialization) != nullptr; }));
        // 132, int32 1, the complement of 10.0.0.7, port 7777
        std::vector<uint8_t> expected = {132, 0, 0, 0, 1, 0xf5, 0xff, 0xff, 0xf8, 0x1e, 0x61};
        expected.insert(expected.end(), c.afterAddress.begin(), c.afterAddress.end());
        EXPECT_EQ(expected, Bytes(server->First(kNetProxyClientInitialization)));
        // Ends this round's connection, so the next one connects from a closed state.
        manager->Disconnect(0, false);
    }
}

TEST_F(NetworkManagerTest, RelayedMessagesTakeTheirIDAfterTheAddressOrAfterATimestamp)
{
    server.reset(new RawPeer()); // the proxy
    ASSERT_TRUE(server->Start(4));
    manager->SetUseProxy(true, server->Address(), "");
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    ASSERT_TRUE(PumpUntil([&] { return server->First(kNetProxyInitialization) != nullptr; }));
    const std::vector<uint8_t> client = AddressBytes(SystemAddress(0x0a000005, 5555));
    struct Case
    {
        std::vector<uint8_t> inner;
        const char* text;
    };
    const Case cases[] = {
        {{200}, "Unhandled relayed message 200 from 10.0.0.5:5555"},
        {{27, 0, 0, 0, 0, 0, 0, 0, 1, 201}, "Unhandled relayed message 201 from 10.0.0.5:5555"},
        {{27, 0, 0}, "Unhandled relayed message 27 from 10.0.0.5:5555"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = {135};
        bytes.insert(bytes.end(), client.begin(), client.end());
        bytes.insert(bytes.end(), c.inner.begin(), c.inner.end());
        LogCapture log;
        // The sender must be the proxy's address, as a 135 from anyone else is refused before its
        // contents matter.
        manager->ProcessPacketForTests(PacketFrom(server->Address(), bytes));
        EXPECT_EQ((std::vector<std::string>{c.text}), log.All());
    }
}

} // namespace

namespace
{

// Unknown messages are sent over a real connection in bulk. Each must produce one line and none
// may cost the sender its place: the client is still the one player afterwards.
TEST_F(NetworkManagerTest, AFloodOfUnknownMessagesIsDroppedOneErrorEach)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* client = JoinServer();
    ASSERT_NE(nullptr, client);
    const SystemAddress serverAddress = client->First(kNetConnectionRequestAccepted)->systemAddress;
    const std::string unhandled = "Unhandled message 200 from " + client->Address().ToString();
    LogCapture log;
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(client->Send({200, uint8_t(i)}, serverAddress));
    // The condition asks for exactly 500 lines, so a lost message keeps it from being met and the
    // wait fails.
    ASSERT_TRUE(PumpUntil([&] { return log.Count(unhandled) == 500; }));
    EXPECT_EQ(1, manager->GetPlayerCount());
    EXPECT_EQ(1, manager->GetHighestPlayerID());
}

} // namespace

namespace
{

// Each helper reports from its own debug level on, errors and warnings as
// errors, info and log lines as plain lines, formatted with the context's ID.
TEST_F(NetworkManagerTest, LoggingHelpersReportByDebugLevel)
{
    struct Case
    {
        int level;
        std::vector<std::string> lines;
    };
    // Level -1 silences everything, 0 lets errors and warnings through, 1 adds info and 2 adds log
    // lines. Each row therefore contains the one before it.
    const Case cases[] = {
        {-1, {}},
        {0, {"error 1", "warning 2"}},
        {1, {"error 1", "warning 2", "info 3"}},
        {2, {"error 1", "warning 2", "info 3", "log 4"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        manager->SetDebugLevel(c.level);
        LogCapture log;
        manager->NetworkError(manager, "error %d", 1);
        manager->NetworkWarning(nullptr, "warning %d", 2);
        manager->NetworkInfo(nullptr, "info %d", 3);
        manager->NetworkLog(nullptr, "log %s", "4");
        EXPECT_EQ(c.lines, log.All());
        for (const CapturedLogMessage& message : log.Messages())
        {
            // The first letter of the text tells which helper wrote the line, so the four texts
            // must keep starting with e, w, i and l.
            const bool error = message.message[0] == 'e' || message.message[0] == 'w';
            // The mask leaves just the two bits of interest, so other mode bits do not disturb the
            // comparison.
            EXPECT_EQ(error ? kLogModeError : kLogModeInfo, message.mode & (kLogModeError | kLogModeInfo))
                << message.message;
            // The error call alone passes a context, the manager; the others pass null, which is
            // reported as instance ID 0.
            EXPECT_EQ(message.message[0] == 'e' ? manager->GetInstanceID() : 0, message.instanceID);
        }
    }
}

} // namespace
