// Clients of an engine network session that misbehave, made of the
// networking kit alone, for the player's tests and for measuring the
// serving player. Against the server at 127.0.0.1:PORT:
//   1. A holder joins (131) and stays to the end. It sends every one of the
//      kit's own event IDs as data, bare and after a timestamp, as if they
//      were its connection's events.
//   2. ROUNDS times, a flooder joins, makes CALLS network instantiations of
//      an asset no project has, each carrying BYTES of parameters (the
//      server relays them to the holder and keeps them for later players),
//      and leaves.
//   3. A late joiner joins and counts the instantiations it is sent on
//      joining, then leaves; last the holder leaves.
// Every step that waits for the server ends with a view-ID batch request:
// the server answers calls in order, so its answer means that everything
// sent before it was handled. It prints
//   "holder player N" and "holder sent N forged events",
//   "round R flooder player N" (and "round R server rss KB" with --rss PID,
//       read from /proc once the flooder has left),
//   "late joiner got N buffered instantiations",
// and ends with status 0, or 1 when a step does not come within a minute.
// Usage: misbehaving-network-client PORT ROUNDS CALLS BYTES [--rss PID]

#include "Platform/net/NetFrames.h"
#include "Platform/net/NetPeer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

const char kInstantiate[] = "__RPCNetworkInstantiate";

// One client of the session: connected, welcomed, counting the
// instantiations it is sent.
struct Client
{
    NetPeer peer;
    SystemAddress server;
    int player = -1;
    int instantiations = 0;
    int batches = 0;

    // Takes what has arrived; false when the server went away.
    bool Drain(unsigned waitMs)
    {
        for (std::unique_ptr<NetPacket> packet = peer.Receive(waitMs); packet; packet = peer.Receive(0))
        {
            const std::vector<uint8_t>& data = packet->data;
            if (data.empty())
                continue;
            if (data[0] == kNetConnectionRequestAccepted)
            {
                server = packet->systemAddress;
                const uint8_t hello[] = {131, 0, 0, 0, 1};
                peer.Send(hello, sizeof(hello), kHighPriority, kReliableOrdered, 0, server, false);
            }
            else if (data[0] == 129 && data.size() >= 13)
            {
                player = int(uint32_t(data[9]) << 24 | uint32_t(data[10]) << 16 | uint32_t(data[11]) << 8 |
                             uint32_t(data[12]));
            }
            else if (data[0] == kNetDisconnectionNotification || data[0] == kNetConnectionLost ||
                     data[0] == kNetConnectionAttemptFailed)
            {
                return false;
            }
            else
            {
                RPCPacket call;
                std::string error;
                if (!ParseRPCPacket(data.data(), data.size(), call, error))
                    continue;
                instantiations += call.name == kInstantiate ? 1 : 0;
                batches += call.name == "__RPCReceiveViewIDBatch" ? 1 : 0;
            }
        }
        return true;
    }
};

typedef std::vector<Client*> Clients;

// Lets every client do its network work until the condition holds; false
// after a minute or when one of them lost the server.
bool PumpUntil(const Clients& clients, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        for (Client* client : clients)
            if (!client->Drain(1))
                return false;
    }
    return true;
}

bool Join(Client& client, int port, const Clients& others)
{
    Clients all = others;
    all.push_back(&client);
    return client.peer.Startup(1, 0, "127.0.0.1") && client.peer.Connect("127.0.0.1", uint16_t(port), "") &&
           PumpUntil(all, [&] { return client.player >= 0; });
}

// Asks for a view-ID batch and waits for it: everything the client sent
// before has been handled by then.
bool RoundTrip(Client& client, const Clients& others)
{
    const int before = client.batches;
    if (!client.peer.RPC("__RPCRequestViewIDBatch", BitStream(), kHighPriority, kReliableOrdered, 0, client.server,
                         false, nullptr))
        return false;
    Clients all = others;
    all.push_back(&client);
    return PumpUntil(all, [&] { return client.batches > before; });
}

