#pragma once

// Moves values between an object and a bit stream, in one direction per use
// (writing a message or reading one). With a delta state (a byte image of
// the values last sent to, or received from, one peer, in packing order) a
// value that did not change costs one bit: a change bit 0. Floats count as
// unchanged while they stay within their maximum delta of the delta state's
// value, which then keeps the old value, so small drifts add up against it.
//
// The delta state stores, in this device's byte order: a bool or byte in 1
// byte, 32-bit numbers and floats in 4, a view ID in 12 (its three words), a
// byte block as its 32-bit length and its bytes. Reading past the old
// state's end yields zeros. On the stream: a bool is 1 bit, a byte 8, 32-bit
// numbers and floats 32 in network byte order, a view ID its compact form,
// a byte block its bytes without a length.
//
// One packer serves one message. After use, `IsChanged` tells a writer
// whether anything differs from the delta state (always, without one), and
// `IsOK` a reader whether every read succeeded.

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirel
{

class BitStream;

class StatePacker
{
public:
    // Without a delta state.
    StatePacker(BitStream& stream, bool reading);
    // With one: newState receives this message's state; oldState is the
    // previous one (may be null with size 0).
    StatePacker(BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* oldState, size_t oldStateSize,
                bool reading);

    bool IsReading() const { return m_Reading; }
    bool IsWriting() const { return !m_Reading; }
    bool IsChanged() const { return m_Changed; }
    bool IsOK() const { return m_OK; }
    bool HasDeltaState() const { return m_NewState != nullptr; }

    void Serialize(bool& value);
    void Serialize(uint8_t& value);
    void Serialize(int8_t& value);
    void Serialize(int32_t& value);
    void Serialize(uint32_t& value);
    void Serialize(float& value, float maxDelta);
    void Serialize(Vector3f& value, float maxDelta);
    void Serialize(Quaternionf& value, float maxDelta);
    void Serialize(NetworkViewID& value);
    // A block of bytes without its length on the stream: the reader knows
    // the length. With a delta state a block always counts as changed and
    // travels whole (its change bit is always 1).
    void Serialize(uint8_t* data, int32_t& length);

private:
    template <class T>
    T ReadOld();
    template <class T>
    void AppendNew(const T& value);
    void AppendBytes(const void* data, size_t size);
    template <class T>
    void SerializeNumber(T& value);
    bool ReadChangeBit();

    BitStream& m_Stream;
    const uint8_t* m_OldState = nullptr;
    size_t m_OldSize = 0;
    size_t m_OldPos = 0;
    std::vector<uint8_t>* m_NewState = nullptr;
    bool m_Changed = false;
    bool m_Reading;
    bool m_OK = true;
};

} // namespace Mirel
