/*
 * Runs the kit's connections over an ENet host, with callers' messages on one channel and control
 * frames on another. The accepting side sends a challenge, the connecting side answers with a
 * digest of the password, and an accept or reject frame ends the handshake. After that both sides
 * exchange pings to estimate the clock offset by which received timestamps are corrected. Startup
 * must come first, and Receive must be called regularly, since it services the transport, advances
 * handshakes and queues events and messages in one list.
 */
#include "Platform/net/NetPeer.h"

#include "Platform/net/NetFrames.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MonotonicClock.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <mutex>
#include <sys/random.h>

namespace Mirel
{

const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;

std::string SystemAddress::ToString(bool withPort) const
{
    char text[32];
    if (withPort)
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", binaryAddress >> 24, (binaryAddress >> 16) & 0xFF,
                      (binaryAddress >> 8) & 0xFF, binaryAddress & 0xFF, unsigned(port));
    else
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u", binaryAddress >> 24, (binaryAddress >> 16) & 0xFF,
                      (binaryAddress >> 8) & 0xFF, binaryAddress & 0xFF);
    return text;
}

bool SystemAddress::FromString(const char* dotted, uint16_t port_)
{
    in_addr parsed;
    if (dotted == nullptr || inet_pton(AF_INET, dotted, &parsed) != 1)
        return false;
    binaryAddress = ntohl(parsed.s_addr);
    port = port_;
    return true;
}

std::string PeerGUID::ToString() const
{
    return std::to_string(g);
}

void WriteSystemAddress(const SystemAddress& address, BitStream& out)
{
    out.Write(uint32_t(~address.binaryAddress));
    out.Write(address.port);
}

bool ReadSystemAddress(BitStream& in, SystemAddress& address)
{
    uint32_t word = 0;
    uint16_t port = 0;
    // Testing for all 48 bits first keeps the read position in place when only the address part
    // would fit.
    if (in.GetNumberOfUnreadBits() < 48 || !in.Read(word) || !in.Read(port))
        return false;
    address = SystemAddress(~word, port);
    return true;
}

namespace
{

// The transport's limits, lowered from its defaults: the kit never needs
// more, and a peer that floods finds its excess dropped.
constexpr size_t kChannelCount = 2;
constexpr uint8_t kDataChannel = 0;
constexpr uint8_t kControlChannel = 1;
constexpr size_t kMaxWaitingData = 1024 * 1024;
constexpr size_t kMaxPeersPerAddress = 16;
// Spare transport slots, so that a full peer can still say it is full.
constexpr unsigned kSpareSlots = 4;
// Received packets kept for the caller; beyond this the transport is left
// alone until the caller has taken some.
constexpr size_t kMaxQueuedPackets = 4096;
// The value of a connect that speaks this kit, and of a closing notice.
constexpr enet_uint32 kConnectMagic = 0x4D6E6574;
// Sent as the data of an ENet disconnect. Receive compares against it to tell a deliberate close
// from a lost connection.
constexpr enet_uint32 kClosingNotice = 19;
// How long an accepted transport connection may take over the handshake.
constexpr enet_uint32 kHandshakeTimeoutMs = 10000;

void EnsureTransport()
{
    // Several peers may be constructed in one process; the flag makes the library's set-up run
    // once, before the first host is created.
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

void ReportNetError(const std::string& text)
{
    ReportLogMessageString(text, 0, MIREL_SOURCE_FILE, __LINE__, kLogModeError, 0, 0);
}

SystemAddress AddressOf(const ENetAddress& address)
{
    // ENet keeps the host in network byte order but the port in host order, so only the host is
    // swapped.
    return SystemAddress(ntohl(address.host), address.port);
}

// The kernel's generator, as the crypto library's own seeds come from it:
// asking it directly spares every start the crypto library's set-up (its
// configuration and providers) for the peer's identifier.
void RandomBytes(uint8_t* bytes, size_t count)
{
    size_t got = 0;
    while (got < count)
    {
        // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what it already has.
        const ssize_t read = getrandom(bytes + got, count - got, 0);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += size_t(read);
    }
    if (got == count)
        return;
    // No generator call on this system: the random device.
    FILE* source = std::fopen("/dev/urandom", "rb");
    got = source ? std::fread(bytes, 1, count, source) : 0;
    if (source)
        std::fclose(source);
    if (got != count)
        ReportNetError("Network: no random bytes for a connection nonce");
}

// Computes HMAC-SHA256 over the 32-byte nonce with the password as key; out must have room for 32
// bytes. The connecting side runs it on the nonce it received and the accepting side on the nonce
// it sent, so the results match when the passwords do.
void Digest(const std::string& password, const uint8_t* nonce, uint8_t* out)
{
    static const uint8_t empty = 0;
    unsigned length = kNetDigestBytes;
    const void* key = password.empty() ? static_cast<const void*>(&empty) : password.data();
    HMAC(EVP_sha256(), key, int(password.size()), nonce, kNetNonceBytes, out, &length);
}

} // namespace

// The kit's record of one ENet peer. The transport may be connected while stage is still
// kHandshaking; data messages flow only once it is kConnected. ENetPeer::data points back to this
// record, so the record and that pointer have to be dropped together.
struct NetConnection
{
    enum Stage
    {
        kHandshaking,
        kConnected,
    };
    ENetPeer* peer = nullptr;
    SystemAddress address;
    bool incoming = false;
    Stage stage = kHandshaking;
    // No event when the transport reports the end: rejected, refused or
    // closed by this side.
    bool silent = false;
    std::string password;
    uint8_t nonce[kNetNonceBytes] = {};
    PeerGUID guid;
    // The offset is the other clock minus ours in milliseconds. It means nothing until a first
    // pong sets haveOffset; bestRoundTrip is the trip time of the pong it came from.
    bool haveOffset = false;
    int64_t offset = 0;
    uint64_t bestRoundTrip = 0;
    enet_uint32 handshakeStart = 0;
};

// Keeps the ENet types out of the class's own declaration. It owns the host, the connection
// records and the packets waiting for the caller; pointers handed out by Find are borrowed and end
// with Remove.
struct NetPeer::Impl
{
    ENetHost* host = nullptr;
    SystemAddress internal;
    std::vector<std::unique_ptr<NetConnection>> connections;
    std::deque<std::unique_ptr<NetPacket>> queue;

