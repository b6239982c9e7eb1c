#pragma once

// The byte layouts the kit puts on the wire besides the callers' own
// messages, and the checks every received packet passes before the kit hands
// it out. Pure functions: the peer and the fuzz target share them.
//
// Control frames (the kit's second channel, never handed to callers):
//   challenge  1, version, server GUID (8), nonce (32)          42 bytes
//   response   2, client GUID (8), HMAC-SHA256(password, nonce) 41 bytes
//   accept     3                                                 1 byte
//   reject     4, reason (a message ID: 16, 18 or 23)            2 bytes
//   ping       5, report flag, sender's time (8)                10 bytes
//   pong       6, report flag, echoed time (8), responder's time (8) 18 bytes
// Numbers in network byte order.
//
// RPC packet (a data message): 11, name length (1 byte, 1 to 255), the name,
// the parameter bit count (4 bytes), timestamp flag (1 byte, 0 or 1), the
// timestamp (8 bytes, milliseconds of the sender's clock; zero without the
// flag), then the parameter bytes, exactly (bit count + 7) / 8 of them.
//
// A timestamped message: 27, the time (8 bytes), then the message ID and the
// rest: at least 10 bytes.

#include "Platform/net/BitStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Mirel
{

enum NetControlFrame : uint8_t
{
    kFrameChallenge = 1,
    kFrameResponse = 2,
    kFrameAccept = 3,
    kFrameReject = 4,
    kFramePing = 5,
    kFramePong = 6,
};

constexpr uint8_t kNetProtocolVersion = 1;
constexpr size_t kNetNonceBytes = 32;
constexpr size_t kNetDigestBytes = 32;
// The largest packet the kit sends or accepts.
constexpr size_t kNetMaxPacketBytes = 64 * 1024;
constexpr size_t kNetMaxRPCNameBytes = 255;

struct ControlFrame
{
    NetControlFrame type = kFrameAccept;
    uint8_t version = 0;
    uint64_t guid = 0;
    uint8_t bytes[32] = {};  // nonce of a challenge, digest of a response
    uint8_t reason = 0;      // of a reject
    bool report = false;     // of a ping or pong: hand the pong to the caller
    uint64_t time = 0;       // ping: sender's time; pong: echoed time
    uint64_t remoteTime = 0; // pong: responder's time
};

// False (with the reason) when the bytes are not exactly one control frame.
bool ParseControlFrame(const uint8_t* data, size_t length, ControlFrame& frame, std::string& error);
void WriteControlFrame(const ControlFrame& frame, BitStream& out);

struct RPCPacket
{
    std::string name;
    uint32_t bitCount = 0;
    bool hasTimestamp = false;
    uint64_t timestamp = 0;
    size_t timestampOffset = 0; // where the 8 timestamp bytes sit
    const uint8_t* parameters = nullptr;
};

// False (with the reason) when the bytes are not exactly one RPC packet.
bool ParseRPCPacket(const uint8_t* data, size_t length, RPCPacket& packet, std::string& error);
// False (nothing written) for a name of 0 or more than 255 bytes or
// parameters that failed their writes.
bool WriteRPCPacket(const std::string& name, const BitStream& parameters, const uint64_t* timestamp, BitStream& out);

// The kit's own events (14 to 28 but the timestamp marker 27, and the NAT
// events 69 to 74) come only from the kit: a caller that saw one in a peer's
// data would take it for a connection event of that peer.
bool IsKitEventID(uint8_t id);

// The check every data message passes on arrival: a packet over the limit, a
// message whose ID (or, after a timestamp, whose inner ID) is one of the
// kit's own events, a timestamped message shorter than its frame or an RPC
// packet whose lengths do not match is refused with the reason. A timestamp
// (of a timestamped message or of an RPC packet) is moved from the sender's
// clock to the receiver's by subtracting remoteMinusLocal, the sender's clock
// minus ours in milliseconds.
bool CheckAndRebaseIncoming(uint8_t* data, size_t length, int64_t remoteMinusLocal, std::string& error);

uint64_t ReadNetworkUInt64(const uint8_t* bytes);
void WriteNetworkUInt64(uint64_t value, uint8_t* bytes);

} // namespace Mirel
