// Remote procedure calls: relay, buffer and the built-in calls.

#include "Runtime/Network/NetworkManagerFixture.h"

namespace
{

// Gives 32 bits with the highest byte first, so tests find a small value in parameters[3].
BitStream Parameters(uint32_t value)
{
    BitStream stream;
    stream.Write(value);
    return stream;
}

// The calls are relayed before anyone has joined, so whatever the late client receives can only
// come from the buffer.
TEST_F(NetworkManagerTest, ALateJoinerGetsTheBufferedCallsInOrderWithOneTimestamp)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    const SystemAddress nobody(0x0a000009, 9);
    // Buffered (4), and for the server alone (0) or every other player (1).
    manager->RelayRPC("First", 4, NetworkViewID::Scene(1), 0, 0, nobody, Parameters(1));
    // Mode 5 is 4 + 1, buffered and for the others. "NotKept" below has 1 without the 4, which is
    // why three of the four calls remain.
    manager->RelayRPC("Second", 5, NetworkViewID::Scene(1), 0, 0, nobody, Parameters(2));
    manager->RelayRPC("NotKept", 1, NetworkViewID::Scene(1), 0, 0, nobody, Parameters(9));
    manager->RelayRPC("Third", 6, NetworkViewID::Scene(2), 3, 0, nobody, Parameters(3));
    ASSERT_EQ(3u, manager->GetRPCBuffer().size());

    RawPeer* late = JoinServer();
    ASSERT_NE(nullptr, late);
    ASSERT_TRUE(PumpUntil([&] { return RPCsOf(*late).size() == 3; }));
    const std::vector<RPCPacket> calls = RPCsOf(*late);
    const char* names[] = {"First", "Second", "Third"};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(names[i], calls[i].name);
        EXPECT_EQ(32u, calls[i].bitCount);
        // The calls carried 1, 2 and 3, so the low byte confirms that parameters and names stayed
        // together.
        EXPECT_EQ(uint8_t(i + 1), calls[i].parameters[3]);
        EXPECT_TRUE(calls[i].hasTimestamp);
        EXPECT_EQ(calls[0].timestamp, calls[i].timestamp);
    }
}

// A player of -1 and an unset view match anything, and the mask has one bit for each group. A call
// goes only if all three match: player 1 with mask 1 << 1 removes "C" alone, because "A" is in
// group 0 and "B" belongs to player 2.
TEST_F(NetworkManagerTest, RemoveRPCsByPlayerViewAndGroupMask)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    // The cases count the removal reports in the log, so the debug level is set before the first
    // of them runs.
    manager->SetDebugLevel(1);
    const NetworkViewID x = NetworkViewID::Allocated(5), y = NetworkViewID::Allocated(60), any;
    struct Case
    {
        int player;
        NetworkViewID view;
        uint32_t mask;
        std::vector<std::string> left;
        const char* report;
    };
    const Case cases[] = {
        {-1, any, 0xFFFFFFFFu, {"Forty"}, "3 RPC function were removed with RemoveRPC"},
        {-1, any, 0, {"A", "B", "C", "Forty"}, "0 RPC function were removed with RemoveRPC"},
        {2, any, 0xFFFFFFFFu, {"A", "C", "Forty"}, "1 RPC function were removed with RemoveRPC"},
        {-1, x, 0xFFFFFFFFu, {"B", "Forty"}, "2 RPC function were removed with RemoveRPC"},
        {1, any, 1u << 1, {"A", "B", "Forty"}, "1 RPC function were removed with RemoveRPC"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.report);
        ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1")); // an empty buffer
        manager->AddRPCToBuffer("A", 1, x, 0, Parameters(0));
        manager->AddRPCToBuffer("B", 2, y, 0, Parameters(0));
        manager->AddRPCToBuffer("C", 1, x, 1, Parameters(0));
        // Group 40 has no bit in a 32-bit mask, so this call outlasts even the full mask and stays
        // in every case.
        manager->AddRPCToBuffer("Forty", 1, any, 40, Parameters(0));
        // Starts after the calls were added, so it holds only what the removal logs.
        LogCapture log;
        manager->RemoveRPCs(c.player, c.view, c.mask);
        std::vector<std::string> left;
        for (const BufferedRPC& call : manager->GetRPCBuffer())
            left.push_back(call.name);
        EXPECT_EQ(c.left, left);
        EXPECT_EQ(1, log.Count(c.report));
    }
}

