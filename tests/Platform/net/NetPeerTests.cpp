/*
 * Runs NetPeer objects against each other over the loopback address and checks what their callers
 * receive, from connecting and refusals to messages, RPCs, clock correction and loss. An Endpoint
 * pairs a peer with the packets it has received, PumpUntil moves those packets along until a
 * condition on them holds, and Connect builds on both. The two sides learn of a step at different
 * moments, so tests wait for the event on the side they look at before they go on. Dropped packets
 * leave nothing to receive and are checked through the captured log.
 */
#include "Platform/net/NetFrames.h"
#include "Platform/net/NetPeer.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace Mirel;

namespace
{

// A peer and what it has received so far.
struct Endpoint
{
    // Only the clock test passes a clock. The endpoint does not own it, so it has to outlive the
    // peer.
    explicit Endpoint(MonotonicClock* clock = nullptr)
        : peer(clock)
    {
    }
    // Port 0 lets the system pick a free port, so tests can run side by side; Port() tells which
    // one it became. Start(0) makes a pure client that takes no incoming connections, and the two
    // extra places leave room for its own attempts.
    bool Start(unsigned incoming)
    {
        peer.SetMaximumIncomingConnections(incoming);
        return peer.Startup(incoming + 2, 0, "127.0.0.1");
    }
    uint16_t Port() const { return peer.GetInternalID().port; }
    SystemAddress Address() const { return peer.GetInternalID(); }
    // The first byte decides, so a timestamped message counts under kNetTimestamp and not under
    // the ID that follows its time.
    int Count(uint8_t id) const
    {
        int count = 0;
        for (const auto& packet : got)
            count += packet->data[0] == id;
        return count;
    }
    // The pointer stays valid while more packets arrive, because growing the vector moves the
    // owning pointers and not the packets. It is null when nothing matches, so callers wait for
    // the event or check the result first.
    const NetPacket* First(uint8_t id) const
    {
        for (const auto& packet : got)
            if (packet->data[0] == id)
                return packet.get();
        return nullptr;
    }

    NetPeer peer;
    // Packets are kept in their order of arrival and are not removed, so counts only grow during a
    // test.
    std::vector<std::unique_ptr<NetPacket>> got;
};

// Lets every endpoint do its network work until the condition holds; false
// after a generous bound. Endpoints left out are silent meanwhile.
bool PumpUntil(std::vector<Endpoint*> endpoints, const std::function<bool()>& done)
{
    // This is real time even when the peers run on a FakeClock, which would not bring the deadline
    // any closer.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Each endpoint is drained until Receive returns null, and the condition is looked at
        // again only after a full round. A count may thus jump from 0 to 2 between two looks; a
        // condition of == 1 then never holds and the pump ends at its deadline, which is how a
        // duplicated event fails a test.
        for (Endpoint* endpoint : endpoints)
            while (std::unique_ptr<NetPacket> packet = endpoint->peer.Receive(1))
                endpoint->got.push_back(std::move(packet));
    }
    return true;
}

// True means that the server's answer or a failure has arrived, not that the connection stands, so
// callers check which of the four it was. The counts include earlier answers, so a second use with
// the same client would return without waiting. The server may not have reported the new
// connection yet, and tests that depend on it pump for that separately.
bool Connect(Endpoint& client, Endpoint& server, const std::string& password = "")
{
    return client.peer.Connect("127.0.0.1", server.Port(), password) &&
           PumpUntil({&client, &server},
                     [&]
                     {
                         return client.Count(kNetConnectionRequestAccepted) + client.Count(kNetInvalidPassword) +
                                    client.Count(kNetNoFreeIncomingConnections) +
                                    client.Count(kNetConnectionAttemptFailed) >
                                0;
                     });
}

std::vector<uint8_t> PeerBytes(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

} // namespace

