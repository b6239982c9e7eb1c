// Networking as scripts meet it: [RPC] methods called by name from another
// peer with their arguments, OnNetworkInstantiate on a network-instantiated
// clone, and a script's own state through OnSerializeNetworkView and its
// BitStream.

#include "ScriptTestSupport.h"

#include "Platform/net/NetFrames.h"
#include "Platform/net/StringCompressor.h"
#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoNetworkScriptBridge.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/FixtureCall.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptLogCapture.h"

#include <algorithm>

namespace MirelTest
{
namespace
{

// A player of the session with no connection behind it: what it is sent
// fails, what it sends arrives through the dispatcher.
const SystemAddress kPlayer(0x0a000007, 7777);

// Only the sender and the payload are filled in. The payload is copied out of the stream, so the
// caller may reuse or drop the stream afterwards.
std::unique_ptr<NetPacket> PacketFrom(const SystemAddress& sender, const BitStream& bytes)
{
    std::unique_ptr<NetPacket> packet(new NetPacket());
    packet->systemAddress = sender;
    packet->data.assign(bytes.GetData(), bytes.GetData() + bytes.GetNumberOfBytesUsed());
    return packet;
}

// Sets up a server with one player and a target that has a view and two scripts. Nothing arrives
// through a real connection: the tests hand finished packets to the manager as if the player had
// sent them.
class NetworkScriptTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        // The classes are registered ahead of the Produce call below, which makes the manager from
        // its class ID alone.
        RegisterClassesForTest<NetworkManager, NetworkView>();
        ScriptTest::SetUp();
        m_Network = static_cast<NetworkManager*>(Object::Produce(NetworkManager::kClassID));
        SetManagerInContext(kNetworkManagerSlot, m_Network);
        ASSERT_TRUE(m_Network->InitializeServer(8, 0, "127.0.0.1"));
        {
            LogCapture quiet; // the welcome cannot reach a player without a connection
            m_Network->ProcessPacketForTests(PacketFrom(kPlayer, Bytes({131, 0, 0, 0, 1})));
        }
        // This ID comes back in the events: the 1 in "greet:Target:hello there:42:1:1.5" and in
        // "instantiated:Spawn(Clone):1:2" is the player as the script sees it.
        ASSERT_EQ(1, m_Network->GetPlayerID(kPlayer));
        m_Target = NewGameObject("Target");
        m_View = AddView(*m_Target, NetworkViewID::Scene(1));
        // The order of these two matters. A call looks through the scripts in the order they were
        // added, and the failure cases rely on RPCReceiver being met first.
        AddScript(*m_Target, Script("RPCReceiver"));
        AddScript(*m_Target, Script("SecondRPCReceiver"));
        // Drops whatever the scripts recorded while they were added, so each test compares only
        // its own events.
        Drain();
    }
    void TearDown() override
    {
        // The base clean-up runs while the manager is still in its slot. The serializers are
        // shared by all views, so they go back to the default for the next test, and the slot is
        // emptied before the manager is destroyed, so that it does not point to a dead object.
        ScriptTest::TearDown();
        NetworkView::SetStateSerializers(NetworkView::StateSerializers());
        SetManagerInContext(kNetworkManagerSlot, nullptr);
        DestroySingleObject(m_Network);
    }
    static BitStream Bytes(std::vector<uint8_t> bytes) { return BitStream(bytes.data(), bytes.size()); }
    NetworkView* AddView(GameObject& gameObject, const NetworkViewID& viewID)
    {
        NetworkView* view =
            static_cast<NetworkView*>(AddComponent(gameObject, NetworkView::kClassID, nullptr, nullptr));
        view->SetViewID(viewID);
        return view;
    }
    // The player's call of the name on the target's view, stamped 1.5 s.
    void Call(const char* name, const BitStream& arguments, uint8_t mode = 0)
    {
        // The parameters of a call are the target's view ID, three bits of mode and then the
        // script's arguments, with no padding in between.
        BitStream parameters;
        NetworkViewID::Scene(1).Write(parameters);
        parameters.WriteBits(&mode, 3, true);
        // Writing one stream into another needs a stream that may change, and the arguments are
        // const, so a copy is used. It holds whole bytes; the bit count passed to Write keeps
        // unused bits of the last byte out of the packet.
        BitStream copy(arguments.GetData(), arguments.GetNumberOfBytesUsed());
        parameters.Write(copy, arguments.GetNumberOfBitsUsed());
        const uint64_t stamp = 1500;
        BitStream packet;
        // A failed ASSERT leaves only this helper; the test that called it goes on and then fails
        // on its missing events.
        ASSERT_TRUE(WriteRPCPacket(name, parameters, &stamp, packet));
        m_Network->ProcessPacketForTests(PacketFrom(kPlayer, packet));
    }

    NetworkManager* m_Network = nullptr;
    GameObject* m_Target = nullptr;
    NetworkView* m_View = nullptr;
};

