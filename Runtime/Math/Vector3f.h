/*
 * Keeps three adjacent floats with component-wise arithmetic and the usual geometric products.
 * SqrMagnitude and Magnitude are built on Dot, and the two normalising functions and
 * CompareApproximately on those. Normalize divides without a check, while NormalizeSafe tests the
 * length first. The perpendicular-vector helpers are only declared here, as are the constants,
 * which cannot be defined inside their own still incomplete type.
 */
#pragma once

// Three-component float vector: positions, directions, scales and extents.

#include "Runtime/Math/FloatMath.h"

namespace Mirel
{

struct Vector3f
{
    // Public and in serialized order ("x", "y", "z").
    float x, y, z;

    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        // Vector2f and Vector4f do not add this flag; Quaternionf adds the same one.
        transfer.AddMetaFlag(0x2000);
    }

    constexpr Vector3f()
        : x(0.0f)
        , y(0.0f)
        , z(0.0f)
    {
    }
    constexpr Vector3f(float inX, float inY, float inZ)
        : x(inX)
        , y(inY)
        , z(inZ)
    {
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // Index 0 is x, 1 is y and 2 is z, without a range check. Loops over the axes rely on the
    // fields staying adjacent and in this order.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    void Set(float inX, float inY, float inZ)
    {
        x = inX;
        y = inY;
        z = inZ;
    }

    // Exact, with no tolerance; use CompareApproximately for values that come out of a
    // calculation.
    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Each component is divided directly, not multiplied by a rounded reciprocal. A zero divisor
    // is not caught.
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    static const Vector3f infinity;
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};

inline Vector3f operator+(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3f operator-(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3f operator*(const Vector3f& v, float s)
{
    return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator*(float s, const Vector3f& v)
{
    return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator/(const Vector3f& v, float s)
{
    return Vector3f(v.x / s, v.y / s, v.z / s);
}

// Component-wise product.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}
inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the operands sets the sign: x cross y gives z, and y cross x gives -z. Parallel
// inputs give zero, so a caller must check the length before normalising the result.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(Dot(v, v));
}
// v divided by its length; the caller guarantees a non-zero length.
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}
// v normalised, or the fallback when v is shorter than 1e-5.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& fallback = Vector3f::zero)
{
    float mag = Magnitude(v);
    // A NaN length fails this test as well and yields the fallback. The default fallback is zero,
    // so the result is not unit length in every case.
    if (mag > 0.00001f)
        return v / mag;
    return fallback;
}
inline Vector3f Abs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}
// Taken per component, so the result may equal neither input: (1, 5, 0) and (3, 2, 0) give (1, 2,
// 0). With Max this grows a bounding box point by point. When a comparison involves a NaN, the
// component of b is returned.
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
// t is not clamped, and the result is not normalised, so blending two directions shortens them in
// between.
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t)
{
    return from + (to - from) * t;
}
// epsilon bounds the distance between the two points, not each component, and is squared to match
// SqrMagnitude. The comparison is strict, so an epsilon of 0 rejects even identical vectors.
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = 0.000001f)
{
    return SqrMagnitude(a - b) < epsilon * epsilon;
}
inline bool IsFinite(const Vector3f& v)
{
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
}

// A unit vector perpendicular to n.
Vector3f OrthoNormalVector(const Vector3f& n);
// Makes normal unit length and tangent a unit vector perpendicular to it.
void OrthoNormalize(Vector3f* normal, Vector3f* tangent);

} // namespace Mirel
