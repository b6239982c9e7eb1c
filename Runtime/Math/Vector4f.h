/*
 * Keeps four adjacent floats with a smaller set of operators than Vector3f, and treats w like any
 * other component throughout. Sums, scaling and Dot therefore include it, and no division by w
 * takes place here.
 */
#pragma once

// Four-component float vector: tangents with handedness, homogeneous points.

#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

struct Vector4f
{
    // Public and in serialized order ("x", "y", "z", "w").
    float x, y, z, w;

    static const char* GetTypeString() { return "Vector4f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    // w starts at 0 here, unlike the default Quaternionf, whose w is 1.
    constexpr Vector4f()
        : x(0.0f)
        , y(0.0f)
        , z(0.0f)
        , w(0.0f)
    {
    }
    constexpr Vector4f(float inX, float inY, float inZ, float inW)
        : x(inX)
        , y(inY)
        , z(inZ)
        , w(inW)
    {
    }
    // In homogeneous use, w = 1 makes v a point that translation moves, and w = 0 a direction that
    // it leaves alone.
    constexpr Vector4f(const Vector3f& v, float inW)
        : x(v.x)
        , y(v.y)
        , z(v.z)
        , w(inW)
    {
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // Index 3 is w; the index is unchecked and relies on the order of the fields.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }

    bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4f& v) const { return !(*this == v); }
};

inline Vector4f operator+(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Vector4f operator-(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Vector4f operator*(const Vector4f& v, float s)
{
    return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s);
}
// For a three-component result, w must be 0 in at least one operand.
inline float Dot(const Vector4f& a, const Vector4f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

} // namespace Mirel
