/*
 * Supplies the vector, quaternion and matrix types of the transform code, with the small
 * operations inline and the larger matrix work declared for TransformMath.cpp. Rotations are held
 * as quaternions, composed with operator* and turned into column-major matrices, which multiply
 * column vectors from the left. In a product of quaternions or matrices the right-hand factor
 * therefore acts first. Angles are in radians, and the rotation functions expect unit quaternions
 * without checking them.
 */
#pragma once

// STAND-IN, TO BE REPLACED: the few vector, quaternion and matrix types and
// operations the transform hierarchy needs, until the engine's math library
// (Runtime/Math: Vector3f.h, Quaternionf.h, Matrix3x3f.h, Matrix4x4f.h,
// RotationConversion.h) is merged. The names, layouts and signatures are
// those of that library, so that replacing this file means deleting it
// (with TransformMath.cpp) and including those headers instead.

#include <cmath>

namespace Mirel
{

inline bool IsFinite(float v)
{
    return std::isfinite(v);
}
inline float Deg2Rad(float degrees)
{
    return degrees * 0.017453294f;
}
inline float Rad2Deg(float radians)
{
    return radians * 57.29578f;
}

// Three plain floats; the indexing operators count on x, y and z being declared in this order.
struct Vector3f
{
    float x, y, z;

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

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    // Exact comparison, so rounding differences matter and a vector holding a NaN is unequal even
    // to itself.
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
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }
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
inline Vector3f operator/(const Vector3f& v, float s)
{
    return Vector3f(v.x / s, v.y / s, v.z / s);
}
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}
inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the operands matters: swapping them negates the result.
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
// v must not be zero: the division has no guard, and a zero vector would give NaN components.
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}

// A rotation with the vector part in x, y, z and the scalar part in w; the default value is the
// identity, not all zeros.
struct Quaternionf
{
    float x, y, z, w;

    constexpr Quaternionf()
        : x(0.0f)
        , y(0.0f)
        , z(0.0f)
        , w(1.0f)
    {
    }
    constexpr Quaternionf(float inX, float inY, float inZ, float inW)
        : x(inX)
        , y(inY)
        , z(inZ)
        , w(inW)
    {
    }

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    // Compares components, not rotations: q and -q turn a vector the same way but are unequal
    // here.
    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }
    static Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};

inline Quaternionf operator/(const Quaternionf& q, float s)
{
    return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s);
}
// The rotation by b followed by the rotation by a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(Dot(q, q));
}
// Equals the inverse rotation only for a unit quaternion, since nothing is divided by the squared
// length.
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}
// Falls back to the identity when the length is below 0.00001, where dividing would magnify noise
// or divide by zero. Normalize has no such fallback.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float mag = Magnitude(q);
    if (mag < 0.00001f)
        return Quaternionf::identity();
    return q / mag;
}
// axis must have unit length for the result to have it too. Half the angle is used because the
// quaternion acts on both sides of the vector: 90 degrees about z gives (0, 0, 0.7071, 0.7071).
inline Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}
// v rotated by the unit quaternion q (q v q*).
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    // Two cross products replace the two quaternion products. For 90 degrees about z and v = (1,
    // 0, 0), t is (0, 1.4142, 0), t * q.w is (0, 1, 0) and Cross(u, t) is (-1, 0, 0), so the sum
    // is (0, 1, 0).
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

class Matrix4x4f;

// Column-major: element (row, column) at row + 3 column.
class Matrix3x3f
{
public:
    float m_Data[9];

    // Leaves the elements uninitialised; fill them before reading any.
    Matrix3x3f() {}
    // Neither index is checked. Row 1 of column 2 is at 1 + 2 * 3 = 7.
    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetScale(const Vector3f& scale);
    Matrix3x3f& operator*=(const Matrix3x3f& b);
    // A singular matrix becomes all zeros and the result is false.
    bool Invert();
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
};

// Column-major: element (row, column) at row + 4 column; translation at 12, 13, 14.
class Matrix4x4f
{
public:
    float m_Data[16];

    // Leaves the elements uninitialised, which spares work when a setter or a product fills them
    // next.
    Matrix4x4f() {}
    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTR(const Vector3f& t, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s);
    Matrix4x4f& SetTRInverse(const Vector3f& t, const Quaternionf& q);
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& operator*=(const Matrix4x4f& b);

    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    // Treats p as having a fourth component of 1, so the translation is added. The bottom row is
    // ignored and nothing is divided by w, so this suits affine matrices but not projections.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
};

// Stores a * b, the transform that applies b first; out may be a or b.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}
// epsilon is an absolute limit on each element, not one relative to its size, so large
// translations may need a larger value.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = 0.00001f);
// Both pointers address sixteen column-major floats and may be equal. For a singular matrix out is
// filled with zeros and the result is false.
bool InvertMatrix4x4_Full(const float* m, float* out);

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out);
// Euler angles in radians, applied z, then x, then y.
Quaternionf EulerToQuaternion(const Vector3f& euler);
Vector3f QuaternionToEuler(const Quaternionf& q);
// False means that x is within about 2.6 degrees of straight up or down, so that z was set to 0;
// out is usable either way.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& out);
void MakeEulerPositive(Vector3f& euler);

} // namespace Mirel