TEST(NetPeer, ConnectingGivesAcceptedAndNewIncomingConnectionWithAddressesAndIdentities)
{
    Endpoint server, client;
    ASSERT_TRUE(server.Start(4));
    ASSERT_TRUE(client.Start(0));
    EXPECT_NE(0, server.Port());
    EXPECT_NE(server.peer.GetMyGUID(), client.peer.GetMyGUID());

    ASSERT_TRUE(Connect(client, server));
    // The client can hear of its acceptance before the server reports the connection, so the
    // server's event needs its own wait.
    ASSERT_TRUE(PumpUntil({&client, &server}, [&] { return server.Count(kNetNewIncomingConnection) == 1; }));
    const NetPacket* accepted = client.First(kNetConnectionRequestAccepted);
    ASSERT_NE(nullptr, accepted);
    EXPECT_EQ(server.Address(), accepted->systemAddress);
    EXPECT_EQ(server.peer.GetMyGUID(), accepted->guid);
    const NetPacket* incoming = server.First(kNetNewIncomingConnection);
    EXPECT_EQ(client.Address(), incoming->systemAddress);
    EXPECT_EQ(client.peer.GetMyGUID(), incoming->guid);
    // The event is its ID alone; address and identity come from the packet's fields and not from
    // its data.
    EXPECT_EQ(1u, accepted->Length());
    EXPECT_TRUE(server.peer.IsConnected(client.Address()));
    EXPECT_EQ(client.peer.GetMyGUID(), server.peer.GetGUIDFromAddress(client.Address()));

    // A second connect to the same system is refused by the call itself.
    EXPECT_FALSE(client.peer.Connect("127.0.0.1", server.Port(), ""));
}

TEST(NetPeer, AClosedPortFailsTheAttempt)
{
    uint16_t closedPort = 0;
    {
        // The peer lives only for this block. Its port was free to bind and is released again at
        // the brace, which gives a port number where nobody answers.
        NetPeer gone;
        ASSERT_TRUE(gone.Startup(1, 0, "127.0.0.1"));
        closedPort = gone.GetInternalID().port;
    }
    Endpoint client;
    ASSERT_TRUE(client.Start(0));
    ASSERT_TRUE(client.peer.Connect("127.0.0.1", closedPort, "", 2, 100));
    ASSERT_TRUE(PumpUntil({&client}, [&] { return client.Count(kNetConnectionAttemptFailed) == 1; }));
    // The failure is the only packet and names the address that was tried, and the attempt no
    // longer counts as a connection.
    EXPECT_EQ(1u, client.got.size());
    EXPECT_EQ(closedPort, client.got[0]->systemAddress.port);
    EXPECT_EQ(0u, client.peer.GetConnectionCount());
}

TEST(NetPeer, PasswordsAreCheckedWithoutTravellingInClear)
{
    Endpoint server, wrong, right;
    ASSERT_TRUE(server.Start(4));
    server.peer.SetIncomingPassword("tower of blocks");
    EXPECT_TRUE(server.peer.HasIncomingPassword());
    ASSERT_TRUE(wrong.Start(0));
    ASSERT_TRUE(right.Start(0));

    // The wrong password is the right one without its last letter, so a comparison that stops at
    // the shorter length would let it in.
    ASSERT_TRUE(Connect(wrong, server, "tower of block"));
    EXPECT_EQ(1, wrong.Count(kNetInvalidPassword));
    EXPECT_EQ(0, wrong.Count(kNetConnectionRequestAccepted));
    ASSERT_TRUE(Connect(right, server, "tower of blocks"));
    EXPECT_EQ(1, right.Count(kNetConnectionRequestAccepted));
    // The refused client is pumped along with the others, so a late event on its side would still
    // be caught by the counts below.
    ASSERT_TRUE(PumpUntil({&server, &wrong, &right}, [&] { return server.Count(kNetNewIncomingConnection) == 1; }));
    // The refused one never reached the caller of the server, and leaves no event.
    EXPECT_EQ(1u, server.got.size());
    EXPECT_EQ(right.Address(), server.got[0]->systemAddress);
    EXPECT_EQ(1u, wrong.got.size());
}