    NetConnection* Find(const SystemAddress& address, bool connectedOnly) const
    {
        for (const auto& connection : connections)
            if (connection->address == address && (!connectedOnly || connection->stage == NetConnection::kConnected))
                return connection.get();
        return nullptr;
    }
    void Remove(NetConnection* connection)
    {
        // ENet keeps the peer slot and can use it for another connection, so a pointer left there
        // would lead a later event to a destroyed record.
        if (connection->peer)
            connection->peer->data = nullptr;
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [&](const std::unique_ptr<NetConnection>& c)
                                         { return c.get() == connection; }),
                          connections.end());
    }
    // Counts accepted connections only. Several handshakes can therefore pass the check at
    // transport connect together, which is why the response handler counts again.
    unsigned IncomingCount() const
    {
        unsigned count = 0;
        for (const auto& connection : connections)
            if (connection->incoming && connection->stage == NetConnection::kConnected)
                ++count;
        return count;
    }
    // Queues an event that looks like a received packet: the ID byte first, then the optional
    // rest. Address and GUID are copied now, so the event outlives the connection, and the GUID
    // must be set before the call to appear in it.
    void Push(const NetConnection& connection, uint8_t id, const uint8_t* rest = nullptr, size_t restLength = 0)
    {
        std::unique_ptr<NetPacket> packet(new NetPacket);
        packet->systemAddress = connection.address;
        packet->guid = connection.guid;
        // Sized once and filled: appending the rest after the ID makes GCC 12
        // warn of a copy past a one-byte buffer that is never made.
        packet->data.resize(1 + (rest ? restLength : 0));
        packet->data[0] = id;
        if (rest)
            std::copy(rest, rest + restLength, packet->data.begin() + 1);
        queue.push_back(std::move(packet));
    }
    void SendControl(NetConnection& connection, const ControlFrame& frame)
    {
        BitStream stream;
        WriteControlFrame(frame, stream);
        ENetPacket* packet =
            enet_packet_create(stream.GetData(), stream.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
        // ENet takes over the packet only when the send succeeds; after a failure it still belongs
        // to this side and must be freed.
        if (enet_peer_send(connection.peer, kControlChannel, packet) != 0)
            enet_packet_destroy(packet);
    }
    void Reject(NetConnection& connection, uint8_t reason)
    {
        ControlFrame frame;
        frame.type = kFrameReject;
        frame.reason = reason;
        SendControl(connection, frame);
        connection.silent = true;
        // The delayed disconnect lets the queued reject frame go out first. An immediate one would
        // discard it, and the other side would not learn the reason.
        enet_peer_disconnect_later(connection.peer, 0);
    }
};

