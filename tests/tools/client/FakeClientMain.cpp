// A client of an engine network session made of the networking kit alone,
// for the player's tests: it joins the server at 127.0.0.1:PORT (131),
// calls the scripts' "Greet" on the scene view 1 for every other player and
// for those who join later (mode 5) with a text and a number, then asks for
// a view-ID batch. It leaves once it has the view's state from the server
// and the batch: the server answers calls in order, so by then it has taken
// the "Greet" (leaving drops whatever was not yet sent). It prints what it
// saw:
//   "kit client player N" once welcomed (129),
//   "kit client state M view V" for the first state message of the view,
// and ends with status 0, or 1 after two minutes without both.
//
// With --own STOP_FILE it is instead a client that owns an object: once
// welcomed it network-instantiates the data folder's prefab 65.1.2.3 with
// four view IDs of its first batch (depth first: the root's body view and
// script view, the child Marker's transform view, the child Dial's
// animation view), sends each view's initial state (128, reliable
// delta-compressed) and then one update (127) of the script's counter. It
// stays until STOP_FILE exists and prints
//   "kit owner player N" once welcomed,
//   "kit owner got N states of its own views" when it leaves
// (a server never sends an owner its own views' states).
// Usage: fake-network-client PORT [--own STOP_FILE]

#include "Platform/net/NetFrames.h"
#include "Platform/net/NetPeer.h"
#include "Platform/net/StringCompressor.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/StatePacker.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// Once its connection is accepted, a client tells the server it is ready
// for the session's messages (131).
void SayReady(NetPeer& peer, const SystemAddress& server)
{
    const uint8_t hello[] = {131, 0, 0, 0, 1};
    peer.Send(hello, sizeof(hello), kHighPriority, kReliableOrdered, 0, server, false);
}

// What the owner's views send, in the order of the serializers.
struct OwnedState
{
    int32_t counter = 41;

    void SerializeBody(StatePacker& packer) const
    {
        Vector3f position(0, 0, 0), velocity(0, 0, 3), angular(0, 0.5f, 0);
        Quaternionf rotation(0, 0, 0, 1);
        packer.Serialize(position, 1e-5f);
        packer.Serialize(rotation, 1e-4f);
        packer.Serialize(velocity, 1e-5f);
        packer.Serialize(angular, 1e-5f);
    }
    void SerializeScript(StatePacker& packer) { packer.Serialize(counter); }
    static void SerializeMarker(StatePacker& packer)
    {
        Vector3f position(1, 2, 3), scale(1, 1, 1);
        Quaternionf rotation(0, 0, 0, 1);
        packer.Serialize(position, 1e-5f);
        packer.Serialize(rotation, 1e-4f);
        packer.Serialize(scale, 1e-5f);
    }
    // Three states: only the last enabled, at full weight.
    static void SerializeDial(StatePacker& packer)
    {
        for (int state = 0; state < 3; ++state)
        {
            bool enabled = state == 2;
            float weight = state == 2 ? 1.0f : 0.0f, time = 0.25f;
            packer.Serialize(enabled);
            packer.Serialize(weight, 0.01f);
            packer.Serialize(time, 0.01f);
        }
    }
};

// A state message of the view: 27, the time, the message ID, the view ID,
// then the values against the view's base, which becomes the new state.
bool SendState(NetPeer& peer, const SystemAddress& server, uint8_t messageID, const NetworkViewID& view,
               std::vector<uint8_t>& base, OwnedState& state, int kind)
{
    BitStream stream;
    stream.Write(uint8_t(27));
    stream.Write(uint64_t(peer.GetTime()));
    stream.Write(messageID);
    view.Write(stream);
    std::vector<uint8_t> next;
    {
        StatePacker packer(stream, &next, base.data(), base.size(), false);
        switch (kind)
        {
        case 0:
            state.SerializeBody(packer);
            break;
        case 1:
            state.SerializeScript(packer);
            break;
        case 2:
            OwnedState::SerializeMarker(packer);
            break;
        default:
            OwnedState::SerializeDial(packer);
            break;
        }
    }
    base.swap(next);
    return peer.Send(stream, kHighPriority, kReliableOrdered, 0, server, false);
}

