/*
 * Holds a colour as four floats, serializes it channel by channel and converts it to and from the
 * packed 8-bit form. The arithmetic treats alpha like the other channels and does not clamp, so
 * intermediate results may leave [0, 1]; the conversion to bytes brings them back into range.
 */
#pragma once

// A colour of four float channels, nominally in [0, 1].

#include "Runtime/Math/ColorRGBA32.h"

namespace Mirel
{

struct ColorRGBAf
{
    // Public and in serialized order ("r", "g", "b", "a").
    float r, g, b, a;

    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }

    constexpr ColorRGBAf()
        : r(0.0f)
        , g(0.0f)
        , b(0.0f)
        , a(0.0f)
    {
    }
    // Alpha defaults to 1 here, while the default constructor leaves it at 0.
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f)
        : r(inR)
        , g(inG)
        , b(inB)
        , a(inA)
    {
    }

    // Indexing past r through this pointer relies on the four channels staying adjacent and in
    // this order.
    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    // Exact comparison without tolerance; a NaN channel makes a colour unequal even to itself.
    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    // Each channel divided by 255 (so 255 gives exactly 1).
    static ColorRGBAf FromRGBA32(const ColorRGBA32& c)
    {
        return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
    // Each channel clamped to [0, 1], times 255, plus 0.5, truncated.
    ColorRGBA32 ToColorRGBA32() const { return ColorRGBA32(ToByte(r), ToByte(g), ToByte(b), ToByte(a)); }

private:
    static uint8_t ToByte(float v)
    {
        // The negated test also sends NaN to 0.
        if (!(v > 0.0f))
            v = 0.0f;
        else if (v > 1.0f)
            v = 1.0f;
        // The clamp above keeps the cast in range: 1 becomes 255.5 and is cut to 255, while 0.5
        // becomes 128.
        return uint8_t(v * 255.0f + 0.5f);
    }
};

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& c, float s)
{
    return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}
inline ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}
inline ColorRGBAf Lerp(const ColorRGBAf& from, const ColorRGBAf& to, float t)
{
    // t is not clamped: from 0.2 to 0.4 with t = 2 extrapolates to 0.6.
    return from + (to - from) * t;
}

} // namespace Mirel
