#include "Platform/net/NetFrames.h"
#include "Platform/net/NetPeer.h"
#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerDependencies.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "support/ClassRegistration.h"
#include "support/EngineTestReset.h"
#include "support/FakeClock.h"
#include "support/FakeNetworkProxy.h"
#include "support/LogCapture.h"
#include "support/ManagerFixture.h"
#include "support/RecordingNetworkMessages.h"
#include "support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Mirel;

namespace
{

typedef RecordingNetworkMessages::Messages Messages;

// A raw kit peer on loopback and what it has received.
struct RawPeer
{
    NetPeer peer;
    std::vector<std::unique_ptr<NetPacket>> got;

    bool Start(unsigned incoming)
    {
        peer.SetMaximumIncomingConnections(incoming);
        return peer.Startup(incoming + 2, 0, "127.0.0.1");
    }
    uint16_t Port() const { return peer.GetInternalID().port; }
    SystemAddress Address() const { return peer.GetInternalID(); }
    const NetPacket* First(uint8_t id) const
    {
        for (const auto& packet : got)
            if (packet->data[0] == id)
                return packet.get();
        return nullptr;
    }
    void Drain()
    {
        while (std::unique_ptr<NetPacket> packet = peer.Receive(1))
            got.push_back(std::move(packet));
    }
    bool Send(const std::vector<uint8_t>& bytes, const SystemAddress& to)
    {
        return peer.Send(bytes.data(), bytes.size(), kHighPriority, kReliableOrdered, 0, to, false);
    }
};

std::vector<uint8_t> Bytes(const NetPacket* packet)
{
    return packet ? packet->data : std::vector<uint8_t>();
}

void PutInt(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

class NetworkManagerTest : public FreshEngineTest
{
protected:
    void SetUp() override
    {
        FreshEngineTest::SetUp();
        RegisterClassesForTest<NetworkManager, NetworkView>();
        manager = CreateManagerInSlot<NetworkManager>(kNetworkManagerSlot);
    }
    void TearDown() override
    {
        clients.clear();
        DestroyAllObjectsForTest();
        FreshEngineTest::TearDown();
    }

    // Runs the manager's frame and the raw peers until the condition holds;
    // false after a generous bound.
    bool PumpUntil(const std::function<bool()>& done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            manager->NetworkUpdate();
            for (auto& client : clients)
                client->Drain();
            if (server)
                server->Drain();
        }
        return true;
    }

    // A raw client that connects to the manager's server and sends 131.
    RawPeer* JoinServer()
    {
        clients.emplace_back(new RawPeer());
        RawPeer* client = clients.back().get();
        EXPECT_TRUE(client->Start(0));
        EXPECT_TRUE(client->peer.Connect("127.0.0.1", manager->GetInternalPort(), ""));
        if (!PumpUntil([&] { return client->First(kNetConnectionRequestAccepted) != nullptr; }))
            return nullptr;
        const SystemAddress server = client->First(kNetConnectionRequestAccepted)->systemAddress;
        EXPECT_TRUE(client->Send({131, 0, 0, 0, 1}, server));
        if (!PumpUntil([&] { return client->First(kNetServerInitialization) != nullptr; }))
            return nullptr;
        return client;
    }

    // Connects the manager to a raw server that welcomes it as player 7 with
    // view-ID batches of 50 (batch 1, four of them); false once a step fails.
    bool JoinRawServerAsPlayer7()
    {
        server.reset(new RawPeer());
        if (!server->Start(4) || manager->ConnectToHost("127.0.0.1", server->Port(), "") != 0)
        {
            ADD_FAILURE() << "the raw server did not start or the manager did not connect to it";
            return false;
        }
        if (!PumpUntil([&] { return server->First(kNetClientInitialization) != nullptr; }))
            return false;
        const SystemAddress client = server->First(kNetClientInitialization)->systemAddress;
        std::vector<uint8_t> init = {129};
        for (uint32_t value : {1u, 0u, 7u, 50u, 1u, 4u})
            PutInt(init, value);
        return server->Send(init, client) && PumpUntil([&] { return manager->IsClient(); });
    }

    RecordingNetworkMessages dependencies;
    NetworkManager* manager = nullptr;
    std::vector<std::unique_ptr<RawPeer>> clients;
    std::unique_ptr<RawPeer> server;
};

std::unique_ptr<NetPacket> PacketFrom(const SystemAddress& sender, std::vector<uint8_t> bytes)
{
    std::unique_ptr<NetPacket> packet(new NetPacket());
    packet->systemAddress = sender;
    packet->data = std::move(bytes);
    return packet;
}

TEST_F(NetworkManagerTest, ServerGivesPlayerIDsAndBatchesNeverReusingIDsButReusingScopeIndices)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    EXPECT_EQ((Messages{{"OnServerInitialized", 0}}), dependencies.sent);
    dependencies.sent.clear();

    RawPeer* first = JoinServer();
    ASSERT_NE(nullptr, first);
    // 129: version 1, server 0, player 1, batch size 50, 2 batches: 0 and 1.
    std::vector<uint8_t> expected = {129};
    for (uint32_t value : {1u, 0u, 1u, 50u, 2u, 0u, 1u})
        PutInt(expected, value);
    EXPECT_EQ(expected, Bytes(first->First(kNetServerInitialization)));