TEST(NetPeer, AFullHostSaysSo)
{
    Endpoint server, first, second;
    // The server is started with three places in all but one for incoming connections, so it is
    // the incoming limit that turns the second client away.
    ASSERT_TRUE(server.Start(1));
    ASSERT_TRUE(first.Start(0));
    ASSERT_TRUE(second.Start(0));
    ASSERT_TRUE(Connect(first, server));
    EXPECT_EQ(1, first.Count(kNetConnectionRequestAccepted));
    // The only place has to be taken for certain before the second client asks for it.
    ASSERT_TRUE(PumpUntil({&server, &first}, [&] { return server.Count(kNetNewIncomingConnection) == 1; }));
    ASSERT_TRUE(Connect(second, server));
    EXPECT_EQ(1, second.Count(kNetNoFreeIncomingConnections));
    EXPECT_EQ(1u, server.peer.GetConnectionCount());
}

TEST(NetPeer, ClosingNotifiesTheOtherSideAndSilenceIsLostAfterTheTimeout)
{
    Endpoint server, closing, silenced;
    ASSERT_TRUE(server.Start(4));
    // The loss has to be noticed within the twenty seconds that PumpUntil allows.
    server.peer.SetTimeoutTime(1000);
    ASSERT_TRUE(closing.Start(0));
    ASSERT_TRUE(silenced.Start(0));
    ASSERT_TRUE(Connect(closing, server));
    ASSERT_TRUE(Connect(silenced, server));
    ASSERT_TRUE(
        PumpUntil({&server, &closing, &silenced}, [&] { return server.Count(kNetNewIncomingConnection) == 2; }));

    // The flag asks for the other side to be told. The closing peer is still pumped afterwards, so
    // that it can do its network work.
    closing.peer.CloseConnection(server.Address(), true);
    ASSERT_TRUE(
        PumpUntil({&server, &closing, &silenced}, [&] { return server.Count(kNetDisconnectionNotification) == 1; }));
    EXPECT_EQ(closing.Address(), server.First(kNetDisconnectionNotification)->systemAddress);

    // Gone without a word: the server finds out by its time-out.
    SystemAddress silencedAddress = silenced.Address();
    // A block duration of 0 sends no farewell, unlike the 100 in the next test. The address was
    // copied beforehand, while the peer was still running.
    silenced.peer.Shutdown(0);
    ASSERT_TRUE(PumpUntil({&server, &closing}, [&] { return server.Count(kNetConnectionLost) == 1; }));
    EXPECT_EQ(silencedAddress, server.First(kNetConnectionLost)->systemAddress);
    // Both ways of leaving free the place: one by the notification, the other by the time-out.
    EXPECT_EQ(0u, server.peer.GetConnectionCount());
    // The side that closed hears nothing back.
    EXPECT_EQ(0, closing.Count(kNetDisconnectionNotification) + closing.Count(kNetConnectionLost));
}

TEST(NetPeer, ShutdownWithABlockDurationNotifiesEveryone)
{
    Endpoint server, client;
    ASSERT_TRUE(server.Start(4));
    ASSERT_TRUE(client.Start(0));
    ASSERT_TRUE(Connect(client, server));
    ASSERT_TRUE(PumpUntil({&client, &server}, [&] { return server.Count(kNetNewIncomingConnection) == 1; }));
    // The server is not pumped after this call, so the notification has to leave while Shutdown is
    // still blocking.
    server.peer.Shutdown(100);
    EXPECT_FALSE(server.peer.IsActive());
    ASSERT_TRUE(PumpUntil({&client}, [&] { return client.Count(kNetDisconnectionNotification) == 1; }));
}

