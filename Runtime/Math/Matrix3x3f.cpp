/*
 * Builds, combines and inverts 3x3 matrices, and constructs the rotation between two directions.
 * The setters that return the matrix overwrite all nine elements, so they can start from an
 * uninitialised one. Inversion has no 3x3 arithmetic of its own: the matrix is widened to 4x4,
 * inverted there and cut back.
 */
#include "Runtime/Math/Matrix3x3f.h"

#include "Runtime/Math/Matrix4x4f.h"

#include <utility>

namespace Mirel
{

const Matrix3x3f Matrix3x3f::identity(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);

Matrix3x3f::Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                       float m22)
{
    Get(0, 0) = m00;
    Get(0, 1) = m01;
    Get(0, 2) = m02;
    Get(1, 0) = m10;
    Get(1, 1) = m11;
    Get(1, 2) = m12;
    Get(2, 0) = m20;
    Get(2, 1) = m21;
    Get(2, 2) = m22;
}

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    FromMatrix4x4(m);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    // The diagonal sits at indices 0, 4 and 8, the multiples of 4.
    for (int i = 0; i < 9; ++i)
        m_Data[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& e : m_Data)
        e = 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    SetZero();
    m_Data[0] = scale.x;
    m_Data[4] = scale.y;
    m_Data[8] = scale.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxes(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    const Vector3f* axes[3] = {&xAxis, &yAxis, &zAxis};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = (*axes[c])[r];
    return *this;
}

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b)
{
    // The copy keeps the left operand's rows readable while this matrix is being overwritten.
    Matrix3x3f a = *this;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
    return *this;
}

bool Matrix3x3f::Invert()
{
    // Through the general 4x4 inverse, which zeroes a singular matrix.
    Matrix4x4f m;
    // The added row and column are identity, so the 4x4 is singular exactly when this matrix is,
    // and the upper-left part of its inverse is the inverse wanted.
    m.FromMatrix3x3(*this);
    bool success = InvertMatrix4x4_Full(m.GetPtr(), m.GetPtr());
    FromMatrix4x4(m);
    return success;
}

void Matrix3x3f::InvertTranspose()
{
    // A singular matrix ends as all zeros, which Transpose leaves unchanged.
    Invert();
    Transpose();
}

void Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float e = Dot(from, to);
    // The thresholds compare in double precision.
    double ed = e;
    // For nearly equal directions the cross product used below shrinks towards zero, and dividing
    // by its squared length would break down.
    if (ed > 0.999999)
    {
        SetIdentity();
        return;
    }

    if (ed < -0.999999)
    {
        // Opposite directions: a half turn about any axis perpendicular to from.
        Vector3f side = Cross(from, Vector3f(1.0f, 0.0f, 0.0f));
        // This is the squared length of side; it vanishes when from lies along x, so the y axis
        // takes over.
        float yzLengthSqr = from.y * from.y + from.z * from.z;
        if (double(yzLengthSqr) < 0.000001)
            side = Cross(from, Vector3f(0.0f, 1.0f, 0.0f));
        Vector3f u = Normalize(side);
        Vector3f v = Cross(u, from);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Get(r, c) = 2.0f * v[r] * v[c] - (r == c ? 1.0f : 0.0f);
        return;
    }

    Vector3f v = Cross(from, to);
    // For unit inputs e is the cosine of the angle and h equals 1 / (1 + e), so no trigonometry is
    // needed. Turning x onto y gives e = 0, v = (0, 0, 1), h = 1 and the rows (0, -1, 0), (1, 0,
    // 0), (0, 0, 1).
    float h = (1.0f - e) / Dot(v, v);
    float hvx = h * v.x;
    float hvz = h * v.z;
    float hvxy = hvx * v.y;
    float hvxz = hvx * v.z;
    float hvyz = hvz * v.y;
    Get(0, 0) = e + hvx * v.x;
    Get(0, 1) = hvxy - v.z;
    Get(0, 2) = hvxz + v.y;
    Get(1, 0) = hvxy + v.z;
    Get(1, 1) = e + h * v.y * v.y;
    Get(1, 2) = hvyz - v.x;
    Get(2, 0) = hvxz - v.y;
    Get(2, 1) = hvyz + v.x;
    Get(2, 2) = e + hvz * v.z;
}

} // namespace Mirel
