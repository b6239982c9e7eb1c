/*
 * Writes or reads values on a bit stream, choosing the direction by m_Reading. With a delta state,
 * each value is taken from the old image at m_OldPos and its successor appended to the new image,
 * which can serve as the old one for the next message. Nothing on the stream or in the image names
 * a value, so writer and reader must make the same calls in the same order. A failed read clears
 * m_OK and packing goes on.
 */
#include "Runtime/Network/StatePacker.h"

#include "Platform/net/BitStream.h"

#include <cmath>
#include <cstring>

namespace Mirel
{

StatePacker::StatePacker(BitStream& stream, bool reading)
    : m_Stream(stream)
    , m_Reading(reading)
{
}

StatePacker::StatePacker(BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* oldState,
                         size_t oldStateSize, bool reading)
    : m_Stream(stream)
    , m_OldState(oldState)
    , m_OldSize(oldState ? oldStateSize : 0)
    , m_NewState(newState)
    , m_Reading(reading)
{
}

template <class T>
T StatePacker::ReadOld()
{
    T value;
    std::memset(static_cast<void*>(&value), 0, sizeof(T));
    // The position can already lie past the end, where the unsigned subtraction would wrap, so it
    // is compared first. With 6 bytes and position 4, a 4-byte read yields zero and moves to 8;
    // the next one stops at the first test.
    if (m_OldPos <= m_OldSize && m_OldSize - m_OldPos >= sizeof(T))
        std::memcpy(static_cast<void*>(&value), m_OldState + m_OldPos, sizeof(T));
    m_OldPos += sizeof(T);
    return value;
}

template <>
NetworkViewID StatePacker::ReadOld<NetworkViewID>()
{
    // Named locals fix the order of the three reads; as constructor arguments they could be
    // evaluated in any order.
    uint32_t prefix = ReadOld<uint32_t>();
    uint32_t id = ReadOld<uint32_t>();
    uint32_t type = ReadOld<uint32_t>();
    return NetworkViewID(prefix, id, type);
}

void StatePacker::AppendBytes(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_NewState->insert(m_NewState->end(), bytes, bytes + size);
}

template <class T>
void StatePacker::AppendNew(const T& value)
{
    AppendBytes(&value, sizeof(T));
}

template <>
void StatePacker::AppendNew<NetworkViewID>(const NetworkViewID& value)
{
    AppendNew(value.GetLevelPrefix());
    AppendNew(value.GetIDValue());
    AppendNew(value.GetType());
}

bool StatePacker::ReadChangeBit()
{
    bool changed = false;
    if (!m_Stream.ReadBit(changed))
        m_OK = false;
    return changed;
}

void StatePacker::Serialize(bool& value)
{
    if (m_Reading)
    {
        if (!m_Stream.Read(value))
            m_OK = false;
        if (m_NewState)
        {
            // Read just to move past the old byte. A bool has no change bit, as that would cost as
            // much as the value.
            ReadOld<uint8_t>();
            AppendNew(uint8_t(value ? 1 : 0));
        }
        return;
    }
    m_Stream.Write(value);
    if (!m_NewState)
    {
        m_Changed = true;
        return;
    }
    uint8_t old = ReadOld<uint8_t>();
    if ((old != 0) != value)
        m_Changed = true;
    AppendNew(uint8_t(value ? 1 : 0));
}

namespace
{
// Numbers and view IDs travel the same way; only how one is put on the
// stream differs.
template <class T>
bool ReadValue(BitStream& stream, T& value)
{
    return stream.Read(value);
}

// Overload resolution prefers this plain function to the template for view IDs.
bool ReadValue(BitStream& stream, NetworkViewID& value)
{
    return value.Read(stream);
}

template <class T>
void WriteValue(BitStream& stream, const T& value)
{
    stream.Write(value);
}

void WriteValue(BitStream& stream, const NetworkViewID& value)
{
    value.Write(stream);
}
} // namespace

template <class T>
void StatePacker::SerializeNumber(T& value)
{
    if (!m_NewState)
    {
        if (m_Reading)
        {
            if (!ReadValue(m_Stream, value))
                m_OK = false;
        }
        else
        {
            WriteValue(m_Stream, value);
            m_Changed = true;
        }
        return;
    }
    // Taken before the direction is looked at, so that the old position advances whether the value
    // changed or not.
    T old = ReadOld<T>();
    if (m_Reading)
    {
        // A 0 bit makes the reader use its own old value, so its old image must hold what the
        // writer compared against.
        if (ReadChangeBit())
        {
            if (!ReadValue(m_Stream, value))
                m_OK = false;
        }
        else
            value = old;
        AppendNew(value);
        return;
    }
    if (value != old)
    {
        m_Stream.Write1();
        WriteValue(m_Stream, value);
        AppendNew(value);
        m_Changed = true;
    }
    else
    {
        m_Stream.Write0();
        AppendNew(old);
    }
}

void StatePacker::Serialize(uint8_t& value)
{
    SerializeNumber(value);
}

void StatePacker::Serialize(int8_t& value)
{
    SerializeNumber(value);
}

void StatePacker::Serialize(int32_t& value)
{
    SerializeNumber(value);
}

void StatePacker::Serialize(uint32_t& value)
{
    SerializeNumber(value);
}

void StatePacker::Serialize(float& value, float maxDelta)
{
    if (!m_NewState || m_Reading)
    {
        // The maximum delta matters just to a writer with a delta state; a reader follows the
        // change bit.
        SerializeNumber(value);
        return;
    }
    float old = ReadOld<float>();
    // A NaN compares false, so it always counts as changed.
    if (std::fabs(value - old) < maxDelta)
    {
        m_Stream.Write0();
        // Keeping the old value bounds the error. From 1.0 with a delta of 0.01, 1.004 and 1.008
        // are both held back, but 1.012 is sent.
        AppendNew(old);
        return;
    }
    m_Stream.Write1();
    m_Stream.Write(value);
    AppendNew(value);
    m_Changed = true;
}

void StatePacker::Serialize(Vector3f& value, float maxDelta)
{
    // The components have separate change bits: if x alone changed, the vector costs 3 + 32 = 35
    // bits.
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}

void StatePacker::Serialize(Quaternionf& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
}

void StatePacker::Serialize(NetworkViewID& value)
{
    SerializeNumber(value);
}

void StatePacker::Serialize(uint8_t* data, int32_t& length)
{
    size_t size = length > 0 ? size_t(length) : 0;
    if (m_NewState)
    {
        int32_t oldLength = ReadOld<int32_t>();
        // Steps over the old block's bytes without comparing them, so that the next value is found
        // at its place.
        if (oldLength > 0)
            m_OldPos += size_t(oldLength);
        if (m_Reading)
        {
            if (!ReadChangeBit())
                m_OK = false; // a block always travels whole
        }
        else
            m_Stream.Write1();
    }
    if (m_Reading)
    {
        // The caller sets length before reading and provides that much room in data; a negative
        // length counts as 0.
        if (!m_Stream.ReadBytes(data, size))
            m_OK = false;
    }
    else
    {
        m_Stream.WriteBytes(data, size);
        m_Changed = true;
    }
    if (m_NewState)
    {
        // Stores the clamped size, which must equal the bytes appended, as the next message skips
        // by it. A block of 5 bytes takes 9 here.
        AppendNew(int32_t(size));
        AppendBytes(data, size);
    }
}

} // namespace Mirel
