// Script remote procedure calls: the views' handler.

#include "Runtime/Network/NetworkInstallation.h"
#include "Runtime/Network/NetworkManagerFixture.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/LayerWiringTests.h"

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
// Outlives each fixture, so SetUp empties it; otherwise the counts checked here would include an
// earlier test's calls.
std::vector<Invocation> gInvocations;

// Reads a single int32, which works because the stream arrives positioned past the view ID and the
// mode bits that Call writes first.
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
        // An empty set replaces the recorder, so it does not stay installed after the test.
        NetworkView::SetScriptCalls(NetworkScriptCalls());
        NetworkManagerTest::TearDown();
    }
    // Builds a call's parameters: view ID, three mode bits, for a targeted mode a flag bit and
    // perhaps the target, then the argument. The low two bits pick the receivers and the value 4
    // asks for keeping: mode 6 is 4 + 2, so 6 & 3 is 2 and no target part is written.
    static BitStream Call(const NetworkViewID& viewID, uint8_t mode, int32_t argument, int target = -1)
    {
        BitStream stream;
        viewID.Write(stream);
        stream.WriteBits(&mode, 3, true);
        if ((mode & 3) == 3)
        {
            // A negative target leaves a lone zero bit, the form a forwarded call has.
            stream.WriteBit(target >= 0);
            if (target >= 0)
                stream.Write(int32_t(target));
        }
        stream.Write(argument);
        return stream;
    }
    // Needs a peer that has already been accepted, since the server's address is taken from that
    // packet.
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
            // The bit count is rounded up to whole bytes because the mode bits leave the stream
            // unaligned: 16 bits of view ID, 3 of mode and 32 of argument make 51, and (51 + 7) /
            // 8 is 7.
            BitStream stream(call.parameters, (call.bitCount + 7) / 8);
            NetworkViewID viewID;
            uint8_t mode = 0;
            int32_t argument = -1;
            viewID.Read(stream);
            stream.ReadBits(&mode, 3, true);
            // Skipping the flag bit is enough for calls as the server forwards them, with the flag
            // clear. A call still carrying its target would need 32 more bits skipped.
            if ((mode & 3) == 3)
                stream.IgnoreBits(1);
            stream.Read(argument);
            arguments.push_back(argument);
        }
        return arguments;
    }
    NetworkView* view = nullptr;
};

// Each argument equals its mode, so it tells which call got through: the server runs all four, b
// receives all but 0, and a late joiner receives only the kept 6.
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
    // Only mode 6 includes the value 4, so one call of the four is kept.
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
    // The same call built without a target has the flag bit clear and the 32-bit number gone.
    // Comparing bit count and bytes would reveal an argument shifted by even one bit.
    const BitStream expected = Call(NetworkViewID::Scene(1), 3, 77, -1);
    ASSERT_EQ(expected.GetNumberOfBitsUsed(), forwarded.bitCount);
    EXPECT_EQ(std::vector<uint8_t>(expected.GetData(), expected.GetData() + expected.GetNumberOfBytesUsed()),
              std::vector<uint8_t>(forwarded.parameters, forwarded.parameters + (forwarded.bitCount + 7) / 8));
    // Checked once b has its copy, by which time the server has handled the call.
    EXPECT_TRUE(gInvocations.empty());
    EXPECT_TRUE(ChatArguments(*a).empty());
}

TEST_F(ScriptRPCTest, ACallForAMissingViewOrADisabledGroupRunsNothing)
{
    ASSERT_TRUE(manager->InitializeServer(8, 0, "127.0.0.1"));
    RawPeer* a = JoinServer();
    ASSERT_NE(nullptr, a);
    // A joined player's address lets the packets below be handed straight to the manager, with no
    // wait for the network.
    const SystemAddress player = manager->CopyPlayers()[0].address;
    {
        LogCapture log;
        manager->ProcessPacketForTests(RPCFrom(player, "Chat", Call(NetworkViewID::Scene(9), 2, 1)));
        EXPECT_EQ(1, log.Count("Could't invoke RPC function 'Chat' because the networkView 'SceneID: 9 Level Prefix: "
                               "0' doesn't exist"));
    }
    // Zero disables every group for player 1, the view's included. The call below uses mode 6 so
    // that the empty buffer proves an ignored call is not kept either.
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
    // This must have no effect on the built-in call, which the end of the test proves by sending
    // it.
    NetworkView::RegisterScriptRPC("__RPCNetworkDestroy");
    EXPECT_TRUE(manager->GetPeer()->IsRPCRegistered("Chat"));
    // A manager made after the scripts loaded knows their calls too.
    SetManagerInContext(kNetworkManagerSlot, nullptr);
    // The slot was emptied first so that it does not point to a destroyed manager. The fixture's
    // pointer then moves to the replacement, which the steps below use.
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
    // Shows that the built-in handler ran; the empty recorder alone could also mean the call was
    // dropped.
    EXPECT_EQ(1, log.CountStartingWith("Network.Destroy of view 'SceneID: 1 Level Prefix: 0' from"));
}

// The test executable installs the network layer before its first test, as
// the player does. A second installation, or a reset or a use once it is
// cleaned up, is a wiring fault.
TEST(NetworkState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "network", [] { InstallNetwork(); }, [] { CleanupNetwork(); },
        {{"RegisterScriptRPC", [] { NetworkView::RegisterScriptRPC("Chat"); }}});
}

} // namespace
