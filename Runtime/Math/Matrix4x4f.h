#pragma once

// 4x4 float matrix, column-major with column vectors: element (row r,
// column c) at index r + 4c, the translation at indices 12, 13 and 14.

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

class Matrix3x3f;

class Matrix4x4f
{
public:
    // Public for the transfer, which names element (row r, column c) "e" r c
    // and writes "e00", "e01", ... "e33": row by row, while memory holds the
    // elements column by column.
    float m_Data[16];

    static const char* GetTypeString() { return "Matrix4x4f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
    }

    // Uninitialised: every construction operation overwrites all 16 elements.
    Matrix4x4f() {}
    explicit Matrix4x4f(const float data[16]);
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetScale(const Vector3f& s);
    // Rotation of q with t as translation.
    Matrix4x4f& SetTR(const Vector3f& t, const Quaternionf& q);
    // SetTR with the rotation's columns scaled by s.x, s.y and s.z.
    Matrix4x4f& SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s);
    // The inverse of SetTR(t, q) for a unit q.
    Matrix4x4f& SetTRInverse(const Vector3f& t, const Quaternionf& q);
    // m in the upper 3x3, the rest identity.
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // fovY in degrees.
    Matrix4x4f& SetPerspective(float fovY, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotanHalfFov, float zNear, float zFar);

    // this = this * b.
    Matrix4x4f& operator*=(const Matrix4x4f& b);
    // this = this * translation(v).
    Matrix4x4f& Translate(const Vector3f& v);
    // this = this * diagonal(v).
    Matrix4x4f& Scale(const Vector3f& v);
    Matrix4x4f& Transpose();

    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& v)
    {
        m_Data[12] = v.x;
        m_Data[13] = v.y;
        m_Data[14] = v.z;
    }
    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }

    // The upper 3x4 applied to (p, 1): no projection.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // The upper 3x3 applied to d.
    Vector3f MultiplyVector3(const Vector3f& d) const
    {
        return Vector3f(m_Data[0] * d.x + m_Data[4] * d.y + m_Data[8] * d.z,
                        m_Data[1] * d.x + m_Data[5] * d.y + m_Data[9] * d.z,
                        m_Data[2] * d.x + m_Data[6] * d.y + m_Data[10] * d.z);
    }
    void TransformPoints3x4(const Vector3f* points, Vector3f* out, int count) const;
    void TransformDirections3x3(const Vector3f* directions, Vector3f* out, int count) const;

    static const Matrix4x4f identity;
};

// out = a * b on column-major arrays of 16 floats; out may alias a or b.
void MultiplyMatrices4x4_VFP(const float* a, const float* b, float* out);
// out[i] = a[i] * b[i] for i in [0, count).
void MultiplyMatrixArray4x4_VFP(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
inline void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    MultiplyMatrices4x4_VFP(a.GetPtr(), b.GetPtr(), out.GetPtr());
}
inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}
// out[i] = a * b[i] * c[i].
void MultiplyMatrixArray(const Matrix4x4f& a, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* out, int count);
void CopyMatrix(const float* source, float* destination);
// True when every element differs by less than epsilon.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = 0.00001f);

// Inverse of an affine matrix (bottom row 0 0 0 1). A near-singular upper
// 3x3 (det^2 < 1e-25) zeroes out and returns false.
bool InvertMatrix4x4_General3D(const float* m, float* out);
inline bool InvertMatrix4x4_General3D(const Matrix4x4f& m, Matrix4x4f& out)
{
    return InvertMatrix4x4_General3D(m.GetPtr(), out.GetPtr());
}
// Inverse of any matrix by Gauss-Jordan elimination; m and out may be the
// same storage. A singular matrix zeroes out and returns false.
bool InvertMatrix4x4_Full(const float* m, float* out);
inline bool InvertMatrix4x4_Full(const Matrix4x4f& m, Matrix4x4f& out)
{
    return InvertMatrix4x4_Full(m.GetPtr(), out.GetPtr());
}

} // namespace Mirel