    RawPeer* second = JoinServer();
    ASSERT_NE(nullptr, second);
    expected = {129};
    for (uint32_t value : {1u, 0u, 2u, 50u, 2u, 2u, 3u})
        PutInt(expected, value);
    EXPECT_EQ(expected, Bytes(second->First(kNetServerInitialization)));
    EXPECT_EQ((Messages{{"OnPlayerConnected", 1}, {"OnPlayerConnected", 2}}), dependencies.sent);
    ASSERT_EQ(2, manager->GetPlayerCount());
    EXPECT_EQ(0, manager->CopyPlayers()[0].scopeIndex);
    EXPECT_EQ(1, manager->CopyPlayers()[1].scopeIndex);
    EXPECT_EQ(1, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(99)));
    EXPECT_EQ(2, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(100)));

    // The first leaves: its ID is gone for good, its scope index comes back.
    dependencies.sent.clear();
    const SystemAddress serverAddress = first->First(kNetConnectionRequestAccepted)->systemAddress;
    first->peer.CloseConnection(serverAddress, true);
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPlayerCount() == 1; }));
    EXPECT_EQ((Messages{{"OnPlayerDisconnected", 1}}), dependencies.sent);

    RawPeer* third = JoinServer();
    ASSERT_NE(nullptr, third);
    ASSERT_EQ(2, manager->GetPlayerCount());
    EXPECT_EQ(3, manager->CopyPlayers()[1].playerID);
    EXPECT_EQ(0, manager->CopyPlayers()[1].scopeIndex);
}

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
        manager->GetViewIDAllocator().Clear(c.batchSize, 100, 0, 0);
        RawPeer* client = JoinServer();
        ASSERT_NE(nullptr, client);
        const std::vector<uint8_t> bytes = Bytes(client->First(kNetServerInitialization));
        ASSERT_EQ(21u + 4u * c.batches, bytes.size()) << "batch size " << c.batchSize;
        EXPECT_EQ(c.batchSize, bytes[16]);
        EXPECT_EQ(c.batches, bytes[20]);
    }
}

TEST_F(NetworkManagerTest, ClientHandshakeSetsTheSessionAndTheServerLeavingEndsIt)
{
    server.reset(new RawPeer());
    ASSERT_TRUE(server->Start(4));
    ASSERT_EQ(0, manager->ConnectToHost("127.0.0.1", server->Port(), ""));
    ASSERT_TRUE(PumpUntil([&] { return server->First(kNetClientInitialization) != nullptr; }));
    EXPECT_EQ((std::vector<uint8_t>{131, 0, 0, 0, 1}), Bytes(server->First(kNetClientInitialization)));
    const SystemAddress client = server->First(kNetClientInitialization)->systemAddress;

    std::vector<uint8_t> init = {129};
    for (uint32_t value : {1u, 0u, 7u, 50u, 2u, 4u, 9u})
        PutInt(init, value);
    ASSERT_TRUE(server->Send(init, client));
    ASSERT_TRUE(PumpUntil([&] { return manager->IsClient(); }));
    EXPECT_EQ(7, manager->GetPlayerID());
    EXPECT_EQ(0xFFFFFFFFu, manager->GetSendGroups());
    ASSERT_EQ(1, manager->GetPlayerCount());
    EXPECT_EQ(0, manager->CopyPlayers()[0].playerID);
    EXPECT_EQ(7, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(450)));
    EXPECT_EQ(0, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(10)));
    EXPECT_EQ((Messages{{"OnConnectedToServer", -9999}}), dependencies.sent);

    dependencies.sent.clear();
    LogCapture log;
    server->peer.CloseConnection(client, true);
    ASSERT_TRUE(PumpUntil([&] { return !manager->IsClient(); }));
    EXPECT_EQ((Messages{{"OnDisconnectedFromServer", 19}}), dependencies.sent);
    EXPECT_EQ(1, log.Count("The server has disconnected from the client. Most likely the server has shut down."));
    EXPECT_EQ(0, manager->GetPlayerCount());
}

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
        EXPECT_EQ((std::vector<std::string>{c.text}), log.All()) << int(c.id);
        Messages expected;
        if (c.failure)
            expected.emplace_back("OnFailedToConnect", c.failure);
        EXPECT_EQ(expected, dependencies.sent) << int(c.id);
    }
}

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

TEST_F(NetworkManagerTest, HostileSessionMessagesAreDroppedWithAnError)
{
    const SystemAddress stranger(0x7f000001, 4000);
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
        EXPECT_EQ(c.text, log.All()[0]) << int(c.bytes[0]);
        EXPECT_EQ(-1, manager->GetPlayerID());
        EXPECT_EQ(0, manager->GetPlayerCount());
        EXPECT_EQ(kNetworkPeerNone, manager->GetPeerType());
    }
    EXPECT_TRUE(dependencies.sent.empty());
}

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
    EXPECT_EQ(1, manager->GetHighestPlayerID());
}

TEST_F(NetworkManagerTest, ClientRefusesAMalformedServerInitializationFromItsServer)
{
    server.reset(new RawPeer());
    ASSERT_TRUE(server->Start(4));
    ASSERT_EQ(0, manager->ConnectToHost("127.0.0.1", server->Port(), ""));
    ASSERT_TRUE(PumpUntil([&] { return server->First(kNetClientInitialization) != nullptr; }));
    const SystemAddress serverAddress = manager->GetServerAddress();
    std::vector<uint8_t> tooMany = {129};
    for (uint32_t value : {1u, 0u, 7u, 50u, 1000000u, 3u})
        PutInt(tooMany, value);
    std::vector<uint8_t> zeroBatch = {129};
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
    clock.Advance(1.0 / 32.0);
    manager->NetworkUpdate();
    EXPECT_EQ(first, manager->GetLastSendTime()) << "within the interval";
    clock.Advance(1.0 / 16.0);
    manager->NetworkUpdate();
    EXPECT_LT(first, manager->GetLastSendTime());

    manager->SetSendRate(0.0f);
    EXPECT_EQ(1.0f, manager->GetSendRate());
}

