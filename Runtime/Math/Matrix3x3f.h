#pragma once

// 3x3 float matrix, column-major: element (row r, column c) at index r + 3c.

#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    // Uninitialised, like the other matrix: callers set it.
    Matrix3x3f() {}
    // The nine values given row by row.
    Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22);
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetScale(const Vector3f& scale);
    // The three vectors become the columns.
    Matrix3x3f& SetAxes(const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
    // The upper-left 3x3 of m.
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);
    Matrix3x3f& Transpose();
    // this = this * b.
    Matrix3x3f& operator*=(const Matrix3x3f& b);

    // Inverts in place; a singular matrix becomes all zeros and false is returned.
    bool Invert();
    void InvertTranspose();

    // The rotation taking the unit direction from to the unit direction to.
    void SetFromToRotation(const Vector3f& from, const Vector3f& to);

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f GetColumn(int column) const
    {
        return Vector3f(m_Data[column * 3], m_Data[column * 3 + 1], m_Data[column * 3 + 2]);
    }

    static const Matrix3x3f identity;
};

} // namespace Mirel
