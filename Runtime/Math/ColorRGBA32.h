#pragma once

// A colour of four 8-bit channels packed in one 32-bit word: r in byte 0
// (the lowest), then g, b, a.

#include <cstdint>

namespace Mirel
{

struct ColorRGBA32
{
    // Public and in memory order ("r", "g", "b", "a").
    uint8_t r, g, b, a;

    // Serialized as one UInt32 "rgba" (type version 2).
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = GetUInt32();
        transfer.Transfer(rgba, "rgba");
        if (transfer.IsReading())
            *this = ColorRGBA32(rgba);
        transfer.AddMetaFlag(0x2000);
    }

    constexpr ColorRGBA32()
        : r(0)
        , g(0)
        , b(0)
        , a(0)
    {
    }
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA)
        : r(inR)
        , g(inG)
        , b(inB)
        , a(inA)
    {
    }
    explicit ColorRGBA32(uint32_t packed)
        : r(uint8_t(packed))
        , g(uint8_t(packed >> 8))
        , b(uint8_t(packed >> 16))
        , a(uint8_t(packed >> 24))
    {
    }

    uint32_t GetUInt32() const { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24); }

    bool operator==(const ColorRGBA32& c) const { return GetUInt32() == c.GetUInt32(); }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }
};

} // namespace Mirel