TEST(NetPeer, MessagesReachOneTargetOrEveryoneButIt)
{
    Endpoint server, a, b;
    ASSERT_TRUE(server.Start(4));
    ASSERT_TRUE(a.Start(0));
    ASSERT_TRUE(b.Start(0));
    ASSERT_TRUE(Connect(a, server));
    ASSERT_TRUE(Connect(b, server));
    ASSERT_TRUE(PumpUntil({&server, &a, &b}, [&] { return server.Count(kNetNewIncomingConnection) == 2; }));

    BitStream message;
    message.Write(uint8_t(200));
    message.Write(uint32_t(0xDEADBEEF));
    // With the last argument true the message goes to everyone except the given address, so b gets
    // it and a does not. With false, as in the reply below, the address is the one target.
    ASSERT_TRUE(server.peer.Send(message, kHighPriority, kReliableOrdered, 0, a.Address(), true));
    ASSERT_TRUE(PumpUntil({&server, &a, &b}, [&] { return b.Count(200) == 1; }));
    EXPECT_EQ(std::vector<uint8_t>({200, 0xDE, 0xAD, 0xBE, 0xEF}), b.First(200)->data);

    BitStream reply;
    reply.Write(uint8_t(201));
    ASSERT_TRUE(a.peer.Send(reply, kHighPriority, kUnreliableSequenced, 0, server.Address(), false));
    ASSERT_TRUE(PumpUntil({&server, &a, &b}, [&] { return server.Count(201) == 1; }));
    EXPECT_EQ(a.Address(), server.First(201)->systemAddress);
    // This is checked only after a's own reply has reached the server. By then a has been pumped
    // for several rounds, so a copy sent to it by mistake would have had time to show up.
    EXPECT_EQ(0, a.Count(200));

    // Not connected, failed writes and oversized messages are not sent.
    LogCapture log;
    // Both clients are connected to the server but not to each other, so a has no connection on
    // which to reach b.
    EXPECT_FALSE(a.peer.Send(message, kHighPriority, kReliableOrdered, 0, b.Address(), false));
    BitStream failed;
    failed.Write(uint8_t(200));
    // This sets the mark that a write beyond the stream's limit leaves behind. Such a stream lacks
    // part of its content, so Send refuses it as a whole.
    failed.MarkWriteFailed();
    EXPECT_FALSE(server.peer.Send(failed, kHighPriority, kReliableOrdered, 0, a.Address(), false));
    std::vector<uint8_t> big(kNetMaxPacketBytes + 1, 200);
    EXPECT_FALSE(server.peer.Send(big.data(), big.size(), kHighPriority, kReliableOrdered, 0, a.Address(), false));
    EXPECT_EQ(1, log.Count("Network: a message whose writing failed was not sent"));
    EXPECT_EQ(1, log.CountStartingWith("Network: a message of 65537 bytes is over the limit"));
}

