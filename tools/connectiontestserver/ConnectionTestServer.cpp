/*
 * Tests whether a requester can be reached by connecting back to it. Pump hands each packet to
 * Handle, which either starts a connection back or settles one begun earlier. m_Pending links the
 * two steps: its key is the address being connected to, its value the requester who is owed the
 * answer.
 */
#include "tools/connectiontestserver/ConnectionTestServer.h"

namespace Mirel
{

namespace
{
constexpr uint8_t kTestRequest = 253;
constexpr uint8_t kTestAnswer = 254;
constexpr uint8_t kNatTypeRequest = 107;
constexpr uint8_t kNatTypeResult = 108;
// Connections back that may be under way at once.
constexpr size_t kMaxPending = 16;

std::pair<uint32_t, uint16_t> Key(const SystemAddress& address)
{
    return std::make_pair(address.binaryAddress, address.port);
}
} // namespace

ConnectionTestServer::ConnectionTestServer(uint8_t natType)
    : m_NatType(natType)
{
    m_Peer.SetMaximumIncomingConnections(16);
}

bool ConnectionTestServer::Start(uint16_t port)
{
    // Room for the 16 incoming testers and for kMaxPending connections back, 32 in all, so that a
    // full set of testers leaves slots for connecting back.
    return m_Peer.Startup(16 + kMaxPending, port, "127.0.0.1");
}

void ConnectionTestServer::Pump(unsigned waitMs)
{
    // Only the first Receive waits; the rest take what has already arrived.
    for (std::unique_ptr<NetPacket> packet = m_Peer.Receive(waitMs); packet; packet = m_Peer.Receive(0))
        if (!packet->data.empty())
            Handle(*packet);
}

void ConnectionTestServer::Handle(const NetPacket& packet)
{
    const SystemAddress& sender = packet.systemAddress;
    const uint8_t id = packet.data[0];
    auto pending = m_Pending.find(Key(sender));
    if (id == kNetConnectionRequestAccepted && pending != m_Pending.end())
    {
        // Copied before the erase, which destroys the entry that holds it.
        const SystemAddress requester = pending->second;
        m_Pending.erase(pending);
        m_Peer.CloseConnection(sender, true);
        ++m_Counts.connectedBack;
        const uint8_t answer = kTestAnswer;
        m_Peer.Send(&answer, 1, kHighPriority, kReliable, 0, requester, false);
        return;
    }
    if ((id == kNetConnectionAttemptFailed || id == kNetNoFreeIncomingConnections || id == kNetInvalidPassword) &&
        pending != m_Pending.end())
    {
        m_Pending.erase(pending);
        return;
    }
    if (id == kTestRequest)
    {
        ++m_Counts.requests;
        BitStream in(packet.data.data(), packet.data.size());
        in.IgnoreBits(8);
        int32_t port = 0;
        // Only the requester's own address is ever connected to.
        if (!in.Read(port) || port < 1 || port > 65535 || m_Pending.size() >= kMaxPending)
            return;
        // The range check above keeps the cast exact; 65536 would become 0. A target already
        // pending is dropped, so its first requester stays the one who is answered.
        const SystemAddress target(sender.binaryAddress, uint16_t(port));
        if (m_Pending.count(Key(target)) != 0 ||
            !m_Peer.Connect(target.AddressText().c_str(), target.port, "", 12, 500))
            return;
        m_Pending[Key(target)] = sender;
        return;
    }
    if (id == kNatTypeRequest)
    {
        ++m_Counts.natRequests;
        const uint8_t result[] = {kNatTypeResult, m_NatType};
        m_Peer.Send(result, sizeof(result), kHighPriority, kReliable, 0, sender, false);
    }
}

} // namespace Mirel