// The cap counts calls for each player. With player 1 full, its next call is dropped and logged
// while player 2's goes in, which makes the total the cap plus one.
TEST_F(NetworkManagerTest, APlayersBufferedCallsStopAtTheCapWhileOthersStillGoIn)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    for (int i = 0; i < NetworkManager::kMaxBufferedRPCsPerPlayer; ++i)
        manager->AddRPCToBuffer("Flood", 1, NetworkViewID(), 0, Parameters(0));
    // Created after the loop, so the single refusal is counted apart from the calls that filled
    // the buffer.
    LogCapture log;
    manager->AddRPCToBuffer("Flood", 1, NetworkViewID(), 0, Parameters(0));
    manager->AddRPCToBuffer("Other", 2, NetworkViewID(), 0, Parameters(0));
    ASSERT_EQ(size_t(NetworkManager::kMaxBufferedRPCsPerPlayer) + 1, manager->GetRPCBuffer().size());
    EXPECT_EQ("Other", manager->GetRPCBuffer().back().name);
    EXPECT_EQ(1, log.Count("RPC 'Flood' of player 1 not buffered: the player already has 4096 buffered calls"));
    // Once some are removed the player may buffer again.
    manager->RemoveRPCs(1, NetworkViewID(), 0xFFFFFFFFu);
    manager->AddRPCToBuffer("Again", 1, NetworkViewID(), 0, Parameters(0));
    EXPECT_EQ("Again", manager->GetRPCBuffer().back().name);
}

// The server limits the command to calls of the player who sent it, whatever player the command
// names.
TEST_F(NetworkManagerTest, AClientsRemoveCommandRemovesOnlyItsOwnCalls)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* client = JoinServer();
    ASSERT_NE(nullptr, client);
    manager->AddRPCToBuffer("Mine", 1, NetworkViewID(), 0, Parameters(0));
    manager->AddRPCToBuffer("Theirs", 2, NetworkViewID(), 0, Parameters(0));
    // "Any player, any view, every group" from player 1.
    std::vector<uint8_t> command = {130, 0xff, 0xff, 0xff, 0xff};
    BitStream view;
    NetworkViewID().Write(view);
    // The view ID is written by its own Write, so the command follows its wire format without
    // repeating it here.
    command.insert(command.end(), view.GetData(), view.GetData() + view.GetNumberOfBytesUsed());
    PutInt(command, 0xFFFFFFFFu);
    ASSERT_TRUE(client->Send(command, manager->GetPeer()->GetInternalID()));
    // A size of 1 shows that one call went; the name checked next shows that it was the sender's
    // own.
    ASSERT_TRUE(PumpUntil([&] { return manager->GetRPCBuffer().size() == 1; }));
    EXPECT_EQ("Theirs", manager->GetRPCBuffer().front().name);
}

// A client holds no buffer to remove from, so it sends the request on with player, view and mask
// as they were given.
TEST_F(NetworkManagerTest, AClientForwardsRemoveCommandsToItsServer)
{
    ASSERT_TRUE(JoinRawServerAsPlayer7());

    manager->RemoveRPCs(7, NetworkViewID::Allocated(200), 0x5u);
    // Built field by field in the order of the wire format: command, player, view, mask. The whole
    // packet is compared, so an extra or missing byte fails too.
    BitStream expected;
    expected.Write(uint8_t(130));
    expected.Write(int32_t(7));
    NetworkViewID::Allocated(200).Write(expected);
    expected.Write(uint32_t(0x5u));
    ASSERT_TRUE(PumpUntil([&] { return server->First(kNetRemoveRPCs) != nullptr; }));
    EXPECT_EQ(std::vector<uint8_t>(expected.GetData(), expected.GetData() + expected.GetNumberOfBytesUsed()),
              Bytes(server->First(kNetRemoveRPCs)));
    EXPECT_TRUE(manager->GetRPCBuffer().empty());
}

