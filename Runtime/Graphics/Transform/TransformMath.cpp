// STAND-IN, TO BE REPLACED by the engine's math library (see TransformMath.h).

#include "Runtime/Graphics/Transform/TransformMath.h"

#include <cstring>
#include <utility>

namespace Mirel
{

// Builds, multiplies, inverts and compares column-major matrices, and converts rotations between
// quaternions, matrices and Euler angles in radians. Both quaternion conversions go through
// FillRotation, and SetTR, SetTRS and SetTRInverse start from its result, so their quaternions
// must be of unit length. Euler angles become a quaternion through three axis rotations and are
// read back through a 3x3 matrix. The setters return the matrix itself so that calls can be
// chained, and no state is shared between calls.
Matrix3x3f& Matrix3x3f::SetIdentity()
{
    return SetScale(Vector3f(1.0f, 1.0f, 1.0f));
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    for (float& value : m_Data)
        value = 0.0f;
    m_Data[0] = scale.x;
    m_Data[4] = scale.y;
    m_Data[8] = scale.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b)
{
    // Collected in a temporary because each row is still being read while its new values are made;
    // it also lets b be this same matrix.
    Matrix3x3f result;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            result.Get(row, column) =
                Get(row, 0) * b.Get(0, column) + Get(row, 1) * b.Get(1, column) + Get(row, 2) * b.Get(2, column);
        }
    }
    *this = result;
    return *this;
}

// Borrows the 4x4 inversion: the added row and column are those of the identity, so they change
// neither the inverse of the 3x3 block nor whether it is singular.
bool Matrix3x3f::Invert()
{
    Matrix4x4f m;
    m.FromMatrix3x3(*this);
    const bool inverted = InvertMatrix4x4_Full(m.m_Data, m.m_Data);
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    }
    return inverted;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    for (float& value : m_Data)
        value = 0.0f;
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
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
    // This rewrites all sixteen elements, so the translation has to be stored after it.
    QuaternionToMatrix(q, *this);
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    SetTR(t, q);
    // Scaling the three rotation columns gives T * R * S: a point is scaled first, then rotated,
    // then moved.
    for (int row = 0; row < 3; ++row)
    {
        m_Data[row] *= s.x;
        m_Data[row + 4] *= s.y;
        m_Data[row + 8] *= s.z;
    }
    return *this;
}

// Inverts SetTR without elimination: the conjugate undoes the rotation, and the translation is t
// turned by it and negated. For a 90 degree turn about z and t = (0, 2, 0), rotated is (2, 0, 0)
// and the stored translation (-2, 0, 0).
Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& t, const Quaternionf& q)
{
    QuaternionToMatrix(Conjugate(q), *this);
    const Vector3f rotated(m_Data[0] * t.x + m_Data[4] * t.y + m_Data[8] * t.z,
                           m_Data[1] * t.x + m_Data[5] * t.y + m_Data[9] * t.z,
                           m_Data[2] * t.x + m_Data[6] * t.y + m_Data[10] * t.z);
    m_Data[12] = -rotated.x;
    m_Data[13] = -rotated.y;
    m_Data[14] = -rotated.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    SetIdentity();
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    MultiplyMatrices4x4(*this, b, *this);
    return *this;
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // The product is built here so that out may be a or b, as operator*= needs.
    float result[16];
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            result[row + column * 4] =
                a.m_Data[row] * b.m_Data[column * 4] + a.m_Data[row + 4] * b.m_Data[column * 4 + 1] +
                a.m_Data[row + 8] * b.m_Data[column * 4 + 2] + a.m_Data[row + 12] * b.m_Data[column * 4 + 3];
        }
    }
    memcpy(out.m_Data, result, sizeof(result));
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
    {
        // The negated less-than makes a NaN difference count as unequal; a difference of exactly
        // epsilon does too.
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon))
            return false;
    }
    return true;
}

