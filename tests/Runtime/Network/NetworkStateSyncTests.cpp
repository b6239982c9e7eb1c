// State synchronisation between the server, its clients and the fake proxy.

#include "Runtime/Network/NetworkManagerFixture.h"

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