TEST_F(NetworkManagerTest, ViewIDBatchesComeOnRequestUpToALimitAndOnlyFromTheServer)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* client = JoinServer();
    ASSERT_NE(nullptr, client);
    // The requests are handed straight to the manager under the player's real address, while the
    // answers still travel over the connection to the client.
    const SystemAddress player = manager->CopyPlayers()[0].address;
    manager->ProcessPacketForTests(RPCFrom(player, "__RPCRequestViewIDBatch", BitStream()));
    ASSERT_TRUE(PumpUntil([&] { return !RPCsOf(*client).empty(); }));
    const RPCPacket batch = RPCsOf(*client)[0];
    EXPECT_EQ("__RPCReceiveViewIDBatch", batch.name);
    ASSERT_EQ(32u, batch.bitCount);
    EXPECT_EQ(2, batch.parameters[3]) << "batches 0 and 1 came with the welcome";
    // Batch 2 starts at ID 2 * 50 = 100, and the server must have noted player 1 as its owner as
    // well as sending the number.
    EXPECT_EQ(1, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(2 * 50)));

    // A player asking without end is refused once it holds the limit.
    while (manager->GetViewIDAllocator().GetBatchOwners().size() < size_t(NetworkManager::kMaxBatchesPerPlayer))
        manager->ProcessPacketForTests(RPCFrom(player, "__RPCRequestViewIDBatch", BitStream()));
    // Created once the limit is reached, so exactly one refusal is expected from the extra
    // request.
    LogCapture log;
    manager->ProcessPacketForTests(RPCFrom(player, "__RPCRequestViewIDBatch", BitStream()));
    EXPECT_EQ(size_t(NetworkManager::kMaxBatchesPerPlayer), manager->GetViewIDAllocator().GetBatchOwners().size());
    EXPECT_EQ(1, log.CountStartingWith("View-ID batch request of player 1 refused"));
    // Nobody in the player list gets none.
    manager->ProcessPacketForTests(RPCFrom(SystemAddress(0x0a000001, 1), "__RPCRequestViewIDBatch", BitStream()));
    EXPECT_EQ(1, log.Count("Failed to send RPC batch to because he is not in the player list!"));
}

TEST_F(NetworkManagerTest, AClientTakesViewIDBatchesFromItsServerOnly)
{
    ASSERT_TRUE(JoinRawServerAsPlayer7());

    LogCapture log;
    // Sent under a stranger's address. Batch 9 would cover the IDs from 9 * 50 = 450, and an owner
    // of 0 for that ID shows that it was not taken.
    manager->ProcessPacketForTests(RPCFrom(SystemAddress(0x0a000001, 1), "__RPCReceiveViewIDBatch", Parameters(9)));
    EXPECT_EQ((std::vector<std::string>{"Failed receiving RPC batch index"}), log.All());
    EXPECT_EQ(0, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(9 * 50)));
    // The same call from the server's address is accepted and makes player 7, the manager itself,
    // the owner.
    manager->ProcessPacketForTests(RPCFrom(manager->GetServerAddress(), "__RPCReceiveViewIDBatch", Parameters(9)));
    EXPECT_EQ(7, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(9 * 50)));
}

