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
// Usage: fake-network-client PORT

#include "Platform/net/NetFrames.h"
#include "Platform/net/NetPeer.h"
#include "Platform/net/StringCompressor.h"
#include "Runtime/Network/NetworkViewID.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Mirel;

int main(int argc, char** argv)
{
    const int port = argc > 1 ? std::atoi(argv[1]) : 0;
    if (port <= 0 || port > 65535)
    {
        std::fprintf(stderr, "usage: fake-network-client PORT\n");
        return 2;
    }
    NetPeer peer;
    if (!peer.Startup(1, 0, "127.0.0.1") || !peer.Connect("127.0.0.1", uint16_t(port), ""))
    {
        std::fprintf(stderr, "kit client: cannot connect to 127.0.0.1:%d\n", port);
        return 1;
    }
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
            const uint8_t hello[] = {131, 0, 0, 0, 1};
            peer.Send(hello, sizeof(hello), kHighPriority, kReliableOrdered, 0, server, false);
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
