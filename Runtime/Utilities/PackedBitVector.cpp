/*
 * Packs integers, floats and quaternions into one contiguous bit stream and restores them. Each
 * pack routine settles the item count and width, sizes m_Data to zeros and then appends through
 * BitWriter. Each unpack routine first has FindInconsistency compare the length of m_Data with the
 * shape, because BitReader checks no bounds, and then reads the same widths in the same order.
 * Floats and quaternion components share Quantise and MaxValueForBits, so both directions must use
 * the same scale.
 */
#include "Runtime/Utilities/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Mirel
{

namespace
{

// Appends values to a zero-filled stream, least significant bit first.
class BitWriter
{
public:
    explicit BitWriter(std::vector<unsigned char>& data)
        : m_Data(data)
    {
    }
    void Write(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++m_Bit)
        {
            // Bits are ORed in and none is cleared, hence the zero-filled stream. Writing 5 in 3
            // bits at m_Bit 6 sets bit 6 of byte 0 and bit 0 of byte 1.
            if (value & (uint32_t(1) << i))
                m_Data[size_t(m_Bit >> 3)] |= static_cast<unsigned char>(1u << (m_Bit & 7));
        }
    }

private:
    std::vector<unsigned char>& m_Data;
    uint64_t m_Bit = 0;
};

// Reads values back; the caller has checked that the stream is long enough.
class BitReader
{
public:
    BitReader(const std::vector<unsigned char>& data, uint64_t startBit)
        : m_Data(data)
        , m_Bit(startBit)
    {
    }
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++m_Bit)
        {
            if (m_Data[size_t(m_Bit >> 3)] & (1u << (m_Bit & 7)))
                value |= uint32_t(1) << i;
        }
        return value;
    }

private:
    const std::vector<unsigned char>& m_Data;
    uint64_t m_Bit;
};

uint32_t MaxValueForBits(int bits)
{
    // Shifting a 32-bit value by 32 is undefined, so the full width is handled apart. Width 3
    // gives 7 and width 0 gives 0.
    return bits >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << bits) - 1;
}

// trunc(maxValue * clamp(x, 0, 1)); NaN stores 0.
uint32_t Quantise(float x, uint32_t maxValue)
{
    // The negated comparison also catches NaN, for which x >= 0 is false.
    if (!(x >= 0.0f))
        x = 0.0f;
    if (x > 1.0f)
        x = 1.0f;
    const float scaled = float(maxValue) * x;
    const uint64_t stored = uint64_t(scaled);
    // At 32 bits float(maxValue) rounds up to 4294967296, so x = 1 lands one above maxValue; the
    // 64-bit value holds that and is cut back here.
    return stored > maxValue ? maxValue : uint32_t(stored);
}

void ResizeZeroed(std::vector<unsigned char>& data, uint64_t numItems, int bitSize)
{
    // assign discards the old contents, so packing into a used vector also starts from zeros.
    data.assign(size_t(PackedBits::PackedByteCount(numItems, uint64_t(bitSize))), 0);
}

} // namespace

std::string PackedBits::FindInconsistency(uint64_t numItems, int bitSize, size_t dataSize)
{
    if (bitSize < 0 || bitSize > kMaxBitSize)
        return "m_BitSize " + std::to_string(bitSize) + " is above " + std::to_string(kMaxBitSize);
    const uint64_t needed = PackedByteCount(numItems, uint64_t(bitSize));
    // Surplus bytes are accepted. Ten items of 3 bits take 30 bits, so 4 bytes are enough.
    if (dataSize < needed)
        return "m_Data holds " + std::to_string(dataSize) + " bytes, " + std::to_string(needed) +
               " are needed for m_NumItems " + std::to_string(numItems) + " of " + std::to_string(bitSize) + " bits";
    return std::string();
}

// --- integers ---

void PackedBitVectorInt::PackInts(const uint32_t* values, size_t count)
{
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, values[i]);
    int bits = 0;
    // Finds the smallest width whose power of two exceeds the largest value: 7 needs 3 bits, 8
    // needs 4. If all values are 0 the width is 0 and m_Data stays empty.
    while (bits < 32 && (uint64_t(1) << bits) <= uint64_t(largest))
        ++bits;
    m_NumItems = uint32_t(count);
    m_BitSize = uint8_t(bits);
    ResizeZeroed(m_Data, count, bits);
    BitWriter writer(m_Data);
    for (size_t i = 0; i < count; ++i)
        writer.Write(values[i], bits);
}

bool PackedBitVectorInt::UnpackInts(uint32_t* out) const
{
    if (!FindInconsistency().empty())
        return false;
    BitReader reader(m_Data, 0);
    // At width 0 Read returns 0 without touching m_Data, which restores an all-zero array from an
    // empty stream.
    for (uint32_t i = 0; i < m_NumItems; ++i)
        out[i] = reader.Read(m_BitSize);
    return true;
}

// --- floats ---