TEST_F(NetworkManagerTest, QuittingEndsAnOpenSessionWithItsMessage)
{
    manager->PlayerQuitting();
    EXPECT_TRUE(dependencies.sent.empty()) << "no quit requested";
    dependencies.SetQuitRequested(true);
    manager->PlayerQuitting();
    EXPECT_TRUE(dependencies.sent.empty()) << "no session";

    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    dependencies.sent.clear();
    manager->PlayerQuitting();
    EXPECT_EQ((Messages{{"OnDisconnectedFromServer", 19}}), dependencies.sent);
    EXPECT_EQ(kNetworkPeerNone, manager->GetPeerType());
    EXPECT_EQ(0, manager->GetInternalPort());
}

TEST_F(NetworkManagerTest, ViewScopeAndInitialStateBitsGrowAsAsked)
{
    NetworkView* view = static_cast<NetworkView*>(Object::Produce(NetworkView::kClassID));
    EXPECT_TRUE(view->GetScope(3));
    EXPECT_EQ((std::vector<bool>{false, false, false, true}), view->GetScopeBits());
    EXPECT_FALSE(view->GetScope(1));

    view->SetInitialStateSent(5, false);
    EXPECT_TRUE(view->GetInitialStateSentBits().empty());
    view->SetInitialStateSent(5, true);
    EXPECT_EQ((std::vector<bool>{false, false, false, false, false, true}), view->GetInitialStateSentBits());
    EXPECT_TRUE(view->GetInitialStateSent(5));
    EXPECT_FALSE(view->GetInitialStateSent(9));

    manager->SetLevelPrefix(3);
    view->SetViewID(NetworkViewID::Scene(4));
    view->AwakeObject(1);
    EXPECT_EQ(3u, view->GetViewID().GetLevelPrefix());
    EXPECT_EQ(view, manager->GetAllViews().front().GetData());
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

void PutLittle(std::vector<unsigned char>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back((unsigned char)(value >> shift));
}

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
    loaded->AwakeObject(0);
    ASSERT_EQ(1u, loaded->GetPrefabToAsset().size());
    EXPECT_EQ((GUID{{1, 9, 9, 9}}), loaded->GetPrefabToAsset().begin()->second);

    // A map that claims more entries than the bytes hold is a read error.
    std::vector<unsigned char> claims = expected;
    claims[8] = 0xFF;
    claims[9] = 0xFF;
    EXPECT_FALSE(ReadObjectBytes(*loaded, claims));
    DestroySingleObject(loaded);
}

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
    manager->SetUseProxy(true, server->Address(), "");
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    ASSERT_TRUE(PumpUntil([&] { return server->First(kNetProxyInitialization) != nullptr; }));
    EXPECT_EQ((std::vector<uint8_t>{136, 0, 0, 0, 1}), Bytes(server->First(kNetProxyInitialization)));
    const SystemAddress gameServer = server->First(kNetProxyInitialization)->systemAddress;

    dependencies.sent.clear();
    ASSERT_TRUE(server->Send({136, 0, 0, 0, 2, 0x27, 0x10}, gameServer));
    ASSERT_TRUE(PumpUntil([&] { return !dependencies.sent.empty(); }));
    EXPECT_EQ((Messages{{"OnServerInitialized", -2}}), dependencies.sent);
    EXPECT_EQ(10000, manager->GetRelayPort());

    const SystemAddress client(0x0a000005, 5555);
    std::vector<uint8_t> relayed = {135};
    const std::vector<uint8_t> clientBytes = AddressBytes(client);
    relayed.insert(relayed.end(), clientBytes.begin(), clientBytes.end());
    for (uint8_t byte : {131, 0, 0, 0, 2, 0, 0, 0, 1})
        relayed.push_back(byte);
    dependencies.sent.clear();
    ASSERT_TRUE(server->Send(relayed, gameServer));
    ASSERT_TRUE(PumpUntil([&] { return server->First(kNetRelayRequest) != nullptr; }));
    std::vector<uint8_t> expected = {134};
    expected.insert(expected.end(), clientBytes.begin(), clientBytes.end());
    expected.push_back(129);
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
        manager->SetUseProxy(true, server->Address(), "");
        ASSERT_EQ(0, manager->ConnectToHost("10.0.0.7", 7777, c.password));
        ASSERT_TRUE(PumpUntil([&] { return server->First(kNetProxyClientInitialization) != nullptr; }));
        // 132, int32 1, the complement of 10.0.0.7, port 7777
        std::vector<uint8_t> expected = {132, 0, 0, 0, 1, 0xf5, 0xff, 0xff, 0xf8, 0x1e, 0x61};
        expected.insert(expected.end(), c.afterAddress.begin(), c.afterAddress.end());
        EXPECT_EQ(expected, Bytes(server->First(kNetProxyClientInitialization)));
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
        manager->ProcessPacketForTests(PacketFrom(server->Address(), bytes));
        EXPECT_EQ((std::vector<std::string>{c.text}), log.All());
    }
}

} // namespace

namespace
{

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
            const bool error = message.message[0] == 'e' || message.message[0] == 'w';
            EXPECT_EQ(error ? kLogModeError : kLogModeInfo, message.mode & (kLogModeError | kLogModeInfo))
                << message.message;
            EXPECT_EQ(message.message[0] == 'e' ? manager->GetInstanceID() : 0, message.instanceID);
        }
    }
}

} // namespace

// --- remote procedure calls: relay, buffer and the built-in calls ---

namespace
{

// An RPC packet as a peer at the address would send it.
std::unique_ptr<NetPacket> RPCFrom(const SystemAddress& sender, const std::string& name, const BitStream& parameters,
                                   uint64_t timestamp = 0)
{
    BitStream out;
    EXPECT_TRUE(WriteRPCPacket(name, parameters, timestamp ? &timestamp : nullptr, out));
    return PacketFrom(sender, std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed()));
}

