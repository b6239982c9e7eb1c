#pragma once

// Addresses, peer identities, message IDs and send options of the networking
// kit. Nothing here shows the transport under the kit.

#include <cstdint>
#include <string>

namespace Mirel
{

// An IPv4 address (host byte order, so 127.0.0.1 is 0x7f000001) with its port.
// The system index is copied along but never compared.
struct SystemAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;
    uint16_t systemIndex = 0xFFFF;

    SystemAddress() {}
    SystemAddress(uint32_t address, uint16_t port_)
        : binaryAddress(address)
        , port(port_)
    {
    }

    bool operator==(const SystemAddress& other) const
    {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    // "a.b.c.d:port"
    std::string ToString(bool withPort = true) const;
    // The dotted address alone.
    std::string AddressText() const { return ToString(false); }
    // Parses dotted IPv4 text; false when it is not one.
    bool FromString(const char* dotted, uint16_t port);
};

extern const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;

// A peer's random 64-bit identity, drawn when the peer is made.
struct PeerGUID
{
    uint64_t g = 0;

    bool operator==(const PeerGUID& other) const { return g == other.g; }
    bool operator!=(const PeerGUID& other) const { return g != other.g; }
    // The 64-bit number in decimal.
    std::string ToString() const;
};

// Message IDs: the first byte of every packet the kit hands out. The kit's
// own events use these numbers; engine messages start at kNetFirstUserMessage.
enum NetMessageID : uint8_t
{
    kNetRemoteProcedureCall = 11,
    kNetConnectionRequestAccepted = 14,
    kNetConnectionAttemptFailed = 15,
    kNetAlreadyConnected = 16,
    kNetNewIncomingConnection = 17,
    kNetNoFreeIncomingConnections = 18,
    kNetDisconnectionNotification = 19,
    kNetConnectionLost = 20,
    kNetInvalidPassword = 23,
    kNetTimestamp = 27,
    kNetPong = 28,
    // The NAT punch-through events are the kit's too.
    kNetFirstNatEvent = 69,
    kNetLastNatEvent = 74,
    kNetFirstUserMessage = 127,
};

// Priorities are accepted for the callers' sake and ignored: the transport
// sends in the order of the calls.
enum PacketPriority
{
    kSystemPriority = 0,
    kHighPriority = 1,
    kMediumPriority = 2,
    kLowPacketPriority = 3,
};

// 2 and 3 travel reliably and in order on the kit's data channel; 0 and 1
// unreliably, sequenced (a late packet is dropped, never delivered out of
// order).
enum PacketReliability
{
    kUnreliable = 0,
    kUnreliableSequenced = 1,
    kReliable = 2,
    kReliableOrdered = 3,
};

} // namespace Mirel