NetPeer::NetPeer(MonotonicClock* clock)
    : m_Impl(new Impl)
    , m_Clock(clock)
{
    EnsureTransport();
    uint8_t bytes[8];
    RandomBytes(bytes, sizeof(bytes));
    // Eight random bytes form this peer's identifier for its whole life. It goes out in the
    // handshake, where the accepting side uses it to recognise a second connection from the same
    // peer.
    m_GUID.g = ReadNetworkUInt64(bytes);
}

NetPeer::~NetPeer()
{
    Shutdown(0);
}

// Opens the host, and fails if one is already open. A null or empty bindAddress listens on every
// interface; otherwise it has to be a numeric address.
bool NetPeer::Startup(unsigned maxConnections, uint16_t port, const char* bindAddress)
{
    if (m_Impl->host)
        return false;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (bindAddress && *bindAddress && enet_address_set_host_ip(&address, bindAddress) != 0)
    {
        ReportNetError(std::string("Network: cannot use the address ") + bindAddress);
        return false;
    }
    // At least one connection is allowed for: a maximum of 8 gives 12 transport slots, and 0 gives
    // 5.
    ENetHost* host = enet_host_create(&address, std::max(1u, maxConnections) + kSpareSlots, kChannelCount, 0, 0);
    if (!host)
        return false;
    host->maximumPacketSize = kNetMaxPacketBytes;
    host->maximumWaitingData = kMaxWaitingData;
    host->duplicatePeers = kMaxPeersPerAddress;
    m_Impl->host = host;
    m_Impl->internal = AddressOf(host->address);
    if (m_Impl->internal.binaryAddress == 0)
        m_Impl->internal.binaryAddress = 0x7F000001;
    return true;
}