std::vector<RPCPacket> RPCsOf(const RawPeer& peer)
{
    std::vector<RPCPacket> calls;
    for (const auto& packet : peer.got)
    {
        RPCPacket call;
        std::string error;
        if (packet->data[0] == kNetRemoteProcedureCall &&
            ParseRPCPacket(packet->data.data(), packet->data.size(), call, error))
            calls.push_back(call);
    }
    return calls;
}

BitStream Parameters(uint32_t value)
{
    BitStream stream;
    stream.Write(value);
    return stream;
}

TEST_F(NetworkManagerTest, ALateJoinerGetsTheBufferedCallsInOrderWithOneTimestamp)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    const SystemAddress nobody(0x0a000009, 9);
    // Buffered (4), and for the server alone (0) or every other player (1).
    manager->RelayRPC("First", 4, NetworkViewID::Scene(1), 0, 0, nobody, Parameters(1));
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
        EXPECT_EQ(uint8_t(i + 1), calls[i].parameters[3]);
        EXPECT_TRUE(calls[i].hasTimestamp);
        EXPECT_EQ(calls[0].timestamp, calls[i].timestamp);
    }
}

TEST_F(NetworkManagerTest, RemoveRPCsByPlayerViewAndGroupMask)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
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
        manager->AddRPCToBuffer("Forty", 1, any, 40, Parameters(0));
        LogCapture log;
        manager->RemoveRPCs(c.player, c.view, c.mask);
        std::vector<std::string> left;
        for (const BufferedRPC& call : manager->GetRPCBuffer())
            left.push_back(call.name);
        EXPECT_EQ(c.left, left);
        EXPECT_EQ(1, log.Count(c.report));
    }
}

TEST_F(NetworkManagerTest, APlayersBufferedCallsStopAtTheCapWhileOthersStillGoIn)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    for (int i = 0; i < NetworkManager::kMaxBufferedRPCsPerPlayer; ++i)
        manager->AddRPCToBuffer("Flood", 1, NetworkViewID(), 0, Parameters(0));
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
    command.insert(command.end(), view.GetData(), view.GetData() + view.GetNumberOfBytesUsed());
    PutInt(command, 0xFFFFFFFFu);
    ASSERT_TRUE(client->Send(command, manager->GetPeer()->GetInternalID()));
    ASSERT_TRUE(PumpUntil([&] { return manager->GetRPCBuffer().size() == 1; }));
    EXPECT_EQ("Theirs", manager->GetRPCBuffer().front().name);
}

TEST_F(NetworkManagerTest, AClientForwardsRemoveCommandsToItsServer)
{
    ASSERT_TRUE(JoinRawServerAsPlayer7());

    manager->RemoveRPCs(7, NetworkViewID::Allocated(200), 0x5u);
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
    const SystemAddress player = manager->CopyPlayers()[0].address;
    manager->ProcessPacketForTests(RPCFrom(player, "__RPCRequestViewIDBatch", BitStream()));
    ASSERT_TRUE(PumpUntil([&] { return !RPCsOf(*client).empty(); }));
    const RPCPacket batch = RPCsOf(*client)[0];
    EXPECT_EQ("__RPCReceiveViewIDBatch", batch.name);
    ASSERT_EQ(32u, batch.bitCount);
    EXPECT_EQ(2, batch.parameters[3]) << "batches 0 and 1 came with the welcome";
    EXPECT_EQ(1, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(2 * 50)));

    // A player asking without end is refused once it holds the limit.
    while (manager->GetViewIDAllocator().GetBatchOwners().size() < size_t(NetworkManager::kMaxBatchesPerPlayer))
        manager->ProcessPacketForTests(RPCFrom(player, "__RPCRequestViewIDBatch", BitStream()));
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
    manager->ProcessPacketForTests(RPCFrom(SystemAddress(0x0a000001, 1), "__RPCReceiveViewIDBatch", Parameters(9)));
    EXPECT_EQ((std::vector<std::string>{"Failed receiving RPC batch index"}), log.All());
    EXPECT_EQ(0, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(9 * 50)));
    manager->ProcessPacketForTests(RPCFrom(manager->GetServerAddress(), "__RPCReceiveViewIDBatch", Parameters(9)));
    EXPECT_EQ(7, manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(9 * 50)));
}

TEST_F(NetworkManagerTest, APlayersDataPosingAsConnectionEventsNeverReachesTheSession)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* client = JoinServer();
    ASSERT_NE(nullptr, client);
    const SystemAddress server = manager->GetPeer()->GetInternalID();
    const SystemAddress player = manager->CopyPlayers()[0].address;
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
    EXPECT_EQ(forged.size(), log.All().size());
}

