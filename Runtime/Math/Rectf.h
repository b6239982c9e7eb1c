#pragma once

// An axis-aligned rectangle: position of its minimum corner and its size.

#include "Runtime/Math/Vector2f.h"

namespace Mirel
{

struct Rectf
{
    // Public and in serialized order ("x", "y", "width", "height").
    float x, y, width, height;

    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }

    constexpr Rectf()
        : x(0.0f)
        , y(0.0f)
        , width(0.0f)
        , height(0.0f)
    {
    }
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX)
        , y(inY)
        , width(inWidth)
        , height(inHeight)
    {
    }

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    Vector2f GetPosition() const { return Vector2f(x, y); }
    Vector2f GetSize() const { return Vector2f(width, height); }

    bool operator==(const Rectf& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const Rectf& o) const { return !(*this == o); }

    // Becomes the intersection with other; no overlap gives a zero size.
    void Clip(const Rectf& other);
};

} // namespace Mirel
