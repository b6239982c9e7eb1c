#include "Platform/prcore/Blitter.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace Mirel
{
namespace prcore
{

namespace
{

// Where one channel sits in a pixel word and how wide it is.
struct Channel
{
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(uint32_t mask_)
        : mask(mask_)
    {
        if (mask == 0)
            return;
        shift = __builtin_ctz(mask);
        bits = __builtin_popcount(mask);
    }

    // The channel's value widened or narrowed to 8 bits, rounded to nearest.
    uint8_t Read(uint32_t pixel) const
    {
        const uint32_t value = (pixel & mask) >> shift;
        if (bits == 8)
            return uint8_t(value);
        if (bits > 8)
            return uint8_t(value >> (bits - 8));
        const uint32_t maximum = (1u << bits) - 1;
        return uint8_t((value * 255 + maximum / 2) / maximum);
    }

    uint32_t Write(uint8_t value) const
    {
        if (mask == 0)
            return 0;
        if (bits == 8)
            return uint32_t(value) << shift;
        const uint32_t maximum = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        const uint32_t scaled = uint32_t((uint64_t(value) * maximum + 127) / 255);
        return (scaled << shift) & mask;
    }
};

// A pixel format's four channels, with how absent ones are filled in.
class Layout
{
public:
    explicit Layout(const PixelFormat& format)
        : m_Bytes(format.GetBytes())
        , m_Red(format.GetRedMask())
        , m_Green(format.GetGreenMask())
        , m_Blue(format.GetBlueMask())
        , m_Alpha(format.GetAlphaMask())
        , m_HasColor(format.HasColor())
        , m_HasAlpha(format.HasAlpha())
    {
        // Channels of whole bytes: reading and writing move bytes only.
        const uint32_t masks[4] = {format.GetRedMask(), format.GetGreenMask(), format.GetBlueMask(),
                                   format.GetAlphaMask()};
        m_WholeBytes = true;
        for (int c = 0; c < 4; ++c)
        {
            m_ChannelByte[c] = -1;
            for (int b = 0; b < m_Bytes; ++b)
                if (masks[c] == 0xFFu << (8 * b))
                    m_ChannelByte[c] = b;
            if (masks[c] != 0 && m_ChannelByte[c] < 0)
                m_WholeBytes = false;
        }
    }

    bool HasWholeByteChannels() const { return m_WholeBytes; }
    // The byte of the pixel that holds channel c (red, green, blue, alpha),
    // -1 when absent; only with whole-byte channels.
    int GetChannelByte(int c) const { return m_ChannelByte[c]; }
    int GetBytes() const { return m_Bytes; }
    bool HasColor() const { return m_HasColor; }
    bool HasAlpha() const { return m_HasAlpha; }

    // Pixels of a row into 8-bit red, green, blue, alpha. A format without
    // alpha is opaque; one without colour (alpha only) is white.
    void ReadRow(const uint8_t* source, int count, uint8_t* rgba) const
    {
        if (m_WholeBytes)
        {
            const int r = m_ChannelByte[0], g = m_ChannelByte[1], b = m_ChannelByte[2], a = m_ChannelByte[3];
            for (int x = 0; x < count; ++x, source += m_Bytes, rgba += 4)
            {
                rgba[0] = r >= 0 ? source[r] : 255;
                rgba[1] = g >= 0 ? source[g] : 255;
                rgba[2] = b >= 0 ? source[b] : 255;
                rgba[3] = a >= 0 ? source[a] : 255;
            }
            return;
        }
        for (int x = 0; x < count; ++x, source += m_Bytes, rgba += 4)
        {
            uint32_t pixel = 0;
            for (int b = 0; b < m_Bytes; ++b)
                pixel |= uint32_t(source[b]) << (8 * b);
            rgba[0] = m_HasColor ? m_Red.Read(pixel) : 255;
            rgba[1] = m_HasColor ? m_Green.Read(pixel) : 255;
            rgba[2] = m_HasColor ? m_Blue.Read(pixel) : 255;
            rgba[3] = m_HasAlpha ? m_Alpha.Read(pixel) : 255;
        }
    }

    // 8-bit red, green, blue, alpha into pixels of a row. An alpha-only
    // format written from an opaque source takes the colour's grey level.
    void WriteRow(const uint8_t* rgba, int count, bool sourceHasAlpha, uint8_t* destination) const
    {
        const bool alphaFromGrey = !m_HasColor && m_HasAlpha && !sourceHasAlpha;
        if (m_WholeBytes && !alphaFromGrey)
        {
            for (int x = 0; x < count; ++x, destination += m_Bytes, rgba += 4)
                for (int c = 0; c < 4; ++c)
                    if (m_ChannelByte[c] >= 0)
                        destination[m_ChannelByte[c]] = rgba[c];
            return;
        }
        for (int x = 0; x < count; ++x, destination += m_Bytes, rgba += 4)
        {
            uint8_t alpha = rgba[3];
            if (alphaFromGrey)
                alpha = uint8_t((rgba[0] * 77u + rgba[1] * 150u + rgba[2] * 29u + 128u) >> 8);
            const uint32_t pixel =
                m_Red.Write(rgba[0]) | m_Green.Write(rgba[1]) | m_Blue.Write(rgba[2]) | m_Alpha.Write(alpha);
            for (int b = 0; b < m_Bytes; ++b)
                destination[b] = uint8_t(pixel >> (8 * b));
        }
    }

private:
    int m_Bytes;
    Channel m_Red, m_Green, m_Blue, m_Alpha;
    bool m_HasColor;
    bool m_HasAlpha;
    bool m_WholeBytes;
    int m_ChannelByte[4];
};

uint8_t* RowOf(const Surface& surface, int y)
{
    return surface.image + ptrdiff_t(y) * surface.pitch;
}

// One row byte for byte, with the pixel sizes known to the compiler.
template <int FromBytes, int ToBytes>
void ShuffleRow(const uint8_t* in, uint8_t* out, int width, const int (&take)[4])
{
    uint8_t fill[4];
    int from[4];
    for (int b = 0; b < ToBytes; ++b)
    {
        fill[b] = take[b] >= 0 ? 0 : 255;
        from[b] = take[b] >= 0 ? take[b] : 0;
    }
    const uint8_t keep[4] = {uint8_t(take[0] >= 0 ? 0xFF : 0), uint8_t(take[1] >= 0 ? 0xFF : 0),
                             uint8_t(take[2] >= 0 ? 0xFF : 0), uint8_t(take[3] >= 0 ? 0xFF : 0)};
    for (int x = 0; x < width; ++x, in += FromBytes, out += ToBytes)
        for (int b = 0; b < ToBytes; ++b)
            out[b] = uint8_t((in[from[b]] & keep[b]) | fill[b]);
}

// Four-byte pixels to four-byte pixels, four at a time in 32-bit lanes.
// Every destination byte is a source byte moved by a shift, or the fill
// (255) of a channel the source lacks; the bytes that move by the same
// distance move together, one shift and one mask each (a rotation such as
// ARGB to RGBA is two). Textures come through here on their way to the
// device (each loaded PNG is ARGB32, the device takes RGBA32).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel words are read little-endian");

struct ByteMoves
{
    // Positive: a right shift in bits; negative: a left shift.
    int shift[4];
    uint32_t mask[4];
    int count = 0;
    uint32_t fill = 0;

    explicit ByteMoves(const int (&take)[4])
    {
        for (int b = 0; b < 4; ++b)
        {
            if (take[b] < 0)
            {
                fill |= 0xFFu << (8 * b);
                continue;
            }
            const int bits = 8 * (take[b] - b);
            int group = 0;
            while (group < count && shift[group] != bits)
                ++group;
            if (group == count)
            {
                shift[count] = bits;
                mask[count] = 0;
                ++count;
            }
            mask[group] |= 0xFFu << (8 * b);
        }
    }

    template <class Word>
    Word Apply(Word pixels, int group) const
    {
        const int bits = shift[group];
        return (bits >= 0 ? pixels >> bits : pixels << -bits) & mask[group];
    }
};

template <int Groups>
void ShuffleRow4(const uint8_t* in, uint8_t* out, int width, const ByteMoves& moves)
{
    typedef uint32_t Lanes __attribute__((vector_size(16)));
    int x = 0;
    for (; x + 4 <= width; x += 4, in += 16, out += 16)
    {
        Lanes pixels;
        std::memcpy(&pixels, in, 16);
        Lanes result = {moves.fill, moves.fill, moves.fill, moves.fill};
        for (int group = 0; group < Groups; ++group)
            result |= moves.Apply(pixels, group);
        std::memcpy(out, &result, 16);
    }
    for (; x < width; ++x, in += 4, out += 4)
    {
        uint32_t pixel;
        std::memcpy(&pixel, in, 4);
        uint32_t result = moves.fill;
        for (int group = 0; group < Groups; ++group)
            result |= moves.Apply(pixel, group);
        std::memcpy(out, &result, 4);
    }
}

void ShuffleRow4(const uint8_t* in, uint8_t* out, int width, const ByteMoves& moves)
{
    switch (moves.count)
    {
    case 0:
        ShuffleRow4<0>(in, out, width, moves);
        break;
    case 1:
        ShuffleRow4<1>(in, out, width, moves);
        break;
    case 2:
        ShuffleRow4<2>(in, out, width, moves);
        break;
    case 3:
        ShuffleRow4<3>(in, out, width, moves);
        break;
    default:
        ShuffleRow4<4>(in, out, width, moves);
        break;
    }
}

void CopyOrConvert(const Surface& destination, const Surface& source, int width, int height)
{
    if (destination.format == source.format)
    {
        const size_t bytes = size_t(width) * size_t(source.format.GetBytes());
        for (int y = 0; y < height; ++y)
            std::memmove(RowOf(destination, y), RowOf(source, y), bytes);
        return;
    }
    const Layout from(source.format);
    const Layout to(destination.format);
    if (from.HasWholeByteChannels() && to.HasWholeByteChannels() && (to.HasColor() || from.HasAlpha()))
    {
        // Byte for byte: each destination byte comes from a source byte or
        // is the fill value (255) of a channel the source lacks.
        int take[4] = {-1, -1, -1, -1};
        for (int c = 0; c < 4; ++c)
            if (to.GetChannelByte(c) >= 0)
                take[to.GetChannelByte(c)] = from.HasColor() || c == 3 ? from.GetChannelByte(c) : -1;
        const int toBytes = to.GetBytes(), fromBytes = from.GetBytes();
        const ByteMoves moves(take);
        for (int y = 0; y < height; ++y)
        {
            const uint8_t* in = RowOf(source, y);
            uint8_t* out = RowOf(destination, y);
            if (fromBytes == 4 && toBytes == 4)
                ShuffleRow4(in, out, width, moves);
            else if (fromBytes == 3 && toBytes == 4)
                ShuffleRow<3, 4>(in, out, width, take);
            else if (fromBytes == 4 && toBytes == 3)
                ShuffleRow<4, 3>(in, out, width, take);
            else
                for (int x = 0; x < width; ++x, in += fromBytes, out += toBytes)
                    for (int b = 0; b < toBytes; ++b)
                        out[b] = take[b] >= 0 ? in[take[b]] : 255;
        }
        return;
    }
    std::vector<uint8_t> rgba(size_t(width) * 4);
    for (int y = 0; y < height; ++y)
    {
        from.ReadRow(RowOf(source, y), width, rgba.data());
        to.WriteRow(rgba.data(), width, source.format.HasAlpha(), RowOf(destination, y));
    }
}

// Source coordinate of a destination pixel's centre, in 16.16 fixed point,
// clamped to the source's first and last pixel.
int64_t SourceCoordinate(int destination, int destinationSize, int sourceSize)
{
    const int64_t centre = ((int64_t(2 * destination + 1) * sourceSize) << 16) / (2 * int64_t(destinationSize));
    return std::clamp<int64_t>(centre - 0x8000, 0, int64_t(sourceSize - 1) << 16);
}

// The two source rows that a destination row blends, kept while the next
// destination rows read them: moving down a row keeps the one shared, so each
// source row is made once.
template <typename T>
class TwoRowCache
{
public:
    explicit TwoRowCache(size_t values)
        : m_Rows{std::vector<T>(values), std::vector<T>(values)}
    {
    }

    // Source row y in slot 0 (upper) or 1 (lower); fill(y, row) makes it
    // when neither slot holds it.
    template <typename Fill>
    const T* Get(int slot, int y, Fill fill)
    {
        if (m_Cached[slot] == y)
            return m_Rows[slot].data();
        if (m_Cached[1 - slot] == y)
        {
            std::swap(m_Rows[0], m_Rows[1]);
            std::swap(m_Cached[0], m_Cached[1]);
            return m_Rows[slot].data();
        }
        fill(y, m_Rows[slot].data());
        m_Cached[slot] = y;
        return m_Rows[slot].data();
    }

private:
    std::vector<T> m_Rows[2];
    int m_Cached[2] = {-1, -1};
};

// Bilinear resampling of a format whose every byte is a whole channel,
// into the same format: each byte is blended on its own, with the
// arithmetic of the general path below (whose conversions would only move
// the same bytes to and from 8-bit channels).
template <int Bytes>
void ResampleBytes(const Surface& destination, const Surface& source)
{
    const size_t rowValues = size_t(destination.width) * Bytes;
    std::vector<int> left(size_t(destination.width)), right(size_t(destination.width));
    std::vector<uint32_t> weight(size_t(destination.width));
    for (int x = 0; x < destination.width; ++x)
    {
        const int64_t u = SourceCoordinate(x, destination.width, source.width);
        left[size_t(x)] = int(u >> 16) * Bytes;
        right[size_t(x)] = std::min(int(u >> 16) + 1, source.width - 1) * Bytes;
        weight[size_t(x)] = uint32_t((u >> 8) & 0xFF);
    }
    // Source rows blended across (each value below 2^16).
    TwoRowCache<uint32_t> rows(rowValues);
    auto blendAcross = [&](int y, uint32_t* out)
    {
        const uint8_t* in = RowOf(source, y);
        for (int x = 0; x < destination.width; ++x, out += Bytes)
        {
            const uint32_t fx = weight[size_t(x)];
            const uint8_t* a = in + left[size_t(x)];
            const uint8_t* b = in + right[size_t(x)];
            for (int byte = 0; byte < Bytes; ++byte)
                out[byte] = a[byte] * (256 - fx) + b[byte] * fx;
        }
    };
    for (int y = 0; y < destination.height; ++y)
    {
        const int64_t v = SourceCoordinate(y, destination.height, source.height);
        const int top = int(v >> 16);
        const uint32_t fy = uint32_t((v >> 8) & 0xFF);
        const uint32_t* high = rows.Get(0, top, blendAcross);
        const uint32_t* low = rows.Get(1, std::min(top + 1, source.height - 1), blendAcross);
        uint8_t* out = RowOf(destination, y);
        for (size_t i = 0; i < rowValues; ++i)
            out[i] = uint8_t((high[i] * (256 - fy) + low[i] * fy + 0x8000) >> 16);
    }
}

// True when every byte of the format's pixel is one whole channel.
bool IsAllWholeByteChannels(const PixelFormat& format)
{
    const uint32_t masks[4] = {format.GetRedMask(), format.GetGreenMask(), format.GetBlueMask(), format.GetAlphaMask()};
    for (int b = 0; b < format.GetBytes(); ++b)
    {
        bool found = false;
        for (uint32_t mask : masks)
            found = found || mask == 0xFFu << (8 * b);
        if (!found)
            return false;
    }
    uint32_t all = 0;
    for (uint32_t mask : masks)
        all |= mask;
    return format.GetBits() == 32 ? all == 0xFFFFFFFFu : all == (1u << format.GetBits()) - 1;
}

void Resample(const Surface& destination, const Surface& source)
{
    if (destination.format == source.format && IsAllWholeByteChannels(source.format))
    {
        switch (source.format.GetBytes())
        {
        case 4:
            return ResampleBytes<4>(destination, source);
        case 3:
            return ResampleBytes<3>(destination, source);
        case 2:
            return ResampleBytes<2>(destination, source);
        case 1:
            return ResampleBytes<1>(destination, source);
        }
    }
    const Layout from(source.format);
    const Layout to(destination.format);
    const int sourceWidth = source.width;
    // Source rows converted to 8-bit channels.
    TwoRowCache<uint8_t> rows(size_t(sourceWidth) * 4);
    auto convert = [&](int y, uint8_t* out) { from.ReadRow(RowOf(source, y), sourceWidth, out); };

    std::vector<int> left(size_t(destination.width)), right(size_t(destination.width)),
        weight(size_t(destination.width));
    for (int x = 0; x < destination.width; ++x)
    {
        const int64_t u = SourceCoordinate(x, destination.width, source.width);
        left[size_t(x)] = int(u >> 16);
        right[size_t(x)] = std::min(left[size_t(x)] + 1, source.width - 1);
        weight[size_t(x)] = int((u >> 8) & 0xFF);
    }

    std::vector<uint8_t> out(size_t(destination.width) * 4);
    for (int y = 0; y < destination.height; ++y)
    {
        const int64_t v = SourceCoordinate(y, destination.height, source.height);
        const int top = int(v >> 16);
        const int bottom = std::min(top + 1, source.height - 1);
        const uint32_t fy = uint32_t((v >> 8) & 0xFF);
        const uint8_t* upper = rows.Get(0, top, convert);
        const uint8_t* lower = rows.Get(1, bottom, convert);
        for (int x = 0; x < destination.width; ++x)
        {
            const uint32_t fx = uint32_t(weight[size_t(x)]);
            const uint8_t* a = upper + left[size_t(x)] * 4;
            const uint8_t* b = upper + right[size_t(x)] * 4;
            const uint8_t* c = lower + left[size_t(x)] * 4;
            const uint8_t* d = lower + right[size_t(x)] * 4;
            for (int channel = 0; channel < 4; ++channel)
            {
                const uint32_t high = a[channel] * (256 - fx) + b[channel] * fx;
                const uint32_t low = c[channel] * (256 - fx) + d[channel] * fx;
                out[size_t(x) * 4 + size_t(channel)] = uint8_t((high * (256 - fy) + low * fy + 0x8000) >> 16);
            }
        }
        to.WriteRow(out.data(), destination.width, source.format.HasAlpha(), RowOf(destination, y));
    }
}

bool IsEmpty(const Surface& surface)
{
    return surface.image == nullptr || surface.width <= 0 || surface.height <= 0;
}

} // namespace

bool Blit(const Surface& destination, const Surface& source, int mode)
{
    if (IsEmpty(destination) || IsEmpty(source))
        return false;
    if (source.format.IsFloat() || destination.format.IsFloat())
    {
        ErrorString("Float blitting is not supported in the standalone player");
        return false;
    }
    if (!source.format.IsConvertible() || !destination.format.IsConvertible())
        return false;
    switch (mode)
    {
    case kBlitCopy:
        CopyOrConvert(destination, source, std::min(destination.width, source.width),
                      std::min(destination.height, source.height));
        return true;
    case kBlitBilinear:
        if (destination.width == source.width && destination.height == source.height)
            CopyOrConvert(destination, source, source.width, source.height);
        else
            Resample(destination, source);
        return true;
    default:
        return false;
    }
}

} // namespace prcore
} // namespace Mirel