// With a duration of 0 the host is closed at once and no notice is sent, so the other side finds
// out by its timeout. Otherwise a duration of 400 ms gives up to 200 ms to pending messages, and
// the closing notices have until the 400 ms are over. Packets and events still queued for the
// caller are discarded.
void NetPeer::Shutdown(unsigned blockDurationMs)
{
    Impl& impl = *m_Impl;
    if (!impl.host)
        return;
    if (blockDurationMs > 0 && !impl.connections.empty())
    {
        enet_uint32 start = enet_time_get();
        ENetEvent event;
        // What is still on its way goes first, for up to half the time: the
        // other side drops whatever it has not yet handed out when the
        // notice arrives, so a message sent just before shutting down would
        // be lost with it.
        auto unacknowledged = [&impl]
        {
            for (const auto& connection : impl.connections)
                if (!enet_list_empty(&connection->peer->sentReliableCommands) ||
                    !enet_list_empty(&connection->peer->outgoingCommands))
                    return true;
            return false;
        };
        // One round of the transport: false when it failed.
        auto service = [&impl, &event]
        {
            int result = enet_host_service(impl.host, &event, 1);
            // Connections that end during the wait are removed here, which is what lets the second
            // loop stop early. Messages that arrive now are freed undelivered.
            if (result > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer->data)
                impl.Remove(static_cast<NetConnection*>(event.peer->data));
            else if (result > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
            return result >= 0;
        };
        while (unacknowledged() && enet_time_get() - start < blockDurationMs / 2 && service())
        {
        }
        for (auto& connection : impl.connections)
        {
            connection->silent = true;
            enet_peer_disconnect(connection->peer, kClosingNotice);
        }
        while (!impl.connections.empty() && enet_time_get() - start < blockDurationMs && service())
        {
        }
    }
    // The records go before the host does, so the pointers to them are cleared while the ENet
    // peers still exist.
    for (auto& connection : impl.connections)
        connection->peer->data = nullptr;
    impl.connections.clear();
    impl.queue.clear();
    enet_host_destroy(impl.host);
    impl.host = nullptr;
}

bool NetPeer::IsActive() const
{
    return m_Impl->host != nullptr;
}

// Starts an attempt and returns at once; true means only that it has begun. The outcome arrives
// through Receive as an accepted, failed or rejected event.
bool NetPeer::Connect(const char* host, uint16_t port, const std::string& password, unsigned attemptCount,
                      unsigned timeBetweenMs)
{
    Impl& impl = *m_Impl;
    SystemAddress target;
    if (!impl.host || !target.FromString(host, port))
        return false;
    // One record per address, including one that is still shaking hands or closing: a new attempt
    // right after a close is refused until the old record is gone.
    if (impl.Find(target, false))
        return false;
    ENetAddress address;
    address.host = htonl(target.binaryAddress);
    address.port = port;
    ENetPeer* peer = enet_host_connect(impl.host, &address, kChannelCount, kConnectMagic);
    if (!peer)
        return false;
    // ENet does its own resending, so count and spacing only form one deadline: 12 attempts of 500
    // ms give 6000 ms. ApplyTimeout replaces it once the connection is accepted.
    enet_uint32 limit = std::max(1u, attemptCount) * std::max(1u, timeBetweenMs);
    enet_peer_timeout(peer, 0, limit, limit);
    std::unique_ptr<NetConnection> connection(new NetConnection);
    connection->peer = peer;
    connection->address = target;
    connection->password = password;
    connection->handshakeStart = enet_time_get();
    // Set before the host is serviced again, so Receive can tell this attempt's connect event from
    // an incoming connection by its non-null data.
    peer->data = connection.get();
    impl.connections.push_back(std::move(connection));
    enet_host_flush(impl.host);
    return true;
}

void NetPeer::CloseConnection(const SystemAddress& target, bool sendNotification)
{
    Impl& impl = *m_Impl;
    NetConnection* connection = impl.Find(target, false);
    if (!connection)
        return;
    // With a notice the record stays listed, marked silent so the caller gets no event for its own
    // close. Without one, the reset produces no transport event at all, so the record has to be
    // removed here.
    if (sendNotification)
    {
        connection->silent = true;
        enet_peer_disconnect(connection->peer, kClosingNotice);
        enet_host_flush(impl.host);
    }
    else
    {
        enet_peer_reset(connection->peer);
        impl.Remove(connection);
    }
}

bool NetPeer::IsConnected(const SystemAddress& target) const
{
    return m_Impl->Find(target, true) != nullptr;
}

unsigned NetPeer::GetConnectionCount() const
{
    unsigned count = 0;
    for (const auto& connection : m_Impl->connections)
        if (connection->stage == NetConnection::kConnected)
            ++count;
    return count;
}

void NetPeer::SetTimeoutTime(unsigned milliseconds)
{
    m_TimeoutMs = milliseconds;
    // Connections still shaking hands are passed over: they keep their attempt deadline and pick
    // up the new time from ApplyTimeout on acceptance.
    for (auto& connection : m_Impl->connections)
        if (connection->stage == NetConnection::kConnected)
        {
            if (milliseconds == 0)
            {
                enet_peer_timeout(connection->peer, 0, ENET_PEER_TIMEOUT_MINIMUM, ENET_PEER_TIMEOUT_MAXIMUM);
                enet_peer_ping_interval(connection->peer, ENET_PEER_PING_INTERVAL);
            }
            else
            {
                // Equal minimum and maximum make the time a fixed deadline rather than one that
                // depends on ENet's resend count. Pings run at a quarter of it so an idle link
                // keeps showing life: 2000 ms gives a ping every 500 ms, and the interval never
                // falls below 10 ms.
                enet_peer_timeout(connection->peer, 0, milliseconds, milliseconds);
                enet_peer_ping_interval(connection->peer, std::max(10u, milliseconds / 4));
            }
        }
}

bool NetPeer::Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability,
                   char orderingChannel, const SystemAddress& target, bool broadcast)
{
    if (stream.HasWriteFailed())
    {
        ReportNetError("Network: a message whose writing failed was not sent");
        return false;
    }
    // The stream is sent in whole bytes, so 13 bits travel as 2 bytes and the receiver cannot tell
    // how many of the last bits were meant.
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, orderingChannel, target,
                broadcast);
}