TEST_F(NetworkManagerTest, TheWholeBufferKeepsItsNewestCallsWithinItsCallAndByteLimits)
{
    struct Case
    {
        const char* what;
        int players;
        size_t callsEach;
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
                names.push_back("Call" + std::to_string(names.size()));
                manager->AddRPCToBuffer(names.back(), player, NetworkViewID(), 0, parameters);
            }
        }
        // The newest calls that fit both limits stay.
        size_t kept = 0, keptBytes = 0;
        while (kept < names.size() && kept < NetworkManager::kMaxBufferedRPCs)
        {
            const size_t bytes = names[names.size() - 1 - kept].size() + c.bytesEach;
            if (keptBytes + bytes > NetworkManager::kMaxBufferedRPCBytes)
                break;
            keptBytes += bytes;
            ++kept;
        }
        ASSERT_LT(kept, names.size()) << "the case must pass a limit";
        const std::list<BufferedRPC>& buffer = manager->GetRPCBuffer();
        ASSERT_EQ(kept, buffer.size());
        EXPECT_EQ(names[names.size() - kept], buffer.front().name) << "the oldest went first";
        EXPECT_EQ(names.back(), buffer.back().name);
        EXPECT_EQ(keptBytes, manager->GetRPCBufferBytes());
        EXPECT_EQ(names.size() - kept, manager->GetRPCBufferDropCount());
        EXPECT_EQ(1, log.CountStartingWith("The RPC buffer is full")) << "one warning, however many go";
        manager->RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
        EXPECT_EQ(0u, manager->GetRPCBufferBytes());
    }
}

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
        guid.data[0] = 7;
        manager->GetAssetToPrefab()[guid] = prefab;
    }
    GameObject* MakeObject(const char* name)
    {
        GameObject* object = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        object->Reset();
        object->SetName(name);
        AddComponent(*object, Transform::kClassID, nullptr, nullptr);
        AddComponent(*object, NetworkView::kClassID, nullptr, nullptr);
        return object;
    }
    BitStream Call(const std::vector<NetworkViewID>& viewIDs, uint8_t component = 255)
    {
        BitStream stream;
        stream.Write(uint32_t(0));
        for (uint32_t word : guid.data)
            stream.Write(word);
        stream.Write(component);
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

TEST_F(NetworkInstantiateTest, ViewIDsGoDepthFirstAndAMismatchIsReported)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* client = JoinServer();
    ASSERT_NE(nullptr, client);
    const SystemAddress player = manager->CopyPlayers()[0].address;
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

TEST_F(NetworkInstantiateTest, BadCallsCreateNothing)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* client = JoinServer();
    ASSERT_NE(nullptr, client);
    const SystemAddress player = manager->CopyPlayers()[0].address;
    const NetworkViewID mine = NetworkViewID::Allocated(5);
    BitStream huge;
    for (uint32_t word : {0u, 7u, 0u, 0u, 0u})
        huge.Write(word);
    huge.Write(uint8_t(255));
    for (int i = 0; i < 7; ++i)
        huge.Write(0.0f);
    huge.Write(0xFFFFFFFFu);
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
        const size_t buffered = manager->GetRPCBuffer().size();
        LogCapture log;
        manager->ProcessPacketForTests(RPCFrom(player, "__RPCNetworkInstantiate", c.call));
        EXPECT_EQ((std::vector<std::string>{c.error}), log.All());
        EXPECT_EQ(views, CountViews());
        EXPECT_EQ(buffered + (c.buffered ? 1 : 0), manager->GetRPCBuffer().size());
    }
}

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
            for (const RPCPacket& call : RPCsOf(*second))
                if (call.name == "__RPCNetworkDestroy")
                    return true;
            return false;
        }));
}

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
    guid.data[0] = 8;
    manager->ProcessPacketForTests(RPCFrom(owner, "__RPCNetworkInstantiate", Call({})));
    manager->ProcessPacketForTests(RPCFrom(other, "__RPCNetworkInstantiate", Call({})));
    ASSERT_EQ(3u, manager->GetRPCBuffer().size());
    ASSERT_NE(nullptr, manager->ViewIDLookup(a));

    LogCapture log;
    second->peer.Shutdown(300);
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPlayerCount() == 1; }));
    EXPECT_EQ(1, log.Count("1 buffered RPC calls of departed player 2 removed: no network view of it remains"));
    ASSERT_EQ(2u, manager->GetRPCBuffer().size());
    for (const BufferedRPC& call : manager->GetRPCBuffer())
        EXPECT_EQ(1, call.senderPlayerID);

    // Player 1's object stands: a later player still needs the call that
    // made it.
    first->peer.Shutdown(300);
    ASSERT_TRUE(PumpUntil([&] { return manager->GetPlayerCount() == 0; }));
    manager->NetworkUpdate();
    EXPECT_EQ(2u, manager->GetRPCBuffer().size());

    DestroyObjectHighLevel(&manager->ViewIDLookup(a)->GetGameObject());
    manager->NetworkUpdate();
    EXPECT_TRUE(manager->GetRPCBuffer().empty());
    EXPECT_EQ(0u, manager->GetRPCBufferBytes());
    EXPECT_EQ(1, log.Count("2 buffered RPC calls of departed player 1 removed: no network view of it remains"));
}

} // namespace

// --- state synchronisation ---

namespace
{

// The engine message IDs of the timestamped packets a peer got, in order.
std::vector<int> StateMessages(const RawPeer& peer)
{
    std::vector<int> ids;
    for (const auto& packet : peer.got)
        if (packet->data.size() > 9 && packet->data[0] == 27)
            ids.push_back(packet->data[9]);
    return ids;
}

class StateSyncTest : public NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        RegisterClassesForTest<GameObject, Transform>();
        // Rounds go only when a test sends one, never from the frames that
        // pump the peers.
        manager->SetSendRate(1e-6f);
    }
    // A game object with a transform and a view observing it.
    NetworkView* MakeView(const NetworkViewID& viewID, int mode)
    {
        GameObject* object = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        object->Reset();
        AddComponent(*object, Transform::kClassID, nullptr, nullptr);
        NetworkView* view = static_cast<NetworkView*>(AddComponent(*object, NetworkView::kClassID, nullptr, nullptr));
        view->SetStateSynchronization(mode);
        object->Activate();
        view->SetViewID(viewID);
        return view;
    }
    static Transform& TransformOf(NetworkView* view) { return *view->GetGameObject().QueryComponent<Transform>(); }
    // Sends a round and waits until each peer got its count of state messages.
    bool Round(const std::vector<std::pair<RawPeer*, size_t>>& expected)
    {
        manager->SendStateRound();
        return PumpUntil(
            [&]
            {
                for (const auto& peer : expected)
                    if (StateMessages(*peer.first).size() < peer.second)
                        return false;
                return true;
            });
    }
};

