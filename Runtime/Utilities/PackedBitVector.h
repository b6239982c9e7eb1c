#pragma once

// Bit-packed vectors of unsigned integers, quantised floats and unit
// quaternions, shared by compressed animation curves and compressed meshes.
// All three are serialized as "PackedBitVector" and keep one bit stream:
// values follow one another with no gap, bit k of the stream is bit (k mod 8)
// of byte (k div 8) of m_Data, and each value is written least significant
// bit first. n values of b bits take exactly ceil(n * b / 8) bytes.
//
// Vectors read from files are checked as they are read: a bit size above 32
// or data shorter than the packed length marks the data corrupted with a
// message that names the field, and leaves the vector empty. The unpack
// routines check the same and write nothing for an inconsistent vector, so
// no unpack ever reads past m_Data.

#include "Runtime/Math/Quaternionf.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

namespace PackedBits
{
constexpr int kMaxBitSize = 32;
// Bytes that n values of b bits take.
inline uint64_t PackedByteCount(uint64_t numItems, uint64_t bitSize)
{
    return (numItems * bitSize + 7) / 8;
}
// Why a vector of that shape cannot be unpacked (naming the field at fault),
// or an empty string when it can.
std::string FindInconsistency(uint64_t numItems, int bitSize, size_t dataSize);
} // namespace PackedBits

// Unsigned integers of m_BitSize bits each: ceil(log2(max + 1)) of the
// largest value packed.
struct PackedBitVectorInt
{
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    std::vector<unsigned char> m_Data;

    void PackInts(const uint32_t* values, size_t count);
    // All m_NumItems values into out (room for m_NumItems), each masked to
    // m_BitSize bits; false, nothing written, when the vector is inconsistent.
    bool UnpackInts(uint32_t* out) const;
    std::string FindInconsistency() const
    {
        return PackedBits::FindInconsistency(m_NumItems, m_BitSize, m_Data.size());
    }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Floats quantised to m_BitSize bits over [m_Start, m_Start + m_Range].
struct PackedBitVectorFloat
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;
    std::vector<unsigned char> m_Data;

    // With adjust set the bit size first grows by ceil(log2(range)); the
    // result is at most 32.
    void PackFloats(const float* values, size_t count, int bitSize, bool adjust);
    // count values from item first on (count -1: all m_NumItems) into out;
    // false, nothing written, when the range lies outside the items or the
    // vector is inconsistent.
    bool UnpackFloats(float* out, size_t first = 0, int count = -1) const;
    std::string FindInconsistency() const
    {
        return PackedBits::FindInconsistency(m_NumItems, m_BitSize, m_Data.size());
    }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Unit quaternions, 32 bits each: a 3-bit header (the index of the dropped
// largest component and its sign), then the three others in index order,
// the one after the dropped index in 9 bits, the other two in 10.
struct PackedBitVectorQuat
{
    uint32_t m_NumItems = 0;
    std::vector<unsigned char> m_Data;

    void PackQuats(const Quaternionf* values, size_t count);
    // All m_NumItems quaternions into out; false, nothing written, when the
    // vector is inconsistent.
    bool UnpackQuats(Quaternionf* out) const;
    std::string FindInconsistency() const { return PackedBits::FindInconsistency(m_NumItems, 32, m_Data.size()); }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

namespace PackedBits
{
// After a read: an inconsistent vector marks the data corrupted (the message
// names the field) and becomes empty.
template <class TransferFunction, class Vector>
void CheckAfterRead(TransferFunction& transfer, Vector& vector)
{
    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.HasError())
        {
            vector = Vector();
            return;
        }
        const std::string problem = vector.FindInconsistency();
        if (!problem.empty())
        {
            transfer.ReportInvalidField("[PackedBitVector: " + problem + "]");
            vector = Vector();
        }
    }
}
} // namespace PackedBits

template <class TransferFunction>
void PackedBitVectorInt::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
    PackedBits::CheckAfterRead(transfer, *this);
}

template <class TransferFunction>
void PackedBitVectorFloat::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
    PackedBits::CheckAfterRead(transfer, *this);
}

template <class TransferFunction>
void PackedBitVectorQuat::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    PackedBits::CheckAfterRead(transfer, *this);
}

} // namespace Mirel
