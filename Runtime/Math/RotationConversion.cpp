/*
 * Converts rotations between forms, with the 3x3 matrix as the common ground. QuaternionToEuler
 * goes through a matrix, and the from-to and look builders make a matrix first and hand it to
 * MatrixToQuaternion. EulerToQuaternion instead multiplies three axis rotations, in the order that
 * MatrixToEuler assumes when it takes a matrix apart.
 */
#include "Runtime/Math/RotationConversion.h"

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"

namespace Mirel
{

namespace
{

// Writes the rotation of q through an element setter (row, column).
template <class Setter>
void WriteRotation(const Quaternionf& q, Setter set)
{
    // The doubled products give a pure rotation for a unit q only. For a quarter turn about z, (0,
    // 0, 0.7071, 0.7071), zz and wz are both 1, so the first column becomes (0, 1, 0).
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    set(0, 0, 1.0f - (yy + zz));
    set(1, 0, xy + wz);
    set(2, 0, xz - wy);
    set(0, 1, xy - wz);
    set(1, 1, 1.0f - (xx + zz));
    set(2, 1, yz + wx);
    set(0, 2, xz + wy);
    set(1, 2, yz - wx);
    set(2, 2, 1.0f - (xx + yy));
}

} // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out)
{
    WriteRotation(q, [&out](int r, int c, float v) { out.Get(r, c) = v; });
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out)
{
    WriteRotation(q, [&out](int r, int c, float v) { out.Get(r, c) = v; });
    out[3] = 0.0f;
    out[7] = 0.0f;
    out[11] = 0.0f;
    out[12] = 0.0f;
    out[13] = 0.0f;
    out[14] = 0.0f;
    out[15] = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out)
{
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a unit quaternion the trace is 4w² - 1, so a positive one keeps root above 1 and the
    // division well away from zero. The identity has trace 3, root 2 and w 1.
    if (trace > 0.0f)
    {
        float root = std::sqrt(trace + 1.0f);
        out.w = 0.5f * root;
        float s = 0.5f / root;
        out.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        out.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        out.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // Start from the largest diagonal element for a well-conditioned root.
        int i = 0;
        if (m.Get(0, 0) < m.Get(1, 1))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        // i, j and k run cyclically, so one set of formulas serves all three axes. A half turn
        // about x has diagonal (1, -1, -1): i is 0, root is 2 and x comes out as 1.
        int j = (i + 1) % 3;
        int k = (j + 1) % 3;

        float root = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        float* q[3] = {&out.x, &out.y, &out.z};
        *q[i] = 0.5f * root;
        float s = 0.5f / root;
        out.w = (m.Get(k, j) - m.Get(j, k)) * s;
        *q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        *q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    // Takes out the length error left by rounding or by a matrix that is not quite orthonormal.
    out = Normalize(out);
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& out)
{
    MatrixToQuaternion(Matrix3x3f(m), out);
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    Quaternionf qx = AxisAngleToQuaternion(Vector3f::xAxis, euler.x);
    Quaternionf qy = AxisAngleToQuaternion(Vector3f::yAxis, euler.y);
    Quaternionf qz = AxisAngleToQuaternion(Vector3f::zAxis, euler.z);
    return qy * qx * qz;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& out)
{
    // In the z, x, y order this element is -sin(x). The limit of 0.999 is reached at about 87.4
    // degrees, beyond which the atan2 arguments below shrink towards zero.
    float a = m.Get(1, 2);
    if (a < 0.999f && a > -0.999f)
    {
        out.x = std::asin(-a);
        out.y = std::atan2(m.Get(0, 2), m.Get(2, 2));
        out.z = std::atan2(m.Get(1, 0), m.Get(1, 1));
        MakeEulerPositive(out);
        return true;
    }

    // Gimbal lock: x is a quarter turn and z folds into y.
    if (a <= -0.999f)
    {
        out.x = kHalfPI;
        // With x at +90 degrees the matrix depends on y - z alone, and that difference is what y
        // receives.
        out.y = std::atan2(m.Get(0, 1), m.Get(0, 0));
    }
    else
    {
        out.x = -kHalfPI;
        // With x at -90 degrees it is the sum y + z that survives.
        out.y = std::atan2(-m.Get(0, 1), m.Get(0, 0));
    }
    out.z = 0.0f;
    MakeEulerPositive(out);
    return false;
}

void MakeEulerPositive(Vector3f& euler)
{
    // The slack keeps rounding noise near zero from turning into almost a full turn: -0.00005
    // stays as it is.
    const float kNegativeFlip = -0.0001f;
    const float kPositiveFlip = 6.2830853f;
    for (int i = 0; i < 3; ++i)
    {
        if (euler[i] < kNegativeFlip)
            euler[i] += kTwoPI;
        else if (euler[i] > kPositiveFlip)
            euler[i] -= kTwoPI;
    }
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to)
{
    float fromMag = Magnitude(from);
    float toMag = Magnitude(to);
    if (fromMag < 0.00001f || toMag < 0.00001f)
        return Quaternionf::identity();
    return FromToQuaternion(from / fromMag, to / toMag);
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out)
{
    float viewMag = Magnitude(view);
    if (viewMag < 0.00001f)
        return false;
    Vector3f z = view / viewMag;

    // up needs neither unit length nor a right angle to view. With z = (0, 0, 1) and up = (0, 2,
    // 1) the cross product is (2, 0, 0), giving x = (1, 0, 0) and y = (0, 1, 0).
    Vector3f x = Cross(up, z);
    float xMag = Magnitude(x);
    if (xMag < 0.00001f)
        return false;
    x /= xMag;

    Vector3f y = Cross(z, x);
    // Written as a negated comparison so that a NaN length also counts as failure.
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) < 0.000001f))
        return false;

    out->SetAxes(x, y, z);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    MatrixToQuaternion(m, *out);
    return true;
}

} // namespace Mirel