TEST_F(StateSyncTest, ServerSendsAnOwnersStateToTheOthersOnlyAndOnlyChanges)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* a = JoinServer();
    RawPeer* b = JoinServer();
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    NetworkView* view = MakeView(NetworkViewID::Allocated(10), 1); // player 1's (A's) batch
    TransformOf(view).SetLocalPosition(Vector3f(1, 2, 3));

    ASSERT_TRUE(Round({{b, 1}}));
    EXPECT_EQ((std::vector<int>{128}), StateMessages(*b));
    const std::vector<uint8_t> base = view->GetLastSentState();
    EXPECT_FALSE(base.empty());

    // Unchanged, or turned by less than the rotation's threshold: nothing.
    manager->SendStateRound();
    Quaternionf turned = TransformOf(view).GetLocalRotation();
    turned.x += 5e-5f;
    TransformOf(view).SetLocalRotationRaw(turned);
    manager->SendStateRound();
    EXPECT_EQ(base, view->GetLastSentState());

    // A move goes out as an update; a joiner gets the initial state in the
    // same round.
    TransformOf(view).SetLocalPosition(Vector3f(4, 2, 3));
    ASSERT_TRUE(Round({{b, 2}}));
    RawPeer* c = JoinServer();
    ASSERT_NE(nullptr, c);
    TransformOf(view).SetLocalPosition(Vector3f(5, 2, 3));
    ASSERT_TRUE(Round({{b, 3}, {c, 1}}));
    EXPECT_EQ((std::vector<int>{128, 127, 127}), StateMessages(*b));
    EXPECT_EQ((std::vector<int>{128}), StateMessages(*c));
    EXPECT_TRUE(StateMessages(*a).empty()) << "the owner never gets its own view's state";
}

TEST_F(StateSyncTest, UnreliableModeSendsEverythingEveryRound)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* a = JoinServer();
    ASSERT_NE(nullptr, a);
    NetworkView* view = MakeView(NetworkViewID::Scene(1), 2); // the server's
    ASSERT_TRUE(Round({{a, 1}}));
    ASSERT_TRUE(Round({{a, 2}}));
    ASSERT_TRUE(Round({{a, 3}}));
    EXPECT_EQ((std::vector<int>{128, 127, 127}), StateMessages(*a));
    EXPECT_TRUE(view->GetLastSentState().empty());
    // A full update: header (9 bytes), ID byte, a 16-bit view ID, ten floats.
    EXPECT_EQ(size_t(9 + 1 + 2 + 40), a->got.back()->data.size());
}

TEST_F(StateSyncTest, AClientAppliesTheInitialStateThenUpdatesAndDropsAnUpdateBeforeIt)
{
    ASSERT_TRUE(JoinRawServerAsPlayer7());

    const NetworkViewID id = NetworkViewID::Scene(3);
    NetworkView* receiver = MakeView(id, 1);
    // The sender's side: a view the manager does not know, packing the
    // same ID.
    NetworkView* sender = static_cast<NetworkView*>(Object::Produce(NetworkView::kClassID));
    Transform* source = static_cast<Transform*>(Object::Produce(Transform::kClassID));
    source->Reset();
    sender->SetObserved(source);
    sender->SetViewID(id);
    auto packed = [&](uint8_t messageID, std::vector<uint8_t>& state, const std::vector<uint8_t>& base)
    {
        BitStream stream;
        sender->PackState(stream, base.data(), base.size(), &state, messageID);
        return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    };
    std::vector<uint8_t> initialState, updateState;
    source->SetLocalPosition(Vector3f(1, 2, 3));
    const std::vector<uint8_t> initial = packed(128, initialState, {});
    source->SetLocalPosition(Vector3f(4, 2, 3));
    const std::vector<uint8_t> update = packed(127, updateState, initialState);

    {
        LogCapture log;
        manager->ProcessPacketForTests(PacketFrom(manager->GetServerAddress(), update));
        EXPECT_EQ(1, log.CountStartingWith("Received state update for view ID SceneID: 3 Level Prefix: 0 but no "
                                           "initial state has ever been sent. Ignoring message."));
        EXPECT_EQ(Vector3f(0, 0, 0), TransformOf(receiver).GetLocalPosition());
    }
    manager->ProcessPacketForTests(PacketFrom(manager->GetServerAddress(), initial));
    EXPECT_EQ(Vector3f(1, 2, 3), TransformOf(receiver).GetLocalPosition());
    manager->ProcessPacketForTests(PacketFrom(manager->GetServerAddress(), update));
    EXPECT_EQ(Vector3f(4, 2, 3), TransformOf(receiver).GetLocalPosition());
    EXPECT_EQ(Vector3f(1, 1, 1), TransformOf(receiver).GetLocalScale());
    DestroySingleObject(source);
    DestroySingleObject(sender);
}

TEST_F(StateSyncTest, AnUnsupportedObservedClassIsReportedAndSendsTheBareInitialState)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* a = JoinServer();
    ASSERT_NE(nullptr, a);
    NetworkView* view = MakeView(NetworkViewID::Scene(1), 1);
    view->SetObserved(view); // a view is no synchronised class
    LogCapture log;
    ASSERT_TRUE(Round({{a, 1}}));
    manager->SendStateRound();
    EXPECT_EQ(2, log.Count("Network View synchronization of  NetworkView is not supported. Pack the state manually "
                           "from a script."));
    // 27, the time, 128 and the view ID alone.
    EXPECT_EQ(size_t(9 + 1 + 2), a->got.back()->data.size());
    EXPECT_EQ((std::vector<int>{128}), StateMessages(*a));
}

} // namespace

