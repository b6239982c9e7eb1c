#pragma once

// Two-component float vector: screen positions and sizes.

namespace Mirel
{

struct Vector2f
{
    // Public and in serialized order ("x", "y").
    float x, y;

    constexpr Vector2f()
        : x(0.0f)
        , y(0.0f)
    {
    }
    constexpr Vector2f(float inX, float inY)
        : x(inX)
        , y(inY)
    {
    }

    // Exact comparison: 0 equals -0, and a vector holding a NaN differs even from itself.
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }
};

} // namespace Mirel