bool InvertMatrix4x4_Full(const float* m, float* out)
{
    // Gauss-Jordan elimination with partial pivoting on [m | I], row-major here.
    double work[4][8];
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // m is copied in full before out is written, so both may be the same array, as in
            // Matrix3x3f::Invert.
            work[row][column] = m[row + column * 4];
            work[row][column + 4] = row == column ? 1.0 : 0.0;
        }
    }
    for (int column = 0; column < 4; ++column)
    {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
        {
            if (std::fabs(work[row][column]) > std::fabs(work[pivot][column]))
                pivot = row;
        }
        // Only an exact zero counts as singular; a nearly singular matrix is still inverted and
        // gives true.
        if (work[pivot][column] == 0.0)
        {
            for (int i = 0; i < 16; ++i)
                out[i] = 0.0f;
            return false;
        }
        if (pivot != column)
            std::swap(work[pivot], work[column]);
        const double scale = 1.0 / work[column][column];
        for (int k = 0; k < 8; ++k)
            work[column][k] *= scale;
        for (int row = 0; row < 4; ++row)
        {
            // Kept in a variable because the loop below overwrites work[row][column] when k
            // reaches column.
            const double factor = work[row][column];
            if (row == column || factor == 0.0)
                continue;
            for (int k = 0; k < 8; ++k)
                work[row][k] -= factor * work[column][k];
        }
    }
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            out[row + column * 4] = float(work[row][column + 4]);
    }
    return true;
}

namespace
{
// Writes just the 3x3 block, through Get, so it serves both matrix sizes; the 4x4 caller must set
// the rest first. With z = w = 0.7071, element (0, 0) is 0 and (1, 0) is 1: x turns into y.
template <class Matrix>
void FillRotation(const Quaternionf& q, Matrix& m)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m.Get(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    m.Get(1, 0) = 2.0f * (x * y + w * z);
    m.Get(2, 0) = 2.0f * (x * z - w * y);
    m.Get(0, 1) = 2.0f * (x * y - w * z);
    m.Get(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    m.Get(2, 1) = 2.0f * (y * z + w * x);
    m.Get(0, 2) = 2.0f * (x * z + w * y);
    m.Get(1, 2) = 2.0f * (y * z - w * x);
    m.Get(2, 2) = 1.0f - 2.0f * (x * x + y * y);
}
} // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out)
{
    FillRotation(q, out);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out)
{
    out.SetIdentity();
    FillRotation(q, out);
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const Quaternionf qx = AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), euler.x);
    const Quaternionf qy = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), euler.y);
    const Quaternionf qz = AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), euler.z);
    return qy * qx * qz;
}

// Adds or takes away at most one turn, which is enough for the asin and atan2 results of
// MatrixToEuler: -1.5708 becomes 4.7124. The 0.0001 margin keeps a tiny negative angle near zero
// instead of moving it to almost a full turn.
void MakeEulerPositive(Vector3f& euler)
{
    const float kTwoPi = 6.2831855f;
    for (int i = 0; i < 3; ++i)
    {
        if (euler[i] < -0.0001f)
            euler[i] += kTwoPi;
        else if (euler[i] > 6.2830853f)
            euler[i] -= kTwoPi;
    }
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& out)
{
    // In the order used by EulerToQuaternion this element is -sin(x), and the other elements read
    // below carry a factor cos(x), which cancels in atan2 while it is not near zero.
    const float a = m.Get(1, 2);
    if (a < 0.999f && a > -0.999f)
    {
        out = Vector3f(std::asin(-a), std::atan2(m.Get(0, 2), m.Get(2, 2)), std::atan2(m.Get(1, 0), m.Get(1, 1)));
        MakeEulerPositive(out);
        return true;
    }
    // With x near 90 degrees up or down, y and z turn about the same axis and cannot be told
    // apart. z is set to 0 and y takes the combined angle, y - z here and y + z in the other case;
    // out is filled although the result is false.
    if (a <= -0.999f)
        out = Vector3f(1.5707964f, std::atan2(m.Get(0, 1), m.Get(0, 0)), 0.0f);
    else
        out = Vector3f(-1.5707964f, std::atan2(-m.Get(0, 1), m.Get(0, 0)), 0.0f);
    MakeEulerPositive(out);
    return false;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

} // namespace Mirel