// Application data may start with the same byte as one of the kit's own events. The server has to
// tell them apart, drop the data with a log line and leave the player connected.
TEST_F(NetworkManagerTest, APlayersDataPosingAsConnectionEventsNeverReachesTheSession)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* client = JoinServer();
    ASSERT_NE(nullptr, client);
    const SystemAddress server = manager->GetPeer()->GetInternalID();
    const SystemAddress player = manager->CopyPlayers()[0].address;
    // Forgets what joining recorded, so the emptiness check below is about the forged packets
    // alone.
    dependencies.sent.clear();
    LogCapture log;
    // Each of these would drop the player, fail a connection or steer a NAT
    // connection, were it taken for the kit's event.
    const std::vector<std::vector<uint8_t>> forged = {
        {19},
        {20},
        {15},
        {16},
        {17},
        {18},
        {21},
        {22},
        {23},
        {26},
        {28, 0, 0, 0, 0, 0, 0, 0, 1},
        {69, 0, 0, 0, 0, 0, 0, 0, 2},
        {71, 0, 0, 0, 0, 0, 0, 0, 3},
        {73, 0x80},
        {74, 1},
        {27, 0, 0, 0, 0, 0, 0, 0, 1, 19},
        {27, 0, 0, 0, 0, 0, 0, 0, 1, 20},
        {27, 0, 0, 0, 0, 0, 0, 0, 1, 15},
    };
    for (const std::vector<uint8_t>& bytes : forged)
        ASSERT_TRUE(client->Send(bytes, server));
    // The server answers calls in order: once the batch is back, every
    // forged message before it has been dealt with.
    ASSERT_TRUE(client->peer.RPC("__RPCRequestViewIDBatch", BitStream(), kHighPriority, kReliableOrdered, 0, server,
                                 false, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return !RPCsOf(*client).empty(); }));

    EXPECT_EQ(1, manager->GetPlayerCount());
    EXPECT_EQ(1, manager->GetPlayerID(player));
    EXPECT_TRUE(manager->IsServer());
    EXPECT_TRUE(dependencies.sent.empty()) << "no script heard of a connection event";
    EXPECT_EQ(int(forged.size()), log.CountStartingWith("Network: dropped a packet from " + player.ToString() + ": "));
    // Together with the line above this means one log line for each forged packet and none
    // besides, not even for the genuine request that follows them.
    EXPECT_EQ(forged.size(), log.All().size());
}

