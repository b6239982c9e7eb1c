/*
 * Turns view IDs into log text and into the 16-bit or 32-bit form they take in messages. Write
 * picks the shortest form that holds the ID, and the flag bits it puts in front let Read choose
 * the same field widths. Both pass their numbers through the two helpers, so a width changed on
 * one side has to change on the other. HasCompactForm holds the upper limits that the long forms
 * rely on.
 */
#include "Runtime/Network/NetworkViewID.h"

#include "Platform/net/BitStream.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

namespace Mirel
{

namespace
{

// Only the low bits go out: 1000 is 0x3E8, so a 10-bit write sends the byte 0xE8 and then the low
// two bits of 0x03. The caller checks the range first, since higher bits are dropped silently.
void WriteNumber(BitStream& stream, uint32_t value, size_t bits)
{
    uint8_t little[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    stream.WriteBits(little, bits, true);
}

uint32_t ReadNumber(BitStream& stream, size_t bits)
{
    // Bytes that the read does not reach stay zero, so a short number needs no masking.
    uint8_t little[4] = {};
    stream.ReadBits(little, bits, true);
    return uint32_t(little[0]) | (uint32_t(little[1]) << 8) | (uint32_t(little[2]) << 16) | (uint32_t(little[3]) << 24);
}

} // namespace

std::string NetworkViewID::ToString() const
{
    char text[128];
    if (m_Type == kSceneID)
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", m_ID, m_LevelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %d", int(m_ID));
    return text;
}

bool NetworkViewID::HasCompactForm() const
{
    if (m_Type == kSceneID)
        return m_ID <= 16383 && m_LevelPrefix <= 32767;
    return m_ID <= 536870911;
}

bool NetworkViewID::Write(BitStream& stream) const
{
    if (m_Type == kSceneID && m_ID < 1024 && m_LevelPrefix <= 15)
    {
        stream.Write0();
        stream.Write0();
        WriteNumber(stream, m_LevelPrefix, 4);
        WriteNumber(stream, m_ID, 10);
    }
    else if (m_Type == kSceneID && HasCompactForm())
    {
        stream.Write1();
        stream.Write0();
        stream.Write0();
        WriteNumber(stream, m_LevelPrefix, 15);
        WriteNumber(stream, m_ID, 14);
    }
    else if (m_Type != kSceneID && m_ID <= 16383)
    {
        // An allocated ID's level prefix is not sent; the reader ends up with prefix 0, the value
        // Allocated() also gives.
        stream.Write0();
        stream.Write1();
        WriteNumber(stream, m_ID, 14);
    }
    else if (m_Type != kSceneID && HasCompactForm())
    {
        stream.Write1();
        stream.Write0();
        stream.Write1();
        WriteNumber(stream, m_ID, 29);
    }
    else
    {
        MIREL_LOG_REPORT("View ID " + ToString() + " has no compact form: the message holding it is not sent",
                         kLogModeError, 0);
        stream.MarkWriteFailed();
        return false;
    }
    return true;
}

bool NetworkViewID::Read(BitStream& stream)
{
    *this = NetworkViewID();
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool isLong = false, wide = false, allocated = false;
    stream.ReadBit(isLong);
    size_t size = 16;
    if (isLong)
    {
        stream.ReadBit(wide);
        size = wide ? 64 : 32;
        // Two bits are already read, so a 32-bit form needs 30 more: the type bit and 29 bits of
        // numbers (29, or 15 + 14).
        if (stream.GetNumberOfUnreadBits() < size - 2)
            return false;
    }
    stream.ReadBit(allocated);
    if (wide)
    {
        m_Type = allocated ? kAllocatedID : kSceneID;
        return true;
    }
    if (allocated)
    {
        m_Type = kAllocatedID;
        m_ID = ReadNumber(stream, size == 16 ? 14 : 29);
    }
    else
    {
        m_Type = kSceneID;
        m_LevelPrefix = ReadNumber(stream, size == 16 ? 4 : 15);
        m_ID = ReadNumber(stream, size == 16 ? 10 : 14);
    }
    return true;
}

} // namespace Mirel