void PackedBitVectorFloat::PackFloats(const float* values, size_t count, int bitSize, bool adjust)
{
    // No values leave the start at +infinity and the range at -infinity.
    float smallest = std::numeric_limits<float>::infinity();
    float largest = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < count; ++i)
    {
        // A NaN compares false and leaves both bounds as they were.
        smallest = std::min(smallest, values[i]);
        largest = std::max(largest, values[i]);
    }
    m_Start = smallest;
    m_Range = largest - smallest;
    // The width follows the range: one bit more per doubling, one less per
    // halving. A range of 0 (or none) keeps the width asked for: every value
    // is the start, and a width of 0 would decode to not-a-number.
    if (adjust && std::isfinite(m_Range) && m_Range > 0.0f)
        bitSize += int(std::ceil(std::log2(m_Range)));
    // With adjust, a range of 5 turns a request for 10 bits into 13, and a range of 0.25 turns it
    // into 8. The clamp keeps extreme ranges within the widths the stream supports.
    bitSize = std::min(std::max(bitSize, 0), PackedBits::kMaxBitSize);
    m_BitSize = uint8_t(bitSize);
    m_NumItems = uint32_t(count);
    ResizeZeroed(m_Data, count, bitSize);

    const uint32_t maxValue = MaxValueForBits(bitSize);
    // For a range of 0 the scale is infinite and 0 times it is NaN, which Quantise stores as 0;
    // unpacking then yields m_Start.
    const float scale = 1.0f / m_Range;
    BitWriter writer(m_Data);
    for (size_t i = 0; i < count; ++i)
        writer.Write(Quantise((values[i] - m_Start) * scale, maxValue), bitSize);
}

bool PackedBitVectorFloat::UnpackFloats(float* out, size_t first, int count) const
{
    if (!FindInconsistency().empty() || first > m_NumItems)
        return false;
    // Any negative count means the rest of the items. The subtraction cannot wrap, since first was
    // checked above; first equal to m_NumItems is valid and yields nothing.
    const size_t items = count < 0 ? m_NumItems - first : size_t(count);
    if (items > m_NumItems - first)
        return false;
    const float scale = 1.0f / m_Range;
    // The divisor is maxValue / m_Range: at 8 bits over a range of 2 it is 127.5, so a stored 255
    // decodes to m_Start + 2.
    const float divisor = scale * float(MaxValueForBits(m_BitSize));
    // Items have no padding, so item 5 at 9 bits starts at bit 45, which is bit 5 of byte 5.
    BitReader reader(m_Data, uint64_t(first) * m_BitSize);
    for (size_t i = 0; i < items; ++i)
    {
        // Values of no bits at all are the start (the formula would divide
        // 0 by 0).
        const uint32_t stored = reader.Read(m_BitSize);
        out[i] = m_BitSize == 0 ? m_Start : float(stored) / divisor + m_Start;
    }
    return true;
}

// --- quaternions ---

void PackedBitVectorQuat::PackQuats(const Quaternionf* values, size_t count)
{
    m_NumItems = uint32_t(count);
    ResizeZeroed(m_Data, count, 32);
    BitWriter writer(m_Data);
    for (size_t i = 0; i < count; ++i)
    {
        const float q[4] = {values[i].x, values[i].y, values[i].z, values[i].w};
        const float ax = std::fabs(q[0]);
        const float ay = std::fabs(q[1]);
        const float az = std::fabs(q[2]);
        const float aw = std::fabs(q[3]);
        int dropped;
        // The component of largest magnitude is dropped, because recovering it by square root
        // loses least precision when it is large. On a tie the lower index is dropped.
        if (aw > std::max(ax, std::max(ay, az)))
            dropped = 3;
        else if (az > std::max(ax, ay))
            dropped = 2;
        else if (ax >= ay)
            dropped = 0;
        else
            dropped = 1;
        // The square root gives no sign, so bit 2 keeps it; a dropped negative w gives header 7.
        const uint32_t header = uint32_t(dropped) | (q[dropped] < 0.0f ? 4u : 0u);
        writer.Write(header, 3);
        for (int c = 0; c < 4; ++c)
        {
            if (c == dropped)
                continue;
            // The widths add up to 3 + 9 + 10 + 10 = 32. The 9-bit component follows the dropped
            // one cyclically, so dropping w narrows x; UnpackQuats must apply the same rule.
            const int bits = c == (dropped + 1) % 4 ? 9 : 10;
            writer.Write(Quantise((q[c] + 1.0f) * 0.5f, MaxValueForBits(bits)), bits);
        }
    }
}

bool PackedBitVectorQuat::UnpackQuats(Quaternionf* out) const
{
    if (!FindInconsistency().empty())
        return false;
    BitReader reader(m_Data, 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
    {
        const uint32_t header = reader.Read(3);
        const int dropped = int(header & 3);
        float q[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        float sumOfSquares = 0.0f;
        for (int c = 0; c < 4; ++c)
        {
            if (c == dropped)
                continue;
            const int bits = c == (dropped + 1) % 4 ? 9 : 10;
            const uint32_t stored = reader.Read(bits);
            // Maps the stored integer back to [-1, 1]: in 10 bits 1023 gives 1, while an original
            // 0 was truncated to 511 and returns as about -0.001.
            q[c] = float(double(stored) / (double(MaxValueForBits(bits)) * 0.5) - 1.0);
            sumOfSquares += q[c] * q[c];
        }
        // Damaged data may hold components whose squares pass 1: the dropped
        // component is then 0, never NaN.
        q[dropped] = std::sqrt(std::max(1.0f - sumOfSquares, 0.0f));
        if (header & 4)
            q[dropped] = -q[dropped];
        out[i] = Quaternionf(q[0], q[1], q[2], q[3]);
    }
    return true;
}

} // namespace Mirel
