/*
 * Builds and takes apart the control frames and RPC packets, and vets data messages on arrival.
 * The parsers settle the total length first and then read at offsets that length has covered, so
 * the order of checks and reads matters. CheckAndRebaseIncoming relies on ParseRPCPacket for RPC
 * packets and rewrites timestamps in the caller's buffer. Nothing is kept between calls.
 */
#include "Platform/net/NetFrames.h"

#include "Platform/net/NetTypes.h"

#include <cstring>

namespace Mirel
{

uint64_t ReadNetworkUInt64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

void WriteNetworkUInt64(uint64_t value, uint8_t* bytes)
{
    // Filled from the last byte backwards, because the lowest eight bits belong at the end: 258
    // ends in the bytes 1, 2.
    for (int i = 7; i >= 0; --i)
    {
        bytes[i] = uint8_t(value & 0xFF);
        value >>= 8;
    }
}

static uint32_t ReadNetworkUInt32(const uint8_t* bytes)
{
    // The casts come before the shifts: a byte of 0x80 or more, promoted to a signed int, would
    // not fit after a shift by 24.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

// Gives the one length each frame type may have, ID byte included, or 0 for an unknown type. The
// offsets in ParseControlFrame depend on these sums, so a changed field has to change here, there
// and in WriteControlFrame together.
static size_t ExpectedControlLength(uint8_t type)
{
    switch (type)
    {
    case kFrameChallenge:
        return 2 + 8 + kNetNonceBytes;
    case kFrameResponse:
        return 1 + 8 + kNetDigestBytes;
    case kFrameAccept:
        return 1;
    case kFrameReject:
        return 2;
    case kFramePing:
        return 10;
    case kFramePong:
        return 18;
    default:
        return 0;
    }
}

bool ParseControlFrame(const uint8_t* data, size_t length, ControlFrame& frame, std::string& error)
{
    if (length == 0)
    {
        error = "empty control frame";
        return false;
    }
    size_t expected = ExpectedControlLength(data[0]);
    if (expected == 0)
    {
        error = "unknown control frame " + std::to_string(data[0]);
        return false;
    }
    if (length != expected)
    {
        error = "control frame " + std::to_string(data[0]) + " of " + std::to_string(length) + " bytes, expected " +
                std::to_string(expected);
        return false;
    }
    // A reused frame starts from its defaults, so fields the type does not carry hold no
    // leftovers. On failure the frame is not touched.
    frame = ControlFrame();
    frame.type = NetControlFrame(data[0]);
    switch (frame.type)
    {
    case kFrameChallenge:
        frame.version = data[1];
        frame.guid = ReadNetworkUInt64(data + 2);
        std::memcpy(frame.bytes, data + 10, kNetNonceBytes);
        break;
    case kFrameResponse:
        frame.guid = ReadNetworkUInt64(data + 1);
        std::memcpy(frame.bytes, data + 9, kNetDigestBytes);
        break;
    case kFrameReject:
        frame.reason = data[1];
        break;
    case kFramePing:
        frame.report = data[1] != 0;
        frame.time = ReadNetworkUInt64(data + 2);
        break;
    case kFramePong:
        frame.report = data[1] != 0;
        frame.time = ReadNetworkUInt64(data + 2);
        frame.remoteTime = ReadNetworkUInt64(data + 10);
        break;
    default:
        break;
    }
    return true;
}

// The width of each field on the wire follows from its C++ type through BitStream::Write, so
// changing a member's type in ControlFrame changes the layout.
void WriteControlFrame(const ControlFrame& frame, BitStream& out)
{
    out.Write(uint8_t(frame.type));
    switch (frame.type)
    {
    case kFrameChallenge:
        out.Write(frame.version);
        out.Write(frame.guid);
        out.WriteBytes(frame.bytes, kNetNonceBytes);
        break;
    case kFrameResponse:
        out.Write(frame.guid);
        out.WriteBytes(frame.bytes, kNetDigestBytes);
        break;
    case kFrameReject:
        out.Write(frame.reason);
        break;
    case kFramePing:
        out.Write(uint8_t(frame.report ? 1 : 0));
        out.Write(frame.time);
        break;
    case kFramePong:
        out.Write(uint8_t(frame.report ? 1 : 0));
        out.Write(frame.time);
        out.Write(frame.remoteTime);
        break;
    default:
        break;
    }
}

bool ParseRPCPacket(const uint8_t* data, size_t length, RPCPacket& packet, std::string& error)
{
    if (length < 2 || data[0] != kNetRemoteProcedureCall)
    {
        error = "not an RPC packet";
        return false;
    }
    size_t nameLength = data[1];
    size_t header = 2 + nameLength + 4 + 1 + 8;
    if (nameLength == 0 || length < header)
    {
        error = "RPC packet of " + std::to_string(length) + " bytes is shorter than its header";
        return false;
    }
    uint32_t bits = ReadNetworkUInt32(data + 2 + nameLength);
    uint8_t flag = data[2 + nameLength + 4];
    // Widened to 64 bits before the addition: in 32 bits, 0xFFFFFFFF + 7 would wrap to 6 and pass
    // for zero bytes. For a name of 4 bytes the header is 19 bytes, so 13 parameter bits need 2
    // more and a length of exactly 21.
    uint64_t payloadBytes = (uint64_t(bits) + 7) / 8;
    if (flag > 1 || header + payloadBytes != length)
    {
        error = "RPC packet of " + std::to_string(length) + " bytes does not match its " + std::to_string(bits) +
                " parameter bits";
        return false;
    }
    packet.name.assign(reinterpret_cast<const char*>(data + 2), nameLength);
    packet.bitCount = bits;
    packet.hasTimestamp = flag == 1;
    packet.timestampOffset = 2 + nameLength + 5;
    packet.timestamp = ReadNetworkUInt64(data + packet.timestampOffset);
    // Points into the caller's buffer, so it is valid only as long as data is.
    packet.parameters = data + header;
    return true;
}

bool WriteRPCPacket(const std::string& name, const BitStream& parameters, const uint64_t* timestamp, BitStream& out)
{
    if (name.empty() || name.size() > kNetMaxRPCNameBytes || parameters.HasWriteFailed() ||
        parameters.GetNumberOfBitsUsed() > 0xFFFFFFFFu)
        return false;
    out.Write(uint8_t(kNetRemoteProcedureCall));
    out.Write(uint8_t(name.size()));
    out.WriteBytes(name.data(), name.size());
    out.Write(uint32_t(parameters.GetNumberOfBitsUsed()));
    out.Write(uint8_t(timestamp ? 1 : 0));
    out.Write(uint64_t(timestamp ? *timestamp : 0));
    // Streams fill bytes from the top, so the leftover bits are taken from the high end of the
    // last byte. For 13 bits that is one whole byte and five bits, which the alignment then pads
    // to the 2 bytes the parser expects.
    out.WriteBits(parameters.GetData(), parameters.GetNumberOfBitsUsed(), false);
    out.AlignWriteToByteBoundary();
    return !out.HasWriteFailed();
}

bool IsKitEventID(uint8_t id)
{
    return (id >= kNetConnectionRequestAccepted && id <= kNetPong && id != kNetTimestamp) ||
           (id >= kNetFirstNatEvent && id <= kNetLastNatEvent);
}

bool CheckAndRebaseIncoming(uint8_t* data, size_t length, int64_t remoteMinusLocal, std::string& error)
{
    if (length == 0)
    {
        error = "empty packet";
        return false;
    }
    if (length > kNetMaxPacketBytes)
    {
        error =
            "packet of " + std::to_string(length) + " bytes is over the limit of " + std::to_string(kNetMaxPacketBytes);
        return false;
    }
    if (IsKitEventID(data[0]))
    {
        error = "message ID " + std::to_string(data[0]) + " is one of the kit's own events";
        return false;
    }
    if (data[0] == kNetTimestamp)
    {
        if (length < 10)
        {
            error = "timestamped packet of " + std::to_string(length) + " bytes has no message after its time";
            return false;
        }
        // Receivers route a timestamped message by the ID after its time.
        if (IsKitEventID(data[9]))
        {
            error = "timestamped message ID " + std::to_string(data[9]) + " is one of the kit's own events";
            return false;
        }
        // Unsigned arithmetic handles both signs: with an offset of 4000 a time of 5500 becomes
        // 1500, and with -500 a time of 1000 becomes 1500.
        WriteNetworkUInt64(ReadNetworkUInt64(data + 1) - uint64_t(remoteMinusLocal), data + 1);
        return true;
    }
    if (data[0] == kNetRemoteProcedureCall)
    {
        RPCPacket packet;
        if (!ParseRPCPacket(data, length, packet, error))
            return false;
        if (packet.hasTimestamp)
            WriteNetworkUInt64(packet.timestamp - uint64_t(remoteMinusLocal), data + packet.timestampOffset);
    }
    return true;
}

} // namespace Mirel