// --- script remote procedure calls: the views' handler ---

namespace
{

// What the scripts would have been asked to run.
struct Invocation
{
    std::string name;
    std::string gameObject;
    NetworkMessageInfo info;
    int32_t argument = 0;
};
std::vector<Invocation> gInvocations;

void RecordInvocation(GameObject& gameObject, const std::string& name, BitStream& parameters,
                      const NetworkMessageInfo& info, NetworkView*)
{
    Invocation call;
    call.name = name;
    call.gameObject = gameObject.GetName();
    call.info = info;
    parameters.Read(call.argument);
    gInvocations.push_back(call);
}

class ScriptRPCTest : public NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        RegisterClassesForTest<GameObject, Transform>();
        gInvocations.clear();
        NetworkScriptCalls calls;
        calls.invokeRPC = &RecordInvocation;
        NetworkView::SetScriptCalls(calls);
        NetworkView::RegisterScriptRPC("Chat");
        GameObject* object = static_cast<GameObject*>(Object::Produce(GameObject::kClassID));
        object->Reset();
        object->SetName("Talker");
        AddComponent(*object, Transform::kClassID, nullptr, nullptr);
        view = static_cast<NetworkView*>(AddComponent(*object, NetworkView::kClassID, nullptr, nullptr));
        object->Activate();
        view->SetViewID(NetworkViewID::Scene(1));
    }
    void TearDown() override
    {
        NetworkView::SetScriptCalls(NetworkScriptCalls());
        NetworkManagerTest::TearDown();
    }
    static BitStream Call(const NetworkViewID& viewID, uint8_t mode, int32_t argument, int target = -1)
    {
        BitStream stream;
        viewID.Write(stream);
        stream.WriteBits(&mode, 3, true);
        if ((mode & 3) == 3)
        {
            stream.WriteBit(target >= 0);
            if (target >= 0)
                stream.Write(int32_t(target));
        }
        stream.Write(argument);
        return stream;
    }
    bool Send(RawPeer* from, const BitStream& call)
    {
        const SystemAddress server = from->First(kNetConnectionRequestAccepted)->systemAddress;
        const uint64_t now = from->peer.GetTime();
        return from->peer.RPC("Chat", call, kHighPriority, kReliableOrdered, 0, server, false, &now);
    }
    // The arguments of the "Chat" calls a peer received, in order.
    static std::vector<int32_t> ChatArguments(const RawPeer& peer)
    {
        std::vector<int32_t> arguments;
        for (const RPCPacket& call : RPCsOf(peer))
        {
            if (call.name != "Chat")
                continue;
            BitStream stream(call.parameters, (call.bitCount + 7) / 8);
            NetworkViewID viewID;
            uint8_t mode = 0;
            int32_t argument = -1;
            viewID.Read(stream);
            stream.ReadBits(&mode, 3, true);
            if ((mode & 3) == 3)
                stream.IgnoreBits(1);
            stream.Read(argument);
            arguments.push_back(argument);
        }
        return arguments;
    }
    NetworkView* view = nullptr;
};

TEST_F(ScriptRPCTest, AClientsCallsReachTheOthersByModeAndRunOnTheServerWithTheCallersID)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* a = JoinServer();
    RawPeer* b = JoinServer();
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // The server alone, every other player, every player, every player and
    // kept for later.
    for (uint8_t mode : {0, 1, 2, 6})
        ASSERT_TRUE(Send(a, Call(NetworkViewID::Scene(1), mode, mode)));
    ASSERT_TRUE(PumpUntil([&] { return gInvocations.size() == 4 && ChatArguments(*b).size() == 3; }));
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ("Chat", gInvocations[i].name);
        EXPECT_EQ("Talker", gInvocations[i].gameObject);
        EXPECT_EQ(1, gInvocations[i].info.sender) << "the caller's player ID";
        EXPECT_EQ(NetworkViewID::Scene(1), gInvocations[i].info.viewID);
        EXPECT_GT(gInvocations[i].info.timestamp, 0.0);
    }
    EXPECT_EQ(0, gInvocations[0].argument);
    EXPECT_EQ(6, gInvocations[3].argument);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 6}), ChatArguments(*b));
    EXPECT_TRUE(ChatArguments(*a).empty()) << "a caller never gets its own call back";
    ASSERT_EQ(1u, manager->GetRPCBuffer().size());
    EXPECT_EQ(1, manager->GetRPCBuffer().front().senderPlayerID);

    RawPeer* late = JoinServer();
    ASSERT_NE(nullptr, late);
    ASSERT_TRUE(PumpUntil([&] { return !ChatArguments(*late).empty(); }));
    EXPECT_EQ((std::vector<int32_t>{6}), ChatArguments(*late));
}

TEST_F(ScriptRPCTest, ATargetedCallIsForwardedIntactWithoutItsTargetAndNotRunOnTheForwarder)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* a = JoinServer();
    RawPeer* b = JoinServer();
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    ASSERT_TRUE(Send(a, Call(NetworkViewID::Scene(1), 3, 77, 2)));
    ASSERT_TRUE(PumpUntil([&] { return !ChatArguments(*b).empty(); }));
    const RPCPacket forwarded = RPCsOf(*b)[0];
    const BitStream expected = Call(NetworkViewID::Scene(1), 3, 77, -1);
    ASSERT_EQ(expected.GetNumberOfBitsUsed(), forwarded.bitCount);
    EXPECT_EQ(std::vector<uint8_t>(expected.GetData(), expected.GetData() + expected.GetNumberOfBytesUsed()),
              std::vector<uint8_t>(forwarded.parameters, forwarded.parameters + (forwarded.bitCount + 7) / 8));
    EXPECT_TRUE(gInvocations.empty());
    EXPECT_TRUE(ChatArguments(*a).empty());
}