// The kit's own events sent as data: each ID bare, then after a timestamp.
int SendForgedEvents(Client& client)
{
    std::vector<uint8_t> ids;
    for (int id = 0; id < 256; ++id)
        if (IsKitEventID(uint8_t(id)))
            ids.push_back(uint8_t(id));
    int sent = 0;
    for (uint8_t id : ids)
    {
        const uint8_t bare[] = {id, 0, 0, 0, 0, 0, 0, 0, 0};
        const uint8_t stamped[] = {kNetTimestamp, 0, 0, 0, 0, 0, 0, 0, 1, id};
        sent += client.peer.Send(bare, sizeof(bare), kHighPriority, kReliableOrdered, 0, client.server, false);
        sent += client.peer.Send(stamped, sizeof(stamped), kHighPriority, kReliableOrdered, 0, client.server, false);
    }
    return sent;
}

// An instantiation of an asset no project has, its parameters padded to the
// size asked for.
BitStream Instantiation(size_t bytes)
{
    BitStream call;
    call.Write(uint32_t(0));
    for (uint32_t word : {0xBADu, 0xA55u, 0xE7u, 0u})
        call.Write(word);
    call.Write(uint8_t(255));
    for (float value : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        call.Write(value);
    call.Write(uint32_t(0));
    while (call.GetNumberOfBytesUsed() < bytes)
        call.Write(uint8_t(0x5A));
    return call;
}

long ResidentKilobytes(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "misbehaving client: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const int port = argc > 4 ? std::atoi(argv[1]) : 0;
    const int rounds = argc > 4 ? std::atoi(argv[2]) : 0;
    const int calls = argc > 4 ? std::atoi(argv[3]) : 0;
    const long bytes = argc > 4 ? std::atol(argv[4]) : 0;
    const bool rss = argc == 7 && std::strcmp(argv[5], "--rss") == 0;
    const int pid = rss ? std::atoi(argv[6]) : 0;
    if (port <= 0 || port > 65535 || rounds < 0 || calls < 0 || bytes < 64 || bytes > 60000 || (argc != 5 && !rss))
    {
        std::fprintf(stderr, "usage: misbehaving-network-client PORT ROUNDS CALLS BYTES [--rss PID]\n"
                             "(BYTES from 64 to 60000)\n");
        return 2;
    }

    Client holder;
    if (!Join(holder, port, {}))
        return Fail("the holder was not welcomed");
    std::printf("holder player %d\n", holder.player);
    const int forged = SendForgedEvents(holder);
    if (!RoundTrip(holder, {}))
        return Fail("the server stopped answering the holder after its forged events");
    std::printf("holder sent %d forged events\n", forged);
    std::fflush(stdout);

    const BitStream call = Instantiation(size_t(bytes));
    for (int round = 1; round <= rounds; ++round)
    {
        std::unique_ptr<Client> flooder(new Client);
        if (!Join(*flooder, port, {&holder}))
            return Fail("a flooder was not welcomed");
        std::printf("round %d flooder player %d\n", round, flooder->player);
        for (int i = 0; i < calls; ++i)
        {
            const uint64_t now = flooder->peer.GetTime();
            if (!flooder->peer.RPC(kInstantiate, call, kHighPriority, kReliableOrdered, 0, flooder->server, false,
                                   &now))
                return Fail("an instantiation could not be sent");
            // The transport takes what is sent as it goes.
            if (!flooder->Drain(0) || !holder.Drain(0))
                return Fail("the server went away during a flood");
        }
        if (!RoundTrip(*flooder, {&holder}))
            return Fail("the server stopped answering a flooder");
        flooder->peer.Shutdown(300);
        flooder.reset();
        if (rss)
        {
            // A moment for the server to see the flooder gone.
            const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            PumpUntil({&holder}, [&] { return std::chrono::steady_clock::now() > settle; });
            std::printf("round %d server rss %ld KB\n", round, ResidentKilobytes(pid));
        }
        std::fflush(stdout);
    }

    Client late;
    if (!Join(late, port, {&holder}) || !RoundTrip(late, {&holder}))
        return Fail("the late joiner was not welcomed");
    std::printf("late joiner got %d buffered instantiations\n", late.instantiations);
    std::fflush(stdout);
    late.peer.Shutdown(300);
    holder.peer.Shutdown(300);
    return 0;
}