TEST_F(NetworkScriptTest, EveryMethodMarkedRPCIsRegisteredByName)
{
    // Registration goes by name, not by class. NotMarked is registered although the method of that
    // name in RPCReceiver lacks the attribute, as the failure test below shows.
    for (const char* name : {"Greet", "Throws", "Takes", "Later", "Values", "NotMarked"})
        EXPECT_TRUE(m_Network->GetPeer()->IsRPCRegistered(name)) << name;
    EXPECT_FALSE(m_Network->GetPeer()->IsRPCRegistered("OnNetworkInstantiate"));
    EXPECT_FALSE(m_Network->GetPeer()->IsRPCRegistered("OnSerializeNetworkView"));
}

TEST_F(NetworkScriptTest, AStringIntAndMessageInfoArriveWithTheCallersIDAndOnlyTheFirstScriptRuns)
{
    // The arguments are written in the order of the method's parameters. The message info is not
    // among them: the receiving side builds it from the sender, player 1, and the packet's stamp,
    // 1500 ms, which the script sees as 1.5.
    BitStream arguments;
    StringCompressor::EncodeString("hello there", arguments);
    arguments.Write(int32_t(42));
    Call("Greet", arguments);
    EXPECT_EQ((Events{"greet:Target:hello there:42:1:1.5"}), Drain());
}

TEST_F(NetworkScriptTest, EveryArgumentKindArrives)
{
    BitStream arguments;
    arguments.Write(true);
    // The first three floats show up in the event as "1,2,3"; of the next four only the last is
    // shown, as 1.
    for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        arguments.Write(value);
    NetworkViewID::Allocated(120).Write(arguments);
    arguments.Write(int32_t(3));
    // The byte array is sent as its length, 2, followed by the bytes 5 and 9. The event shows the
    // length and the last byte, "2,9".
    arguments.Write(int32_t(2));
    arguments.Write(uint8_t(5));
    arguments.Write(uint8_t(9));
    arguments.Write(0.25f);
    Call("Values", arguments);
    EXPECT_EQ((Events{"values:True:1,2,3:1:AllocatedID: 120:3:2,9:0.25"}), Drain());
}