// Two limits hold for the buffer as a whole, and passing either pushes out the oldest calls. The
// cases stay below the 4096 calls a single player may have, so that cap does not interfere.
TEST_F(NetworkManagerTest, TheWholeBufferKeepsItsNewestCallsWithinItsCallAndByteLimits)
{
    struct Case
    {
        const char* what;
        int players;
        size_t callsEach;
        // Parameter bytes alone; the length of the name is added when the buffer's bytes are
        // counted.
        size_t bytesEach;
    };
    const Case cases[] = {
        {"small calls of three players pass the call limit", 3, 3000, 4},
        {"60,000-byte calls of two players pass the byte limit", 2, 100, 60000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1")); // an empty buffer
        BitStream parameters;
        for (size_t i = 0; i < c.bytesEach; ++i)
            parameters.Write(uint8_t(i));
        LogCapture log;
        std::vector<std::string> names;
        for (int player = 1; player <= c.players; ++player)
        {
            for (size_t i = 0; i < c.callsEach; ++i)
            {
                // Numbered names make each call unique, so the first and last entries tell exactly
                // which stretch of calls was kept.
                names.push_back("Call" + std::to_string(names.size()));
                manager->AddRPCToBuffer(names.back(), player, NetworkViewID(), 0, parameters);
            }
        }
        // The newest calls that fit both limits stay.
        size_t kept = 0, keptBytes = 0;
        // Works out the expected result independently, walking from the newest call backwards and
        // stopping at the first one that would pass a limit. An older, smaller call is not
        // squeezed in behind it, since the buffer keeps an unbroken run.
        while (kept < names.size() && kept < NetworkManager::kMaxBufferedRPCs)
        {
            // With kept calls already counted, this is the next older one. "Call0" with 4
            // parameter bytes counts as 5 + 4 = 9.
            const size_t bytes = names[names.size() - 1 - kept].size() + c.bytesEach;
            if (keptBytes + bytes > NetworkManager::kMaxBufferedRPCBytes)
                break;
            keptBytes += bytes;
            ++kept;
        }
        // If everything fitted, the checks below would hold without a single call being pushed
        // out.
        ASSERT_LT(kept, names.size()) << "the case must pass a limit";
        const std::list<BufferedRPC>& buffer = manager->GetRPCBuffer();
        ASSERT_EQ(kept, buffer.size());
        // The index of the oldest call kept: of 10 names with 4 kept it would be 6, after the
        // dropped 0 to 5.
        EXPECT_EQ(names[names.size() - kept], buffer.front().name) << "the oldest went first";
        EXPECT_EQ(names.back(), buffer.back().name);
        EXPECT_EQ(keptBytes, manager->GetRPCBufferBytes());
        // Each case expects its own count and its own warning, so InitializeServer has to start
        // both over along with the buffer.
        EXPECT_EQ(names.size() - kept, manager->GetRPCBufferDropCount());
        EXPECT_EQ(1, log.CountStartingWith("The RPC buffer is full")) << "one warning, however many go";
        manager->RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
        // The byte total must shrink with removals too; otherwise an empty buffer would still look
        // partly full.
        EXPECT_EQ(0u, manager->GetRPCBufferBytes());
    }
}

// Adds a prefab with two views, known to the manager under a GUID, and a builder for the calls
// that instantiate it.
class NetworkInstantiateTest : public NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        RegisterClassesForTest<GameObject, Transform>();
        // The prefab: a root and a child, each with a view.
        prefab = MakeObject("Prefab");
        GameObject* child = MakeObject("Child");
        child->QueryComponent<Transform>()->SetParent(prefab->QueryComponent<Transform>());
        // The key the prefab is registered under. Tests set this word to 8 to name an asset that
        // is not registered, since Call reads the GUID at the moment it runs.
        guid.data[0] = 7;
        manager->GetAssetToPrefab()[guid] = prefab;
    }
    // The Transform has to be there before SetUp links child to parent; the NetworkView is what
    // receives a view ID on instantiation.
    GameObject* MakeObject(const char* name)
    {
        GameObject* object = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        object->Reset();
        object->SetName(name);
        AddComponent(*object, Transform::kClassID, nullptr, nullptr);
        AddComponent(*object, NetworkView::kClassID, nullptr, nullptr);
        return object;
    }
    // Writes the fields in the order the receiver reads them: a zero word, the four GUID words,
    // the component index, seven floats, the number of view IDs and the IDs. A component of 255 is
    // accepted, whereas 9 is refused as out of bounds.
    BitStream Call(const std::vector<NetworkViewID>& viewIDs, uint8_t component = 255)
    {
        BitStream stream;
        stream.Write(uint32_t(0));
        for (uint32_t word : guid.data)
            stream.Write(word);
        stream.Write(component);
        // The first three are the position that the tests read back from the instance; the other
        // four are the rotation.
        for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            stream.Write(value);
        stream.Write(uint32_t(viewIDs.size()));
        for (const NetworkViewID& viewID : viewIDs)
            viewID.Write(stream);
        return stream;
    }
    size_t CountViews()
    {
        size_t count = 0;
        for (auto it = manager->GetAllViews().begin(); it != manager->GetAllViews().end(); ++it)
            ++count;
        return count;
    }
    GameObject* prefab = nullptr;
    GUID guid;
};

// The prefab has two views, so three IDs are one too many and a single ID is one too few. Both are
// reported, yet the object is made in either case with the IDs that fit: a goes to the root and b
// to its child.
TEST_F(NetworkInstantiateTest, ViewIDsGoDepthFirstAndAMismatchIsReported)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* client = JoinServer();
    ASSERT_NE(nullptr, client);
    const SystemAddress player = manager->CopyPlayers()[0].address;
    // IDs below 100 lie in batches 0 and 1, which the player received on joining, so it owns these
    // three.
    const NetworkViewID a = NetworkViewID::Allocated(5), b = NetworkViewID::Allocated(6),
                        c = NetworkViewID::Allocated(7);
    {
        LogCapture log;
        manager->ProcessPacketForTests(RPCFrom(player, "__RPCNetworkInstantiate", Call({a, b, c}), 1000));
        EXPECT_EQ(1, log.Count("Network.Instantiate received non-matching number of view id's as contained in prefab"));
    }
    NetworkView* root = manager->ViewIDLookup(a);
    NetworkView* child = manager->ViewIDLookup(b);
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, child);
    EXPECT_STREQ("Prefab(Clone)", root->GetGameObject().GetName());
    // Compares addresses, so the child must hang under the new root and not under the prefab it
    // was copied from.
    EXPECT_EQ(&root->GetGameObject(),
              &child->GetGameObject().QueryComponent<Transform>()->GetParent()->GetGameObject());
    EXPECT_EQ(Vector3f(1, 2, 3), root->GetGameObject().QueryComponent<Transform>()->GetPosition());
    // Kept for late joiners.
    ASSERT_EQ(1u, manager->GetRPCBuffer().size());
    EXPECT_EQ("__RPCNetworkInstantiate", manager->GetRPCBuffer().front().name);

    LogCapture log;
    manager->ProcessPacketForTests(RPCFrom(player, "__RPCNetworkInstantiate", Call({NetworkViewID::Allocated(8)})));
    EXPECT_EQ(1, log.Count("Network.Instantiate received non-matching number of view id's as contained in prefab"));
    EXPECT_NE(nullptr, manager->ViewIDLookup(NetworkViewID::Allocated(8)));
}

