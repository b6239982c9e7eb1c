#pragma once

// The networking kit's peer: one UDP host that connects out, accepts
// connections, sends messages and RPC packets and hands out what arrives as
// packets whose first byte is their message ID. Everything runs on the
// calling thread: Receive does the network work, and only the thread that
// owns the peer may call it.
//
// Connecting is the transport's connection followed by the kit's handshake:
// the accepting peer sends a random nonce, the connecting one answers with
// an HMAC of it keyed by its password, compared in constant time; the
// password itself never travels. Callers see:
//   14 accepted (connecting side), 17 new incoming connection (accepting side),
//   15 attempt failed (no answer in time), 16 already connected (a peer of the
//   same identity is connected), 18 no free incoming connections, 23 wrong
//   password, 19 closed by the other side, 20 connection lost, 28 pong.
// The kit's time (GetTime) comes from a MonotonicClock, the installed one
// unless the peer is given its own. Each connection measures the other
// side's clock against ours with time-stamped pings (at connection and on
// Ping); a received message that starts with the timestamp marker (27) and
// the timestamp of an RPC packet are moved to our clock before the caller
// sees them.

#include "Platform/net/BitStream.h"
#include "Platform/net/NetTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Mirel
{

class MonotonicClock;
class NetPeer;
struct NetConnection;

struct NetPacket
{
    SystemAddress systemAddress;
    PeerGUID guid;
    std::vector<uint8_t> data;

    size_t Length() const { return data.size(); }
    size_t BitSize() const { return data.size() * 8; }
};

// What a registered RPC function receives.
struct RPCParameters
{
    const uint8_t* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    // The sender's timestamp on our clock (0 when the call carried none).
    uint64_t remoteTimestamp = 0;
    const char* functionName = "";
    NetPeer* peer = nullptr;
};
typedef std::function<void(const RPCParameters&)> RPCFunction;

class NetPeer
{
public:
    // clock: the kit's time source; null reads the installed monotonic clock.
    explicit NetPeer(MonotonicClock* clock = nullptr);
    ~NetPeer();
    NetPeer(const NetPeer&) = delete;
    NetPeer& operator=(const NetPeer&) = delete;

    // Opens the host on the port (0: any free port) of the address (null or
    // empty: every interface) for up to maxConnections connections, both
    // directions. False when the socket cannot be opened or it is running.
    bool Startup(unsigned maxConnections, uint16_t port, const char* bindAddress = nullptr);
    // Closes every connection and the host. With a block duration the other
    // sides get a closing notice and the peer waits up to that long for them
    // to acknowledge it; with 0 nothing is sent.
    void Shutdown(unsigned blockDurationMs);
    bool IsActive() const;

    void SetMaximumIncomingConnections(unsigned count) { m_MaxIncoming = count; }
    unsigned GetMaximumIncomingConnections() const { return m_MaxIncoming; }
    void SetIncomingPassword(const std::string& password) { m_IncomingPassword = password; }
    bool HasIncomingPassword() const { return !m_IncomingPassword.empty(); }

    // Starts a connection; the result arrives as a packet (14, 15, 16, 18,
    // 23). The attempt fails (15) when the other side has not answered within
    // attemptCount × timeBetweenMs. False when the call itself cannot start
    // (not running, bad address, no free slot).
    bool Connect(const char* host, uint16_t port, const std::string& password, unsigned attemptCount = 12,
                 unsigned timeBetweenMs = 500);
    // With a notice the other side gets 19; without, it finds out by the
    // connection's time-out (20). Nothing comes back to this side.
    void CloseConnection(const SystemAddress& target, bool sendNotification);
    bool IsConnected(const SystemAddress& target) const;
    unsigned GetConnectionCount() const;
    // How long a silent connection lasts before it is reported lost (20), for
    // every connection now and later; 0 restores the transport's default.
    void SetTimeoutTime(unsigned milliseconds);

    // Sends the stream's bytes to the target (with broadcast: to every
    // connected system but the target). Priorities are ignored; the channel
    // is the kit's one data channel. False, with an error logged, when the
    // stream failed a write, is larger than the kit's packet limit or the
    // target is not connected.
    bool Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, char orderingChannel,
              const SystemAddress& target, bool broadcast);
    bool Send(const uint8_t* data, size_t length, PacketPriority priority, PacketReliability reliability,
              char orderingChannel, const SystemAddress& target, bool broadcast);

    // The next packet, after doing the waiting network work; with waitMs
    // the call blocks up to that long for the network when nothing is
    // waiting. Null when there is none.
    std::unique_ptr<NetPacket> Receive(unsigned waitMs = 0);

    // This host's address (the bound address, 127.0.0.1 when bound to every
    // interface) and port.
    SystemAddress GetInternalID() const;
    PeerGUID GetMyGUID() const { return m_GUID; }
    // The identity of a connected system; zero when there is none.
    PeerGUID GetGUIDFromAddress(const SystemAddress& address) const;

    // Milliseconds of the kit's clock.
    uint64_t GetTime() const;
    // A time-stamped ping; its pong arrives as 28 (then the 64-bit time the
    // ping left) and refreshes the clock offset of the connection.
    bool Ping(const SystemAddress& target);
    // The connected system's clock minus ours, in milliseconds; false before
    // its first pong.
    bool GetClockOffset(const SystemAddress& target, int64_t& remoteMinusLocal) const;

    // RPC packets (11): registered by name, dispatched by the caller.
    void RegisterRPC(const std::string& name, RPCFunction function);
    bool IsRPCRegistered(const std::string& name) const { return m_RPCs.count(name) != 0; }
    // timestamp: milliseconds of our clock, or null for none.
    bool RPC(const std::string& name, const BitStream& parameters, PacketPriority priority,
             PacketReliability reliability, char orderingChannel, const SystemAddress& target, bool broadcast,
             const uint64_t* timestamp);
    // The same call wrapped for a relay: relayID, the client's address, then
    // the RPC packet, sent to the relay.
    bool RPCThroughRelay(const std::string& name, const BitStream& parameters, PacketPriority priority,
                         PacketReliability reliability, char orderingChannel, const SystemAddress& relay,
                         uint8_t relayID, const SystemAddress& client, const uint64_t* timestamp);
    // Runs the function an RPC packet names. Empty on success, else why the
    // packet was not run (malformed, or a name nobody registered).
    std::string DispatchRPC(const uint8_t* data, size_t length, const SystemAddress& sender);

    struct Impl;

private:
    void HandleControl(NetConnection& connection, const uint8_t* data, size_t length);
    void ApplyTimeout(NetConnection& connection);
    void SendPing(NetConnection& connection, bool report);
    bool BuildRPC(const std::string& name, const BitStream& parameters, const uint64_t* timestamp, BitStream& out);

    std::unique_ptr<Impl> m_Impl;
    MonotonicClock* m_Clock;
    PeerGUID m_GUID;
    unsigned m_MaxIncoming = 0;
    unsigned m_TimeoutMs = 0;
    std::string m_IncomingPassword;
    std::map<std::string, RPCFunction> m_RPCs;
};

// A system address on the wire: the bitwise complement of the address word,
// then the port, both in network byte order.
void WriteSystemAddress(const SystemAddress& address, BitStream& out);
bool ReadSystemAddress(BitStream& in, SystemAddress& address);

} // namespace Mirel