TEST_F(ScriptRPCTest, ACallForAMissingViewOrADisabledGroupRunsNothing)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* a = JoinServer();
    ASSERT_NE(nullptr, a);
    const SystemAddress player = manager->CopyPlayers()[0].address;
    {
        LogCapture log;
        manager->ProcessPacketForTests(RPCFrom(player, "Chat", Call(NetworkViewID::Scene(9), 2, 1)));
        EXPECT_EQ(1, log.Count("Could't invoke RPC function 'Chat' because the networkView 'SceneID: 9 Level Prefix: "
                               "0' doesn't exist"));
    }
    manager->FindPlayer(1)->receiveGroups = 0;
    manager->SetDebugLevel(1);
    LogCapture log;
    manager->ProcessPacketForTests(RPCFrom(player, "Chat", Call(NetworkViewID::Scene(1), 6, 1)));
    EXPECT_EQ(1, log.Count("RPC Chat is ignored since the group of the network view is disabled."));
    EXPECT_TRUE(gInvocations.empty());
    EXPECT_TRUE(manager->GetRPCBuffer().empty());
}

TEST_F(ScriptRPCTest, ScriptNamesRegisterWithEveryManagerButNeverTakeABuiltInName)
{
    NetworkView::RegisterScriptRPC("__RPCNetworkDestroy");
    EXPECT_TRUE(manager->GetPeer()->IsRPCRegistered("Chat"));
    // A manager made after the scripts loaded knows their calls too.
    SetManagerInContext(kNetworkManagerSlot, nullptr);
    DestroySingleObject(manager);
    manager = CreateManagerInSlot<NetworkManager>(kNetworkManagerSlot);
    EXPECT_TRUE(manager->GetPeer()->IsRPCRegistered("Chat"));
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* a = JoinServer();
    ASSERT_NE(nullptr, a);
    BitStream destroy;
    NetworkViewID::Scene(1).Write(destroy);
    LogCapture log;
    manager->ProcessPacketForTests(RPCFrom(manager->CopyPlayers()[0].address, "__RPCNetworkDestroy", destroy));
    EXPECT_TRUE(gInvocations.empty()) << "the built-in handler ran, not the scripts'";
    EXPECT_EQ(1, log.CountStartingWith("Network.Destroy of view 'SceneID: 1 Level Prefix: 0' from"));
}

} // namespace

// --- the fake proxy program's relaying of state ---

namespace
{

// A server behind the fake proxy with one relayed raw client: the server's
// state reaches the client as the proxy's copy of the raw relay block, the
// client's state (133 first) reaches the server as a relayed message.
TEST_F(StateSyncTest, TheFakeProxyPassesStateBothWays)
{
    FakeNetworkProxy proxy;
    ASSERT_TRUE(proxy.Start());
    manager->SetUseProxy(true, proxy.Address(), "");
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    clients.emplace_back(new RawPeer());
    RawPeer* client = clients.back().get();
    ASSERT_TRUE(client->Start(0));
    ASSERT_TRUE(client->peer.Connect("127.0.0.1", proxy.Port(), ""));
    auto pump = [&](const std::function<bool()>& done)
    {
        return PumpUntil(
            [&]
            {
                proxy.Pump(1);
                return done();
            });
    };
    ASSERT_TRUE(pump([&] { return proxy.HasServer() && client->First(kNetConnectionRequestAccepted) != nullptr; }));
    BitStream hello;
    hello.Write(uint8_t(132));
    hello.Write(int32_t(1));
    WriteSystemAddress(manager->GetLocalAddress(), hello);
    hello.Write(false); // no password
    hello.Write(false); // no NAT
    hello.Write(int32_t(1));
    ASSERT_TRUE(client->peer.Send(hello, kHighPriority, kReliableOrdered, 0, proxy.Address(), false));
    ASSERT_TRUE(pump([&] { return client->First(kNetServerInitialization) != nullptr; }));
    ASSERT_EQ(1, manager->GetPlayerCount());
    ASSERT_TRUE(manager->CopyPlayers()[0].relayedByProxy);

    NetworkView* serverView = MakeView(NetworkViewID::Scene(1), 1);
    TransformOf(serverView).SetLocalPosition(Vector3f(1, 2, 3));
    NetworkView* clientsView = MakeView(NetworkViewID::Allocated(10), 1); // in player 1's batch
    ASSERT_TRUE(Round({}));
    ASSERT_TRUE(pump([&] { return !StateMessages(*client).empty(); }));
    EXPECT_EQ((std::vector<int>{128}), StateMessages(*client));
    EXPECT_EQ(1, proxy.StatesToClients());

    // The client's own view: 133, then its state message.
    NetworkView* packer = static_cast<NetworkView*>(Object::Produce(NetworkView::kClassID));
    Transform* source = static_cast<Transform*>(Object::Produce(Transform::kClassID));
    source->Reset();
    source->SetLocalPosition(Vector3f(7, 8, 9));
    packer->SetObserved(source);
    packer->SetViewID(NetworkViewID::Allocated(10));
    std::vector<uint8_t> state;
    BitStream message;
    packer->PackState(message, nullptr, 0, &state, 128);
    std::vector<uint8_t> prefixed = {133};
    prefixed.insert(prefixed.end(), message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    ASSERT_TRUE(client->Send(prefixed, proxy.Address()));
    ASSERT_TRUE(pump([&] { return TransformOf(clientsView).GetLocalPosition() == Vector3f(7, 8, 9); }));
    EXPECT_EQ(1, proxy.StatesToServer());
    DestroySingleObject(source);
    DestroySingleObject(packer);
}

} // namespace