// Two kinds of failure are kept apart. A well-formed call with IDs the sender owns is buffered
// even though it cannot be carried out here, while a malformed call or one with a foreign ID is
// dropped before it reaches the buffer.
TEST_F(NetworkInstantiateTest, BadCallsCreateNothing)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* client = JoinServer();
    ASSERT_NE(nullptr, client);
    const SystemAddress player = manager->CopyPlayers()[0].address;
    const NetworkViewID mine = NetworkViewID::Allocated(5);
    BitStream huge;
    // The leading zero word and then the GUID, 7 followed by zeros, as Call writes them.
    for (uint32_t word : {0u, 7u, 0u, 0u, 0u})
        huge.Write(word);
    huge.Write(uint8_t(255));
    for (int i = 0; i < 7; ++i)
        huge.Write(0.0f);
    // Claims over four billion view IDs and supplies none. The count has to be checked against the
    // data that is left before anything is allocated or read for it.
    huge.Write(0xFFFFFFFFu);
    // Changed for one call and restored afterwards, because the cases below build theirs from the
    // same GUID. In the table, ID 120 lies past the player's last ID, 99, and a scene ID belongs
    // to no player's batch.
    guid.data[0] = 8;
    BitStream unknownAsset = Call({mine});
    unknownAsset = Call({mine});
    guid.data[0] = 7;
    struct Case
    {
        BitStream call;
        std::string error;
        bool buffered;
    };
    const Case cases[] = {
        {Call({mine}, 9), "Network.Instantiate component index is out of bounds.", true},
        {unknownAsset,
         "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project", true},
        {Call({NetworkViewID::Allocated(120)}),
         "Network.Instantiate from " + player.ToString() +
             " with view ID 'AllocatedID: 120', which it does not own, ignored",
         false},
        {Call({NetworkViewID::Scene(3)}),
         "Network.Instantiate from " + player.ToString() +
             " with view ID 'SceneID: 3 Level Prefix: 0', which it does not own, ignored",
         false},
        {huge, "Malformed Network.Instantiate from " + player.ToString() + " ignored", false},
        {Parameters(0), "Malformed Network.Instantiate from " + player.ToString() + " ignored", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        const size_t views = CountViews();
        // Taken anew for each case, because the cases share one server and the buffered calls add
        // up.
        const size_t buffered = manager->GetRPCBuffer().size();
        LogCapture log;
        manager->ProcessPacketForTests(RPCFrom(player, "__RPCNetworkInstantiate", c.call));
        EXPECT_EQ((std::vector<std::string>{c.error}), log.All());
        EXPECT_EQ(views, CountViews());
        EXPECT_EQ(buffered + (c.buffered ? 1 : 0), manager->GetRPCBuffer().size());
    }
}