TEST(NetPeer, TimestampsAndRPCTimesAreRebasedToTheReceiversClock)
{
    // The clocks count seconds while peers report milliseconds, so these read as 1000000 and 5000.
    // They are declared before the endpoints and so are destroyed after the peers that were given
    // their addresses.
    FakeClock serverClock(1000.0);
    FakeClock clientClock(5.0);
    Endpoint server(&serverClock), client(&clientClock);
    ASSERT_TRUE(server.Start(4));
    ASSERT_TRUE(client.Start(0));
    ASSERT_TRUE(Connect(client, server));
    int64_t serverOffset = 0, clientOffset = 0;
    // Being connected does not yet mean the offsets are known; GetClockOffset returns false until
    // they are.
    ASSERT_TRUE(PumpUntil({&client, &server},
                          [&]
                          {
                              return server.peer.GetClockOffset(client.Address(), serverOffset) &&
                                     client.peer.GetClockOffset(server.Address(), clientOffset);
                          }));
    // The offset is the other side's time minus one's own. The server therefore holds -995000 for
    // the client and subtracts it from times it receives: 5000 + 995000 = 1000000.
    EXPECT_EQ(5000 - 1000000, serverOffset);
    EXPECT_EQ(1000000 - 5000, clientOffset);

    std::vector<RPCParameters> calls;
    std::vector<uint32_t> values;
    // The handler fills local variables by reference, so it must not be run once this test has
    // ended.
    server.peer.RegisterRPC("PlaceBlock",
                            [&](const RPCParameters& parameters)
                            {
                                calls.push_back(parameters);
                                // The bit count is rounded up to whole bytes: 33 bits need (33 +
                                // 7) / 8 = 5.
                                BitStream input(parameters.input, (parameters.numberOfBitsOfData + 7) / 8);
                                uint32_t value = 0;
                                input.Read(value);
                                values.push_back(value);
                            });
    BitStream parameters;
    parameters.Write(uint32_t(54));
    parameters.Write1();
    uint64_t sent = client.peer.GetTime();
    EXPECT_EQ(5000u, sent);
    ASSERT_TRUE(
        client.peer.RPC("PlaceBlock", parameters, kHighPriority, kReliableOrdered, 0, server.Address(), false, &sent));
    BitStream stamped;
    stamped.Write(uint8_t(kNetTimestamp));
    // A time other than the client's current 5000 shows that the value in the message is what gets
    // corrected: 5250 + 995000 = 1000250.
    stamped.Write(uint64_t(5250));
    stamped.Write(uint8_t(127));
    ASSERT_TRUE(client.peer.Send(stamped, kHighPriority, kReliableOrdered, 0, server.Address(), false));
    // Both messages are reliable and ordered on channel 0, so once the second is here the RPC sent
    // before it has arrived too.
    ASSERT_TRUE(PumpUntil({&client, &server}, [&] { return server.Count(kNetTimestamp) == 1; }));

    const NetPacket* rpc = server.First(kNetRemoteProcedureCall);
    ASSERT_NE(nullptr, rpc);
    // An RPC arrives as an ordinary packet and its handler runs only when the caller passes the
    // packet on here. An empty text means success; otherwise it holds the reason for refusal.
    EXPECT_EQ("", server.peer.DispatchRPC(rpc->data.data(), rpc->Length(), rpc->systemAddress));
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(1000000u, calls[0].remoteTimestamp);
    EXPECT_EQ(33u, calls[0].numberOfBitsOfData);
    EXPECT_EQ(client.Address(), calls[0].sender);
    EXPECT_STREQ("PlaceBlock", calls[0].functionName);
    EXPECT_EQ(54u, values[0]);

    BitStream time(server.First(kNetTimestamp)->data.data(), server.First(kNetTimestamp)->Length());
    // The ID byte stays in front of the corrected time and has to be skipped first.
    time.IgnoreBits(8);
    uint64_t rebased = 0;
    ASSERT_TRUE(time.Read(rebased));
    EXPECT_EQ(1000250u, rebased);

    // An explicit ping answers with a pong carrying the time it left.
    ASSERT_TRUE(client.peer.Ping(server.Address()));
    // Exactly one pong is expected, so measuring the offsets earlier must not have produced one
    // for the caller.
    ASSERT_TRUE(PumpUntil({&client, &server}, [&] { return client.Count(kNetPong) == 1; }));
    // One byte of ID and eight bytes of time.
    EXPECT_EQ(9u, client.First(kNetPong)->Length());
}

TEST(NetPeer, MalformedOrUnknownRPCsAreRefusedWithTheirReason)
{
    // The peer is never started: DispatchRPC works on the bytes it is handed and needs no
    // connection.
    NetPeer peer;
    bool called = false;
    peer.RegisterRPC("Known", [&](const RPCParameters&) { called = true; });
    BitStream parameters;
    parameters.Write(uint16_t(7));
    BitStream packet;
    ASSERT_TRUE(WriteRPCPacket("Unknown", parameters, nullptr, packet));
    std::vector<uint8_t> bytes = PeerBytes(packet);
    EXPECT_EQ("RPC function 'Unknown' is not registered",
              peer.DispatchRPC(bytes.data(), bytes.size(), UNASSIGNED_SYSTEM_ADDRESS));
    // The whole packet is 1 + 1 + 7 + 4 + 1 + 8 + 2 = 24 bytes. Without its last byte the two
    // bytes that 16 bits need are no longer there, and the complaint is about the length before it
    // is about the name.
    bytes.pop_back();
    EXPECT_EQ("RPC packet of 23 bytes does not match its 16 parameter bits",
              peer.DispatchRPC(bytes.data(), bytes.size(), UNASSIGNED_SYSTEM_ADDRESS));
    EXPECT_FALSE(called);
}

