/*
 * Builds, multiplies and compares 4x4 matrices that act on column vectors, so the right-hand
 * factor of a product applies first. Setters lay down a base matrix and then patch the elements
 * that differ, while Translate and Scale modify the existing matrix as a multiplication from the
 * right. Full matrix products go through one kernel that copies its inputs before writing, which
 * lets operator*= write over its own operand.
 */
#include "Runtime/Math/Matrix4x4f.h"

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/RotationConversion.h"

#include <cstring>

namespace Mirel
{

static Matrix4x4f MakeIdentity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

const Matrix4x4f Matrix4x4f::identity = MakeIdentity();

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    FromMatrix3x3(m);
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    // The multiples of 5, indices 0, 5, 10 and 15, are the diagonal.
    for (int i = 0; i < 16; ++i)
        m_Data[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& t, const Quaternionf& q)
{
    QuaternionToMatrix(q, *this);
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    SetTR(t, q);
    // Scaling the columns equals multiplying by the scale on the right: points are scaled first,
    // then rotated, then moved. The translation column is left alone.
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& t, const Quaternionf& q)
{
    QuaternionToMatrix(Conjugate(q), *this);
    // Undoing x = R * p + t gives p = R^-1 * x - R^-1 * t. The inverse rotation must already be in
    // place, because MultiplyVector3 reads it from this matrix.
    SetPosition(-MultiplyVector3(t));
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    SetIdentity();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetIdentity();
    // Each range maps to [-1, 1], so no pair of bounds may be equal. With left 0 and right 10 the
    // x scale is 0.2 and the offset -1: 0 goes to -1 and 10 to 1. The view looks down -z, hence
    // the negative z scale.
    float deltaX = right - left;
    float deltaY = top - bottom;
    float deltaZ = zFar - zNear;
    m_Data[0] = 2.0f / deltaX;
    m_Data[12] = -(right + left) / deltaX;
    m_Data[5] = 2.0f / deltaY;
    m_Data[13] = -(top + bottom) / deltaY;
    m_Data[10] = -2.0f / deltaZ;
    m_Data[14] = -(zFar + zNear) / deltaZ;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float zNear, float zFar)
{
    // A fovY of 90 gives a half angle of pi / 4 and a cotangent of 1.
    float halfAngle = fovY * 0.5f / 360.0f * 2.0f * kPI;
    float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Must follow SetPerspectiveCotan, which writes the unadjusted cotangent here.
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotanHalfFov, float zNear, float zFar)
{
    for (float& e : m_Data)
        e = 0.0f;
    // Near minus far, so normally negative. With zNear 1 and zFar 3 the z terms are -2 and -3: z =
    // -1 gives -1 / 1 = -1 and z = -3 gives 3 / 3 = 1.
    float deltaZ = zNear - zFar;
    m_Data[0] = cotanHalfFov;
    m_Data[5] = cotanHalfFov;
    m_Data[10] = (zFar + zNear) / deltaZ;
    m_Data[14] = 2.0f * zNear * zFar / deltaZ;
    // Makes the output w equal to -z, the divisor that produces perspective; element 15 stays 0.
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    MultiplyMatrices4x4_VFP(m_Data, b.m_Data, m_Data);
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v)
{
    // Only the last column changes and it is computed from the other three, so this works in
    // place. Including row 3 keeps it correct for projection matrices too.
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += Get(r, 0) * v.x + Get(r, 1) * v.y + Get(r, 2) * v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& v)
{
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= v.x;
        Get(r, 1) *= v.y;
        Get(r, 2) *= v.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starting at r + 1 visits each pair once; a full loop would swap everything back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
        {
            float t = Get(r, c);
            Get(r, c) = Get(c, r);
            Get(c, r) = t;
        }
    return *this;
}

void Matrix4x4f::TransformPoints3x4(const Vector3f* points, Vector3f* out, int count) const
{
    // Each result is complete before it is stored, so out may be the points array itself.
    for (int i = 0; i < count; ++i)
        out[i] = MultiplyPoint3(points[i]);
}

void Matrix4x4f::TransformDirections3x3(const Vector3f* directions, Vector3f* out, int count) const
{
    for (int i = 0; i < count; ++i)
        out[i] = MultiplyVector3(directions[i]);
}

void MultiplyMatrices4x4_VFP(const float* a, const float* b, float* out)
{
    // a is read whole and b two columns at a time, each pair only after the
    // previous output pair is written, so out may be the storage of a or b.
    float left[16];
    std::memcpy(left, a, sizeof(left));
    for (int j = 0; j < 4; j += 2)
    {
        float right[8];
        std::memcpy(right, b + j * 4, sizeof(right));
        for (int pair = 0; pair < 2; ++pair)
        {
            const float* column = right + pair * 4;
            for (int r = 0; r < 4; ++r)
                out[(j + pair) * 4 + r] =
                    left[r] * column[0] + left[4 + r] * column[1] + left[8 + r] * column[2] + left[12 + r] * column[3];
        }
    }
}

void MultiplyMatrixArray4x4_VFP(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    // An empty range multiplies nothing (rather than writing one product past it).
    for (int i = 0; i < count; ++i)
        MultiplyMatrices4x4_VFP(a[i].GetPtr(), b[i].GetPtr(), out[i].GetPtr());
}

void MultiplyMatrixArray(const Matrix4x4f& a, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* out, int count)
{
    // out may be the b or c array, since both inputs of a pass are used before out[i] is written.
    // a is read again on each pass, so it must not lie in out.
    for (int i = 0; i < count; ++i)
    {
        Matrix4x4f ab;
        MultiplyMatrices4x4(a, b[i], ab);
        MultiplyMatrices4x4(ab, c[i], out[i]);
    }
}

void CopyMatrix(const float* source, float* destination)
{
    // memmove allows the two ranges to overlap.
    std::memmove(destination, source, 16 * sizeof(float));
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // The negated test makes a NaN difference count as unequal, which includes two equal
    // infinities.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) < epsilon))
            return false;
    return true;
}

} // namespace Mirel