// Ownership is judged by the sender's address: the same packet is refused from the second player
// and carried out for the first.
TEST_F(NetworkInstantiateTest, OnlyTheOwnerDestroysAView)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* first = JoinServer();
    RawPeer* second = JoinServer();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    const SystemAddress owner = manager->CopyPlayers()[0].address;
    const SystemAddress other = manager->CopyPlayers()[1].address;
    const NetworkViewID a = NetworkViewID::Allocated(5), b = NetworkViewID::Allocated(6);
    manager->ProcessPacketForTests(RPCFrom(owner, "__RPCNetworkInstantiate", Call({a, b})));
    ASSERT_NE(nullptr, manager->ViewIDLookup(a));
    // One payload serves both attempts, so the sender is the only difference between them.
    BitStream destroy;
    a.Write(destroy);
    {
        LogCapture log;
        manager->ProcessPacketForTests(RPCFrom(other, "__RPCNetworkDestroy", destroy));
        EXPECT_EQ(1, log.CountStartingWith("Network.Destroy of view 'AllocatedID: 5' from"));
    }
    EXPECT_NE(nullptr, manager->ViewIDLookup(a));
    manager->ProcessPacketForTests(RPCFrom(owner, "__RPCNetworkDestroy", destroy));
    LogCapture quiet;
    EXPECT_EQ(nullptr, manager->ViewIDLookup(a));
    EXPECT_EQ(nullptr, manager->ViewIDLookup(b)) << "the child went with its parent";
    // The other player hears of it.
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            // The destroy was handed to the manager directly, but passing it on uses the real
            // connection, so the frames have to run until it arrives.
            for (const RPCPacket& call : RPCsOf(*second))
                if (call.name == "__RPCNetworkDestroy")
                    return true;
            return false;
        }));
}

// The buffered calls of a player who left are kept or removed as a whole. As long as one of its
// views exists they stay, and the check is repeated in later frames until the last view is gone.
TEST_F(NetworkInstantiateTest, ADepartedPlayersCallsGoOnceNoViewOfItRemains)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    manager->SetDebugLevel(1);
    RawPeer* first = JoinServer();
    RawPeer* second = JoinServer();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    const SystemAddress owner = manager->CopyPlayers()[0].address;
    const SystemAddress other = manager->CopyPlayers()[1].address;
    const NetworkViewID a = NetworkViewID::Allocated(5), b = NetworkViewID::Allocated(6);
    // Player 1 makes an object with two views of its own, then both players
    // instantiate an asset nobody has: only the first call made views.
    manager->ProcessPacketForTests(RPCFrom(owner, "__RPCNetworkInstantiate", Call({a, b})));
    // From here on calls name an unregistered asset. They are buffered but create no object, which
    // gives player 2 a buffered call without any view.
    guid.data[0] = 8;
    manager->ProcessPacketForTests(RPCFrom(owner, "__RPCNetworkInstantiate", Call({})));
    manager->ProcessPacketForTests(RPCFrom(other, "__RPCNetworkInstantiate", Call({})));
    ASSERT_EQ(3u, manager->GetRPCBuffer().size());
    ASSERT_NE(nullptr, manager->ViewIDLookup(a));

    LogCapture log;
    second->peer.Shutdown(300);
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPlayerCount() == 1; }));
    // Player 2 had no view, so its one call goes as soon as it departs, and player 1's two calls
    // remain.
    EXPECT_EQ(1, log.Count("1 buffered RPC calls of departed player 2 removed: no network view of it remains"));
    ASSERT_EQ(2u, manager->GetRPCBuffer().size());
    for (const BufferedRPC& call : manager->GetRPCBuffer())
        EXPECT_EQ(1, call.senderPlayerID);

    // Player 1's object stands: a later player still needs the call that
    // made it.
    first->peer.Shutdown(300);
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPlayerCount() == 0; }));
    // One more frame after the departure gives the clean-up a chance to run, so the check shows
    // that the living view holds it back.
    manager->NetworkUpdate();
    EXPECT_EQ(2u, manager->GetRPCBuffer().size());

    // Destroying the root takes the child with it, so both of player 1's views are gone and the
    // next frame may clear its calls.
    DestroyObjectHighLevel(&manager->ViewIDLookup(a)->GetGameObject());
    manager->NetworkUpdate();
    EXPECT_TRUE(manager->GetRPCBuffer().empty());
    EXPECT_EQ(0u, manager->GetRPCBufferBytes());
    // The count of 2 includes the call for the unknown asset, which had stayed only because the
    // player's other call still had views.
    EXPECT_EQ(1, log.Count("2 buffered RPC calls of departed player 1 removed: no network view of it remains"));
}

} // namespace
