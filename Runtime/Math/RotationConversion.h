#pragma once

// Conversions between quaternions, rotation matrices and Euler angles, and
// the rotations built from directions. Angles are radians; Euler angles
// (x, y, z) rotate about z first, then x, then y.

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

class Matrix3x3f;
class Matrix4x4f;

// The rotation matrix of q (not normalised first). The 4x4 form clears the
// translation and the bottom row and sets element (3, 3) to 1.
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out);
// The unit quaternion of a rotation matrix (the upper 3x3 of the 4x4 form).
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& out);

Quaternionf EulerToQuaternion(const Vector3f& euler);
Vector3f QuaternionToEuler(const Quaternionf& q);
// Returns false at gimbal lock (|m(1,2)| >= 0.999), where z is set to 0.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& out);
// Brings each angle into [-1e-4, 2 pi] by one turn where it lies outside.
void MakeEulerPositive(Vector3f& euler);

// The rotation taking one unit direction to another.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
// As FromToQuaternion for directions of any length; the identity when either
// is shorter than 1e-5.
Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to);

// The rotation whose z axis looks along view with y towards up. On failure
// (a zero view, or view parallel to up) the output is left untouched.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out);
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out);

} // namespace Mirel
