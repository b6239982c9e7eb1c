/*
 * Lets a test run a network manager as server or client against raw peers that speak to it packet
 * by packet. PumpUntil drives both sides: the manager handles its traffic in its frame, and the
 * raw peers move what arrived into their own lists. Those lists keep growing during a test, so
 * looking up a packet or call reads the history and takes nothing out. The helpers at the end
 * build packets without sending them, for tests that hand one to the manager under a sender
 * address of their choice.
 */
#pragma once

// A network manager in a fresh engine beside raw kit peers on loopback, and
// the packets the tests make and read.

#include "Platform/net/NetFrames.h"
#include "Platform/net/NetPeer.h"
#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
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

    // Startup gets two more than the incoming limit, so a client started with 0 still asks for 2.
    // The caller names no port and reads the one in use from Port().
    bool Start(unsigned incoming)
    {
        peer.SetMaximumIncomingConnections(incoming);
        return peer.Startup(incoming + 2, 0, "127.0.0.1");
    }
    uint16_t Port() const { return peer.GetInternalID().port; }
    SystemAddress Address() const { return peer.GetInternalID(); }
    // Returns the earliest packet with this id, or null. The packet stays owned by got; the
    // pointer survives later additions because the vector holds pointers, not the packets
    // themselves.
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
    // Reliable, ordered and on the one channel 0, so messages from a peer arrive in the order of
    // these calls. Tests use a later message as proof that the earlier ones were handled.
    bool Send(const std::vector<uint8_t>& bytes, const SystemAddress& to)
    {
        return peer.Send(bytes.data(), bytes.size(), kHighPriority, kReliableOrdered, 0, to, false);
    }
};

// A missing packet becomes an empty vector, so a comparison fails with a message instead of
// reading through null.
inline std::vector<uint8_t> Bytes(const NetPacket* packet)
{
    return packet ? packet->data : std::vector<uint8_t>();
}

// Writes the highest byte first: 50 becomes 0, 0, 0, 50.
inline void PutInt(std::vector<uint8_t>& bytes, uint32_t value)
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
        // The raw clients go while the manager still exists. A raw server lives on until the
        // fixture itself is destroyed.
        clients.clear();
        DestroyAllObjectsForTest();
        FreshEngineTest::TearDown();
    }

    // Runs the manager's frame and the raw peers until the condition holds;
    // false after a generous bound.
    bool PumpUntil(const std::function<bool()>& done)
    {
        // The bound is in real time and not in frames, because the packets cross real sockets and
        // the number of frames they take varies.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is tested before the first frame, so one that already holds runs nothing.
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
        // The client is owned by the clients list and the returned pointer stays valid as more
        // join. Null means that a step ran out of time.
        clients.emplace_back(new RawPeer());
        RawPeer* client = clients.back().get();
        EXPECT_TRUE(client->Start(0));
        EXPECT_TRUE(client->peer.Connect("127.0.0.1", manager->GetInternalPort(), ""));
        if (!PumpUntil([&] { return client->First(kNetConnectionRequestAccepted) != nullptr; }))
            return nullptr;
        // An address, which hides the member of the same name inside this function.
        const SystemAddress server = client->First(kNetConnectionRequestAccepted)->systemAddress;
        EXPECT_TRUE(client->Send({131, 0, 0, 0, 1}, server));
        // Returning only after the server's answer means that a test starts with a player the
        // server has already dealt with.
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
        // The manager's address is taken from its own first packet, since nothing else here tells
        // the raw server who connected.
        const SystemAddress client = server->First(kNetClientInitialization)->systemAddress;
        std::vector<uint8_t> init = {129};
        // Six numbers of four bytes: the third is the player, the fourth the batch size, and the
        // last two are the first batch and the number of batches.
        for (uint32_t value : {1u, 0u, 7u, 50u, 1u, 4u})
            PutInt(init, value);
        // The wait is skipped if sending fails; otherwise the manager counts as joined once it has
        // handled the packet and calls itself a client.
        return server->Send(init, client) && PumpUntil([&] { return manager->IsClient(); });
    }

    RecordingNetworkMessages dependencies;
    // Destroyed with the other objects in TearDown, so the fixture does not delete it.
    NetworkManager* manager = nullptr;
    std::vector<std::unique_ptr<RawPeer>> clients;
    std::unique_ptr<RawPeer> server;
};

// The sender is whatever the test claims, which lets it speak as a player, as the server or as a
// stranger.
inline std::unique_ptr<NetPacket> PacketFrom(const SystemAddress& sender, std::vector<uint8_t> bytes)
{
    std::unique_ptr<NetPacket> packet(new NetPacket());
    packet->systemAddress = sender;
    packet->data = std::move(bytes);
    return packet;
}

// An RPC packet as a peer at the address would send it.
inline std::unique_ptr<NetPacket> RPCFrom(const SystemAddress& sender, const std::string& name,
                                          const BitStream& parameters, uint64_t timestamp = 0)
{
    // A timestamp of 0 stands for none, so this helper cannot make a packet stamped with 0.
    BitStream out;
    EXPECT_TRUE(WriteRPCPacket(name, parameters, timestamp ? &timestamp : nullptr, out));
    return PacketFrom(sender, std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed()));
}

// Parses the whole history again on each call and returns the calls in order of arrival. Packets
// that are not calls, or that do not parse, are left out.
inline std::vector<RPCPacket> RPCsOf(const RawPeer& peer)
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

} // namespace
