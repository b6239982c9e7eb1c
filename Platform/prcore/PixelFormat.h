#pragma once

// A pixel layout as the converter sees it: the bits a pixel occupies and
// where each channel sits inside the pixel's little-endian word. A channel
// whose mask is zero is absent.

#include <cstdint>

namespace Mirel
{
namespace prcore
{

enum PixelFormatFlags : uint32_t
{
    kPixelFormatInteger = 0x1, // masked integer channels, the layouts the converter handles
    kPixelFormatFloat = 0x2,   // floating-point channels, refused by the converter
};

class PixelFormat
{
public:
    PixelFormat() = default;
    PixelFormat(int bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask, uint32_t flags)
        : m_Bits(bits)
        , m_RedMask(redMask)
        , m_GreenMask(greenMask)
        , m_BlueMask(blueMask)
        , m_AlphaMask(alphaMask)
        , m_Flags(flags)
    {
    }

    int GetBits() const { return m_Bits; }
    int GetBytes() const { return m_Bits / 8; }
    uint32_t GetRedMask() const { return m_RedMask; }
    uint32_t GetGreenMask() const { return m_GreenMask; }
    uint32_t GetBlueMask() const { return m_BlueMask; }
    uint32_t GetAlphaMask() const { return m_AlphaMask; }
    uint32_t GetFlags() const { return m_Flags; }

    bool IsFloat() const { return (m_Flags & kPixelFormatFloat) != 0; }
    bool HasColor() const { return (m_RedMask | m_GreenMask | m_BlueMask) != 0; }
    bool HasAlpha() const { return m_AlphaMask != 0; }
    // Whole bytes of 1 to 4 per pixel with integer channels: what a blit can
    // read and write.
    bool IsConvertible() const
    {
        return (m_Flags & kPixelFormatInteger) != 0 && !IsFloat() && m_Bits % 8 == 0 && m_Bits >= 8 && m_Bits <= 32 &&
               (HasColor() || HasAlpha());
    }

    bool operator==(const PixelFormat& other) const
    {
        return m_Bits == other.m_Bits && m_RedMask == other.m_RedMask && m_GreenMask == other.m_GreenMask &&
               m_BlueMask == other.m_BlueMask && m_AlphaMask == other.m_AlphaMask && m_Flags == other.m_Flags;
    }
    bool operator!=(const PixelFormat& other) const { return !(*this == other); }

private:
    int m_Bits = 0;
    uint32_t m_RedMask = 0;
    uint32_t m_GreenMask = 0;
    uint32_t m_BlueMask = 0;
    uint32_t m_AlphaMask = 0;
    uint32_t m_Flags = 0;
};

} // namespace prcore
} // namespace Mirel