// Priority and ordering channel have no effect: data goes out on one ENet channel in the order of
// the calls. The result is true when at least one connection took the message.
bool NetPeer::Send(const uint8_t* data, size_t length, PacketPriority, PacketReliability reliability, char,
                   const SystemAddress& target, bool broadcast)
{
    Impl& impl = *m_Impl;
    if (!impl.host || length == 0)
        return false;
    if (length > kNetMaxPacketBytes)
    {
        ReportNetError("Network: a message of " + std::to_string(length) + " bytes is over the limit of " +
                       std::to_string(kNetMaxPacketBytes) + " and was not sent");
        return false;
    }
    enet_uint32 flags = 0;
    // Both reliable modes become ENet's reliable delivery, and kUnreliable may also arrive out of
    // order. Other modes keep flags at 0, where ENet may lose a packet but drops late ones instead
    // of delivering them out of order.
    if (reliability == kReliable || reliability == kReliableOrdered)
        flags = ENET_PACKET_FLAG_RELIABLE;
    else if (reliability == kUnreliable)
        flags = ENET_PACKET_FLAG_UNSEQUENCED;
    bool sent = false;
    for (auto& connection : impl.connections)
    {
        if (connection->stage != NetConnection::kConnected)
            continue;
        // The target changes its meaning with broadcast: it is then the one connection left out,
        // otherwise the only one served.
        if (broadcast ? connection->address == target : connection->address != target)
            continue;
        ENetPacket* packet = enet_packet_create(data, length, flags);
        if (enet_peer_send(connection->peer, kDataChannel, packet) != 0)
            enet_packet_destroy(packet);
        else
            sent = true;
    }
    if (sent)
        enet_host_flush(impl.host);
    return sent;
}