TEST_F(NetworkScriptTest, FailedInvocationsAndWhereTheSearchStops)
{
    // Makes the name known without any script having the method. The call then gets as far as the
    // search through the target's scripts and fails there.
    NetworkView::RegisterScriptRPC("Absent");
    BitStream five;
    five.Write(int32_t(5));
    struct Case
    {
        const char* name;
        Events events;
        std::string error;
    };
    const Case cases[] = {
        // The first script throws: the second one runs after it.
        {"Throws", {"first throws:5", "second throws:5"}, "thrown on purpose"},
        // A method without the attribute stops the search.
        {"NotMarked",
         {},
         "RPC call failed because the function 'NotMarked' in 'RPCReceiver' does not have the RPC attribute. You need "
         "to add the RPC attribute in front of the function declaration"},
        {"Takes",
         {},
         "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'Takes' "
         "of 'RPCReceiver'."},
        {"Absent",
         {},
         "RPC call failed because the function 'Absent' does not exist in any script attached to'Target'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the count of one entry below covers this call alone. It
        // holds for Throws too, where two scripts ran.
        ScriptLogCapture log;
        Call(c.name, five);
        EXPECT_EQ(c.events, Drain());
        EXPECT_EQ(1u, log.Entries().size());
        EXPECT_TRUE(log.Contains(c.error));
    }
}

TEST_F(NetworkScriptTest, AnEnumeratorRunsAsACoroutineAndBufferedCallsAreKept)
{
    Call("Later", BitStream(), 6);
    // The coroutine runs up to its first yield inside the call itself, so "later:0" is there
    // before any frame has passed.
    EXPECT_EQ((Events{"later:0"}), Drain());
    const Events frame = Frames(1);
    // Compares only the end of each event, as a frame may put text in front of it. "later:1" is 7
    // characters long, and the size check keeps the unsigned size() - 7 from wrapping on shorter
    // events.
    EXPECT_EQ(1, std::count_if(frame.begin(), frame.end(),
                               [](const std::string& event)
                               { return event.size() >= 7 && event.compare(event.size() - 7, 7, "later:1") == 0; }))
        << ::testing::PrintToString(frame);
    ASSERT_EQ(1u, m_Network->GetRPCBuffer().size());
    EXPECT_EQ("Later", m_Network->GetRPCBuffer().front().name);
    EXPECT_EQ(1, m_Network->GetRPCBuffer().front().senderPlayerID);
}

TEST_F(NetworkScriptTest, ANetworkInstantiatedClonesScriptsHearOfIt)
{
    GameObject* prefab = NewGameObject("Spawn");
    AddView(*prefab, NetworkViewID());
    AddScript(*prefab, Script("RPCReceiver"));
    GUID guid;
    guid.data[0] = 11;
    // The packet names the prefab by its GUID, so the manager must know the pair before the packet
    // is processed.
    m_Network->GetAssetToPrefab()[guid] = prefab;
    BitStream parameters;
    parameters.Write(uint32_t(0));
    for (uint32_t word : guid.data)
        parameters.Write(word);
    parameters.Write(uint8_t(255));
    for (float value : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        parameters.Write(value);
    // The number of view IDs that follow: one, for the single view on the prefab. The clone's view
    // takes that ID, which is how the lookup below finds it.
    parameters.Write(uint32_t(1));
    NetworkViewID::Allocated(5).Write(parameters);
    const uint64_t stamp = 2000;
    BitStream packet;
    ASSERT_TRUE(WriteRPCPacket("__RPCNetworkInstantiate", parameters, &stamp, packet));
    m_Network->ProcessPacketForTests(PacketFrom(kPlayer, packet));
    EXPECT_EQ((Events{"instantiated:Spawn(Clone):1:2"}), Drain());
    NetworkView* clone = m_Network->ViewIDLookup(NetworkViewID::Allocated(5));
    ASSERT_NE(nullptr, clone);
    // The clone was made by the manager and not by NewGameObject, so it has to be added to the
    // clean-up list by hand.
    m_GameObjects.push_back(&clone->GetGameObject());
}

TEST_F(NetworkScriptTest, AScriptPacksAndAppliesItsOwnStateThroughItsStreamOnlyDuringTheCall)
{
    NetworkView::StateSerializers serializers;
    // Without this hook the views have no way to pack a script. TearDown takes it out again.
    serializers.script = &SerializeScriptState;
    NetworkView::SetStateSerializers(serializers);
    GameObject* source = NewGameObject("Source");
    NetworkView* sender = AddView(*source, NetworkViewID::Scene(5));
    MonoBehaviour* state = AddScript(*source, Script("ScriptState"));
    sender->SetObserved(state);
    GameObject* copy = NewGameObject("Copy");
    NetworkView* receiver = AddView(*copy, NetworkViewID::Scene(6));
    MonoBehaviour* applied = AddScript(*copy, Script("ScriptState"));
    receiver->SetObserved(applied);

    // Both behaviours run the same script, so the class of one serves to find the fields of the
    // other. Mono copies a field's value through the given pointer, so the variable's type must
    // have the field's exact size.
    MonoClass* klass = mono_object_get_class(state->GetInstance());
    auto set = [&](MonoBehaviour* behaviour, const char* field, void* value)
    { mono_field_set_value(behaviour->GetInstance(), mono_class_get_field_from_name(klass, field), value); };
    auto get = [&](MonoBehaviour* behaviour, const char* field, void* value)
    { mono_field_get_value(behaviour->GetInstance(), mono_class_get_field_from_name(klass, field), value); };
    int32_t counter = 7, owner = 4;
    float level = 2.0f;
    Vector3f spot(1, 2, 3);
    set(state, "counter", &counter);
    set(state, "level", &level);
    set(state, "spot", &spot);
    set(state, "owner", &owner);

    std::vector<uint8_t> base;
    BitStream stream;
    // With no base to compare against, the whole state is written. The state that was packed is
    // left in base for the comparisons further down.
    EXPECT_TRUE(sender->PackState(stream, nullptr, 0, &base, 128));
    // ReceiveState expects the stream to stand behind the view ID, so the 80 bits ahead of the ID
    // are skipped and the ID is read and dropped. It is not needed to find a view here, as the
    // receiver is called directly.
    stream.IgnoreBits(8 + 64 + 8);
    NetworkViewID viewID;
    ASSERT_TRUE(viewID.Read(stream));
    NetworkMessageInfo info;
    info.sender = 3;
    receiver->ReceiveState(stream, info, 128);
    int32_t counterBack = 0, ownerBack = 0;
    float levelBack = 0.0f;
    Vector3f spotBack;
    get(applied, "counter", &counterBack);
    get(applied, "level", &levelBack);
    get(applied, "spot", &spotBack);
    get(applied, "owner", &ownerBack);
    EXPECT_EQ(7, counterBack);
    EXPECT_EQ(2.0f, levelBack);
    EXPECT_EQ(Vector3f(1, 2, 3), spotBack);
    EXPECT_EQ(4, ownerBack);
    // Writing has no sender, so the script sees -1; reading sees the 3 set in info.
    EXPECT_EQ((Events{"write:-1", "read:3"}), Drain());

    // Against that base: a drift within the script's maximum delta is no
    // change; a new counter is.
    std::vector<uint8_t> next;
    // The base holds 2.0, so the drift is 0.3, which the script lets pass as unchanged. The level
    // stays at 2.3 afterwards, so the next call returns true only because the counter went from 7
    // to 8.
    level = 2.3f;
    set(state, "level", &level);
    EXPECT_FALSE(sender->PackState(stream, base.data(), base.size(), &next, 127));
    counter = 8;
    set(state, "counter", &counter);
    EXPECT_TRUE(sender->PackState(stream, base.data(), base.size(), &next, 127));
    Drain();

    // The stream kept past its call reaches nothing.
    MonoObject* outcome = CallFixture(ScriptMethod("Behaviours", "ScriptState", "UseKept", 0), "UseKept", {});
    EXPECT_EQ("NullReferenceException", ToStd(outcome));
}

} // namespace
} // namespace MirelTest