TEST(NetPeer, AMalformedPacketIsDroppedWithAnErrorAndLaterOnesStillArrive)
{
    Endpoint server, client;
    ASSERT_TRUE(server.Start(4));
    ASSERT_TRUE(client.Start(0));
    ASSERT_TRUE(Connect(client, server));
    // Capturing begins after the connection is made, so lines logged while connecting are not
    // counted.
    LogCapture log;
    const uint8_t shortStamp[] = {kNetTimestamp, 0, 0, 0, 0};
    const uint8_t good[] = {130, 1};
    // Send accepts the malformed bytes because the content is checked by the receiver, so this
    // does exercise the server's check.
    ASSERT_TRUE(
        client.peer.Send(shortStamp, sizeof(shortStamp), kHighPriority, kReliableOrdered, 0, server.Address(), false));
    ASSERT_TRUE(client.peer.Send(good, sizeof(good), kHighPriority, kReliableOrdered, 0, server.Address(), false));
    // The good message follows on the same ordered channel, so its arrival means that the short
    // one has already been dealt with.
    ASSERT_TRUE(PumpUntil({&client, &server}, [&] { return server.Count(130) == 1; }));
    EXPECT_EQ(0, server.Count(kNetTimestamp));
    EXPECT_EQ(1, log.CountContaining("timestamped packet of 5 bytes has no message after its time"));
}

TEST(NetPeer, APeersDataPosingAsTheKitsEventsIsDroppedWithALineNamingIt)
{
    Endpoint server, client;
    ASSERT_TRUE(server.Start(4));
    ASSERT_TRUE(client.Start(0));
    ASSERT_TRUE(Connect(client, server));
    // The connection event has to be in before the forged messages go out, because the total below
    // counts it.
    ASSERT_TRUE(PumpUntil({&client, &server}, [&] { return server.Count(kNetNewIncomingConnection) == 1; }));
    LogCapture log;
    // The samples cover bare event IDs, one with trailing bytes, one hidden behind a valid
    // timestamp, and 71 from the upper event range. Each one has to be caught by its ID, whatever
    // its length.
    const std::vector<std::vector<uint8_t>> forged = {
        {kNetDisconnectionNotification}, {kNetConnectionLost, 1, 2},
        {kNetConnectionAttemptFailed},   {kNetTimestamp, 0, 0, 0, 0, 0, 0, 0, 1, kNetDisconnectionNotification},
        {71, 0, 0, 0, 0, 0, 0, 0, 9},
    };
    for (const std::vector<uint8_t>& bytes : forged)
        ASSERT_TRUE(
            client.peer.Send(bytes.data(), bytes.size(), kHighPriority, kReliableOrdered, 0, server.Address(), false));
    const uint8_t good[] = {130, 1};
    ASSERT_TRUE(client.peer.Send(good, sizeof(good), kHighPriority, kReliableOrdered, 0, server.Address(), false));
    ASSERT_TRUE(PumpUntil({&client, &server}, [&] { return server.Count(130) == 1; }));

    EXPECT_EQ(2u, server.got.size()) << "the new connection and 130 alone";
    EXPECT_EQ(1, server.Count(kNetNewIncomingConnection));
    // Dropping a packet does not cost the sender its connection.
    EXPECT_TRUE(server.peer.IsConnected(client.Address()));
    const std::string from = "Network: dropped a packet from " + client.Address().ToString() + ": ";
    EXPECT_EQ(1, log.Count(from + "message ID 19 is one of the kit's own events"));
    EXPECT_EQ(1, log.Count(from + "message ID 20 is one of the kit's own events"));
    EXPECT_EQ(1, log.Count(from + "message ID 15 is one of the kit's own events"));
    EXPECT_EQ(1, log.Count(from + "timestamped message ID 19 is one of the kit's own events"));
    EXPECT_EQ(1, log.Count(from + "message ID 71 is one of the kit's own events"));
    // One line for each forged message and none for the good one.
    EXPECT_EQ(5u, log.All().size());
}