// Services the transport until nothing more is ready or the queue is full, then hands out the
// oldest packet, or null when there is none. One call may queue many packets but returns one, so
// callers repeat it until it gives null.
std::unique_ptr<NetPacket> NetPeer::Receive(unsigned waitMs)
{
    Impl& impl = *m_Impl;
    if (!impl.host)
        return nullptr;
    ENetEvent event;
    bool waited = false;
    while (impl.queue.size() < kMaxQueuedPackets)
    {
        // Only the first round may block, and only with nothing queued, so a waiting packet is not
        // delayed by waitMs.
        unsigned wait = (!waited && impl.queue.empty()) ? waitMs : 0;
        int result = enet_host_service(impl.host, &event, wait);
        waited = true;
        if (result <= 0)
            break;
        NetConnection* connection = static_cast<NetConnection*>(event.peer->data);
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
        {
            if (connection)
                break; // ours: the other side's challenge follows
            // A transport connection that did not announce this kit is dropped before it gets a
            // record, so the caller sees no event for it.
            if (event.data != kConnectMagic)
            {
                enet_peer_reset(event.peer);
                break;
            }
            std::unique_ptr<NetConnection> incoming(new NetConnection);
            incoming->peer = event.peer;
            incoming->address = AddressOf(event.peer->address);
            incoming->incoming = true;
            incoming->handshakeStart = enet_time_get();
            event.peer->data = incoming.get();
            NetConnection& added = *incoming;
            impl.connections.push_back(std::move(incoming));
            // The record is already listed at this point because Reject needs it: the reject frame
            // has to be delivered before the transport closes.
            if (impl.IncomingCount() >= m_MaxIncoming)
            {
                impl.Reject(added, kNetNoFreeIncomingConnections);
                break;
            }
            RandomBytes(added.nonce, kNetNonceBytes);
            ControlFrame challenge;
            challenge.type = kFrameChallenge;
            challenge.version = kNetProtocolVersion;
            challenge.guid = m_GUID.g;
            std::copy(added.nonce, added.nonce + kNetNonceBytes, challenge.bytes);
            impl.SendControl(added, challenge);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
        {
            if (!connection)
                break;
            // An accepted connection ends with a disconnection or connection-lost event, and an
            // outgoing attempt with a failure. An incoming one that never finished its handshake
            // ends quietly, since the caller was never told of it.
            if (!connection->silent)
            {
                if (connection->stage == NetConnection::kConnected)
                    impl.Push(*connection,
                              event.data == kClosingNotice ? kNetDisconnectionNotification : kNetConnectionLost);
                else if (!connection->incoming)
                    impl.Push(*connection, kNetConnectionAttemptFailed);
            }
            impl.Remove(connection);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
        {
            // Owning the packet here frees it on every way out of the case, including the early
            // breaks; what the caller receives is a copy.
            std::unique_ptr<ENetPacket, void (*)(ENetPacket*)> packet(event.packet, enet_packet_destroy);
            if (!connection)
                break;
            if (event.channelID == kControlChannel)
                HandleControl(*connection, packet->data, packet->dataLength);
            else if (connection->stage != NetConnection::kConnected)
                ReportNetError("Network: a message from " + connection->address.ToString() +
                               " before its connection was accepted was dropped");
            else
            {
                std::string error;
                // Before the first pong no offset is known, and timestamps pass through unchanged.
                int64_t offset = connection->haveOffset ? connection->offset : 0;
                if (!CheckAndRebaseIncoming(packet->data, packet->dataLength, offset, error))
                {
                    ReportNetError("Network: dropped a packet from " + connection->address.ToString() + ": " + error);
                    break;
                }
                std::unique_ptr<NetPacket> out(new NetPacket);
                out->systemAddress = connection->address;
                out->guid = connection->guid;
                out->data.assign(packet->data, packet->data + packet->dataLength);
                impl.queue.push_back(std::move(out));
            }
            break;
        }
        default:
            break;
        }
    }
    // Transport connections that never finish the handshake are dropped.
    enet_uint32 now = enet_time_get();
    for (size_t i = 0; i < impl.connections.size();)
    {
        // The index moves on only when nothing was removed, because Remove shifts the following
        // records down. The age is an unsigned difference and stays right when ENet's 32-bit clock
        // wraps.
        NetConnection& connection = *impl.connections[i];
        if (connection.incoming && connection.stage == NetConnection::kHandshaking && !connection.silent &&
            now - connection.handshakeStart > kHandshakeTimeoutMs)
        {
            enet_peer_reset(connection.peer);
            impl.Remove(&connection);
            continue;
        }
        ++i;
    }
    if (impl.queue.empty())
        return nullptr;
    std::unique_ptr<NetPacket> next = std::move(impl.queue.front());
    impl.queue.pop_front();
    return next;
}

// Advances the handshake and answers pings. Each frame is accepted only from the side and in the
// stage where it belongs; a challenge sent to the accepting side or a repeated accept, for
// example, is ignored.
void NetPeer::HandleControl(NetConnection& connection, const uint8_t* data, size_t length)
{
    Impl& impl = *m_Impl;
    ControlFrame frame;
    std::string error;
    if (!ParseControlFrame(data, length, frame, error))
    {
        ReportNetError("Network: dropped a control frame from " + connection.address.ToString() + ": " + error);
        return;
    }
    bool handshaking = connection.stage == NetConnection::kHandshaking;
    switch (frame.type)
    {
    case kFrameChallenge:
    {
        if (connection.incoming || !handshaking)
            break;
        if (frame.version != kNetProtocolVersion)
        {
            // Marked silent before disconnecting, so the failure pushed here is not followed by a
            // second event when the transport reports the end.
            connection.silent = true;
            impl.Push(connection, kNetConnectionAttemptFailed);
            enet_peer_disconnect(connection.peer, 0);
            break;
        }
        connection.guid.g = frame.guid;
        ControlFrame response;
        response.type = kFrameResponse;
        response.guid = m_GUID.g;
        Digest(connection.password, frame.bytes, response.bytes);
        impl.SendControl(connection, response);
        break;
    }
    case kFrameResponse:
    {
        if (!connection.incoming || !handshaking)
            break;
        uint8_t expected[kNetDigestBytes];
        Digest(m_IncomingPassword, connection.nonce, expected);
        connection.guid.g = frame.guid;
        // CRYPTO_memcmp takes the same time wherever the digests differ, so the duration does not
        // reveal how many leading bytes matched.
        if (CRYPTO_memcmp(expected, frame.bytes, kNetDigestBytes) != 0)
        {
            impl.Reject(connection, kNetInvalidPassword);
            break;
        }
        bool duplicate = false;
        for (const auto& other : impl.connections)
            if (other.get() != &connection && other->stage == NetConnection::kConnected &&
                other->guid == connection.guid)
                duplicate = true;
        if (duplicate)
        {
            impl.Reject(connection, kNetAlreadyConnected);
            break;
        }
        // Another handshake may have been accepted since this one was challenged. With a maximum
        // of 1, two can be challenged together, and the second to answer is refused here.
        if (impl.IncomingCount() >= m_MaxIncoming)
        {
            impl.Reject(connection, kNetNoFreeIncomingConnections);
            break;
        }
        // The stage is set before anything is sent, and the accept goes out ahead of the ping on
        // the same reliable channel. The other side is therefore connected when the ping arrives;
        // it would ignore one during its handshake.
        connection.stage = NetConnection::kConnected;
        ApplyTimeout(connection);
        ControlFrame accept;
        accept.type = kFrameAccept;
        impl.SendControl(connection, accept);
        impl.Push(connection, kNetNewIncomingConnection);
        SendPing(connection, false);
        break;
    }
    case kFrameAccept:
        if (connection.incoming || !handshaking)
            break;
        connection.stage = NetConnection::kConnected;
        ApplyTimeout(connection);
        impl.Push(connection, kNetConnectionRequestAccepted);
        SendPing(connection, false);
        break;
    case kFrameReject:
    {
        if (connection.incoming || !handshaking)
            break;
        uint8_t reason = frame.reason;
        // The reason becomes the ID of an event handed to the caller, so a value outside the three
        // known ones is replaced by the general failure.
        if (reason != kNetAlreadyConnected && reason != kNetNoFreeIncomingConnections && reason != kNetInvalidPassword)
            reason = kNetConnectionAttemptFailed;
        connection.silent = true;
        impl.Push(connection, reason);
        enet_peer_disconnect(connection.peer, 0);
        break;
    }
    case kFramePing:
    {
        if (handshaking)
            break;
        ControlFrame pong;
        pong.type = kFramePong;
        pong.report = frame.report;
        pong.time = frame.time;
        pong.remoteTime = GetTime();
        impl.SendControl(connection, pong);
        break;
    }
    case kFramePong:
    {
        if (handshaking)
            break;
        uint64_t now = GetTime();
        // The time is our own, echoed by the other side; one later than now counts as a trip of 0
        // instead of wrapping to a huge number.
        uint64_t roundTrip = now >= frame.time ? now - frame.time : 0;
        // The other clock read halfway through the round trip; the sample of
        // the shortest trip so far is the most trustworthy.
        if (!connection.haveOffset || roundTrip <= connection.bestRoundTrip)
        {
            // Sent at 1000 and back at 1040, the trip is 40; a remote time of 5020 then gives 5020
            // + 20 - 1040 = 4000. When the other clock is behind, the unsigned result wraps and
            // the cast makes it negative.
            connection.offset = int64_t(frame.remoteTime + roundTrip / 2 - now);
            connection.bestRoundTrip = roundTrip;
            connection.haveOffset = true;
        }
        // Only pings requested through Ping set the flag. The event carries the original send
        // time, from which the caller can work out the trip.
        if (frame.report)
        {
            uint8_t sent[8];
            WriteNetworkUInt64(frame.time, sent);
            impl.Push(connection, kNetPong, sent, sizeof(sent));
        }
        break;
    }
    }
}

void NetPeer::ApplyTimeout(NetConnection& connection)
{
    // Even the default has to be set explicitly, since an outgoing connection still carries the
    // deadline of its attempt.
    if (m_TimeoutMs == 0)
        enet_peer_timeout(connection.peer, 0, ENET_PEER_TIMEOUT_MINIMUM, ENET_PEER_TIMEOUT_MAXIMUM);
    else
    {
        enet_peer_timeout(connection.peer, 0, m_TimeoutMs, m_TimeoutMs);
        enet_peer_ping_interval(connection.peer, std::max(10u, m_TimeoutMs / 4));
    }
}

void NetPeer::SendPing(NetConnection& connection, bool report)
{
    ControlFrame ping;
    ping.type = kFramePing;
    ping.report = report;
    ping.time = GetTime();
    m_Impl->SendControl(connection, ping);
    // Flushed at once, because time spent waiting in the queue would count as part of the round
    // trip.
    enet_host_flush(m_Impl->host);
}

SystemAddress NetPeer::GetInternalID() const
{
    return m_Impl->host ? m_Impl->internal : UNASSIGNED_SYSTEM_ADDRESS;
}

PeerGUID NetPeer::GetGUIDFromAddress(const SystemAddress& address) const
{
    NetConnection* connection = m_Impl->Find(address, true);
    return connection ? connection->guid : PeerGUID();
}

uint64_t NetPeer::GetTime() const
{
    MonotonicClock& clock = m_Clock ? *m_Clock : GetMonotonicClock();
    double seconds = clock.GetSecondsSinceStartup();
    // Whole milliseconds, rounded down: 1.2345 s becomes 1234. A clock that reads zero or less
    // gives 0, which keeps the conversion to unsigned defined.
    return seconds > 0.0 ? uint64_t(seconds * 1000.0) : 0;
}

bool NetPeer::Ping(const SystemAddress& target)
{
    NetConnection* connection = m_Impl->Find(target, true);
    if (!connection)
        return false;
    SendPing(*connection, true);
    return true;
}

bool NetPeer::GetClockOffset(const SystemAddress& target, int64_t& remoteMinusLocal) const
{
    NetConnection* connection = m_Impl->Find(target, true);
    if (!connection || !connection->haveOffset)
        return false;
    remoteMinusLocal = connection->offset;
    return true;
}

void NetPeer::RegisterRPC(const std::string& name, RPCFunction function)
{
    // Registering a name again replaces the earlier function.
    m_RPCs[name] = std::move(function);
}

bool NetPeer::BuildRPC(const std::string& name, const BitStream& parameters, const uint64_t* timestamp, BitStream& out)
{
    if (!WriteRPCPacket(name, parameters, timestamp, out))
    {
        ReportNetError("Network: the RPC '" + name.substr(0, kNetMaxRPCNameBytes) +
                       "' has a name or parameters that cannot be sent");
        return false;
    }
    return true;
}

// Wraps the parameters in an RPC packet and sends it like any other message; the receiver runs it
// by passing the packet to DispatchRPC. A name or parameters that cannot be packed are logged, and
// nothing is sent.
bool NetPeer::RPC(const std::string& name, const BitStream& parameters, PacketPriority priority,
                  PacketReliability reliability, char orderingChannel, const SystemAddress& target, bool broadcast,
                  const uint64_t* timestamp)
{
    BitStream out;
    if (!BuildRPC(name, parameters, timestamp, out))
        return false;
    return Send(out, priority, reliability, orderingChannel, target, broadcast);
}

bool NetPeer::RPCThroughRelay(const std::string& name, const BitStream& parameters, PacketPriority priority,
                              PacketReliability reliability, char orderingChannel, const SystemAddress& relay,
                              uint8_t relayID, const SystemAddress& client, const uint64_t* timestamp)
{
    BitStream packet;
    if (!BuildRPC(name, parameters, timestamp, packet))
        return false;
    BitStream out;
    // The relay reads its ID byte and the 6 bytes of the client's address; the complete RPC packet
    // starts at byte 7. The size limit applies to the whole message, which leaves 65529 bytes for
    // that packet.
    out.Write(relayID);
    WriteSystemAddress(client, out);
    out.WriteBytes(packet.GetData(), packet.GetNumberOfBytesUsed());
    return Send(out, priority, reliability, orderingChannel, relay, false);
}

// Runs the function registered for the packet's name and returns an empty string, or the reason
// why nothing was run. The timestamp is used as it stands in data, which for packets from Receive
// is already on this side's clock.
std::string NetPeer::DispatchRPC(const uint8_t* data, size_t length, const SystemAddress& sender)
{
    RPCPacket packet;
    std::string error;
    if (!ParseRPCPacket(data, length, packet, error))
        return error;
    auto found = m_RPCs.find(packet.name);
    if (found == m_RPCs.end())
    {
        // The name comes from the network, so bytes outside printable ASCII are replaced in the
        // message: a line break in it shows as '?'.
        std::string printable = packet.name;
        for (char& c : printable)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                c = '?';
        return "RPC function '" + printable + "' is not registered";
    }
    RPCParameters parameters;
    // The input points into data and the name into the function table, so a function that needs
    // either after it returns has to copy it.
    parameters.input = packet.parameters;
    parameters.numberOfBitsOfData = packet.bitCount;
    parameters.sender = sender;
    parameters.remoteTimestamp = packet.hasTimestamp ? packet.timestamp : 0;
    parameters.functionName = found->first.c_str();
    parameters.peer = this;
    found->second(parameters);
    return std::string();
}

} // namespace Mirel