int Own(NetPeer& peer, const char* stopFile)
{
    SystemAddress server;
    std::vector<NetworkViewID> views;
    std::vector<std::vector<uint8_t>> bases(4);
    OwnedState state;
    int ownStates = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (::access(stopFile, F_OK) == 0)
        {
            peer.Shutdown(300);
            std::printf("kit owner got %d states of its own views\n", ownStates);
            return views.empty() ? 1 : 0;
        }
        std::unique_ptr<NetPacket> packet = peer.Receive(10);
        if (!packet || packet->data.empty())
            continue;
        const std::vector<uint8_t>& data = packet->data;
        if (data[0] == kNetConnectionRequestAccepted)
        {
            server = packet->systemAddress;
            SayReady(peer, server);
        }
        else if (data[0] == 129 && views.empty())
        {
            BitStream welcome(data.data(), data.size());
            int32_t version = 0, serverPlayer = 0, player = 0;
            uint32_t batchSize = 0, batchCount = 0, firstBatch = 0;
            welcome.IgnoreBits(8);
            if (!welcome.Read(version) || !welcome.Read(serverPlayer) || !welcome.Read(player) ||
                !welcome.Read(batchSize) || !welcome.Read(batchCount) || batchCount == 0 || batchSize < 4 ||
                !welcome.Read(firstBatch))
            {
                std::fprintf(stderr, "kit owner: a welcome without a batch of view IDs\n");
                return 1;
            }
            std::printf("kit owner player %d\n", int(player));
            std::fflush(stdout);
            for (uint32_t i = 0; i < 4; ++i)
                views.push_back(NetworkViewID::Allocated(firstBatch * batchSize + i));

            BitStream instantiate;
            instantiate.Write(uint32_t(0));
            for (uint32_t word : {65u, 1u, 2u, 3u})
                instantiate.Write(word);
            instantiate.Write(uint8_t(255));
            for (float value : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})
                instantiate.Write(value);
            instantiate.Write(uint32_t(views.size()));
            for (const NetworkViewID& view : views)
                view.Write(instantiate);
            const uint64_t now = peer.GetTime();
            bool sent = peer.RPC("__RPCNetworkInstantiate", instantiate, kHighPriority, kReliableOrdered, 0, server,
                                 false, &now);
            for (int kind = 0; kind < 4; ++kind)
                sent = SendState(peer, server, 128, views[size_t(kind)], bases[size_t(kind)], state, kind) && sent;
            // The update carries the counter alone: every other value is
            // unchanged against the initial state.
            state.counter = 42;
            sent = SendState(peer, server, 127, views[1], bases[1], state, 1) && sent;
            if (!sent)
            {
                std::fprintf(stderr, "kit owner: the instantiation or a state could not be sent\n");
                return 1;
            }
        }
        else if (data[0] == 27 && data.size() > 10 && (data[9] == 127 || data[9] == 128))
        {
            BitStream stream(data.data() + 10, data.size() - 10);
            NetworkViewID received;
            if (!received.Read(stream))
                continue;
            for (const NetworkViewID& view : views)
                if (received == view)
                    ++ownStates;
        }
    }
    std::fprintf(stderr, "kit owner: %s never appeared\n", stopFile);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const int port = argc > 1 ? std::atoi(argv[1]) : 0;
    const bool own = argc == 4 && std::strcmp(argv[2], "--own") == 0;
    if (port <= 0 || port > 65535 || (argc != 2 && !own))
    {
        std::fprintf(stderr, "usage: fake-network-client PORT [--own STOP_FILE]\n");
        return 2;
    }
    NetPeer peer;
    if (!peer.Startup(1, 0, "127.0.0.1") || !peer.Connect("127.0.0.1", uint16_t(port), ""))
    {
        std::fprintf(stderr, "kit client: cannot connect to 127.0.0.1:%d\n", port);
        return 1;
    }
    if (own)
        return Own(peer, argv[3]);
    const NetworkViewID view = NetworkViewID::Scene(1);
    SystemAddress server;
    bool stateSeen = false, batchSeen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline)
    {
        std::unique_ptr<NetPacket> packet = peer.Receive(10);
        if (!packet || packet->data.empty())
            continue;
        const std::vector<uint8_t>& data = packet->data;
        if (data[0] == kNetConnectionRequestAccepted)
        {
            server = packet->systemAddress;
            SayReady(peer, server);
        }
        else if (data[0] == 129 && data.size() >= 13)
        {
            const int player =
                int(uint32_t(data[9]) << 24 | uint32_t(data[10]) << 16 | uint32_t(data[11]) << 8 | uint32_t(data[12]));
            std::printf("kit client player %d\n", player);
            std::fflush(stdout);
            BitStream call;
            view.Write(call);
            const uint8_t mode = 5;
            call.WriteBits(&mode, 3, true);
            StringCompressor::EncodeString("from the kit client", call);
            call.Write(int32_t(7));
            const uint64_t now = peer.GetTime();
            if (!peer.RPC("Greet", call, kHighPriority, kReliableOrdered, 0, server, false, &now) ||
                !peer.RPC("__RPCRequestViewIDBatch", BitStream(), kHighPriority, kReliableOrdered, 0, server, false,
                          nullptr))
            {
                std::fprintf(stderr, "kit client: the call could not be sent\n");
                return 1;
            }
        }
        else if (data[0] == 27 && data.size() > 10 && (data[9] == 127 || data[9] == 128))
        {
            BitStream stream(data.data() + 10, data.size() - 10);
            NetworkViewID received;
            if (stateSeen || !received.Read(stream) || received != view)
                continue;
            stateSeen = true;
            std::printf("kit client state %d view %s\n", int(data[9]), received.ToString().c_str());
            std::fflush(stdout);
        }
        else
        {
            RPCPacket call;
            std::string error;
            if (ParseRPCPacket(data.data(), data.size(), call, error) && call.name == "__RPCReceiveViewIDBatch")
                batchSeen = true;
        }
        if (stateSeen && batchSeen)
        {
            peer.Shutdown(300);
            return 0;
        }
    }
    std::fprintf(stderr, "kit client: %s\n", stateSeen ? "no view-ID batch arrived" : "no state of the view arrived");
    return 1;
}