TEST(NetPeer, RelayedRPCsCarryTheRelayIDAndTheClientsAddress)
{
    Endpoint relay, server;
    ASSERT_TRUE(relay.Start(4));
    ASSERT_TRUE(server.Start(0));
    ASSERT_TRUE(Connect(server, relay));
    BitStream parameters;
    parameters.Write(uint8_t(9));
    // Nothing listens at this address. It is merely carried in the message so that the relay can
    // tell for whom the call is meant.
    SystemAddress client(0x0A000002, 0x1234);
    ASSERT_TRUE(server.peer.RPCThroughRelay("Go", parameters, kHighPriority, kReliableOrdered, 0, relay.Address(), 134,
                                            client, nullptr));
    ASSERT_TRUE(PumpUntil({&relay, &server}, [&] { return relay.Count(134) == 1; }));
    const std::vector<uint8_t>& data = relay.First(134)->data;
    // The four address bytes are sent inverted, so 0A 00 00 02 becomes F5 FF FF FD, while the port
    // stays as it is. Without a timestamp the flag is 0 and the eight time bytes are still there
    // as zeros, which keeps the header's length independent of the flag.
    const std::vector<uint8_t> expected = {134, 0xF5, 0xFF, 0xFF, 0xFD, 0x12, 0x34,    // relay ID, ~address, port
                                           11,  2,    'G',  'o',  0,    0,    0,    8, // RPC, name, 8 bits
                                           0,   0,    0,    0,    0,    0,    0,    0, 0, 9}; // no timestamp, payload
    EXPECT_EQ(expected, data);
    // One byte of ID, four of address and two of port make the seven bytes to skip before the RPC
    // frame. That the refusal names 'Go' shows that the frame behind them was parsed.
    EXPECT_EQ("RPC function 'Go' is not registered", relay.peer.DispatchRPC(data.data() + 7, data.size() - 7, client));
}

TEST(NetPeer, AFloodBeyondTheWaitingLimitArrivesWholeAndTheHostStaysResponsive)
{
    Endpoint server, flooding, late;
    ASSERT_TRUE(server.Start(4));
    ASSERT_TRUE(flooding.Start(0));
    ASSERT_TRUE(late.Start(0));
    ASSERT_TRUE(Connect(flooding, server));
    // Three megabytes, three times what the transport keeps waiting for one
    // peer: the excess waits on the sender until the server takes packets.
    std::vector<uint8_t> message(1000, 150);
    const int count = 3000;
    for (int i = 0; i < count; ++i)
    {
        // The second byte numbers the messages and wraps after 255, so the order is checked modulo
        // 256 and the total count covers a gap of exactly 256.
        message[1] = uint8_t(i);
        // All messages are handed over before anything is pumped, so Send has to accept every one
        // of them and not fail when the limit is reached.
        ASSERT_TRUE(flooding.peer.Send(message.data(), message.size(), kHighPriority, kReliableOrdered, 0,
                                       server.Address(), false));
    }
    // The Connect helper would pump only the newcomer and the server. Starting the attempt
    // directly lets the flood and the handshake compete in the same pump below.
    ASSERT_TRUE(late.peer.Connect("127.0.0.1", server.Port(), ""));
    ASSERT_TRUE(PumpUntil({&server, &flooding, &late}, [&]
                          { return server.Count(150) == count && late.Count(kNetConnectionRequestAccepted) == 1; }));
    int expected = 0;
    for (const auto& packet : server.got)
    {
        if (packet->data[0] == 150)
        {
            // Other packets, such as connection events, may lie between the messages and do not
            // advance the expected number.
            ASSERT_EQ(uint8_t(expected++), packet->data[1]);
        }
    }
}
