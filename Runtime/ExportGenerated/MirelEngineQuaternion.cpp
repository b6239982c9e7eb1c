/*
 * Does the rotation and matrix arithmetic behind the script calls. Each call reads its arguments
 * through pointers, which must not be null, and returns a new value or fills the output pointers.
 * A zero axis or a zero forward is caught before the division by its length and gives the
 * identity.
 */
#include "Runtime/ExportGenerated/MirelEngineQuaternion.h"

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/RotationConversion.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis)
{
    // Degrees to radians: 90 gives about 1.5708.
    float radians = angle / 360.0f * 2.0f * 3.1415927f;
    float length = Magnitude(*axis);
    if (length > 0.000001f)
    {
        float halfAngle = radians * 0.5f;
        // Dividing by length lets the axis have any length: 90 degrees about (0, 2, 0) gives s =
        // 0.3536, so y and w are both about 0.7071.
        float s = std::sin(halfAngle) / length;
        return Quaternionf(axis->x * s, axis->y * s, axis->z * s, std::cos(halfAngle));
    }
    return Quaternionf::identity();
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* upwards)
{
    Quaternionf result = Quaternionf::identity();
    if (LookRotationToQuaternion(*forward, *upwards, &result))
        return result;

    // Forward parallel to up: any rotation turning z onto forward will do.
    float length = Magnitude(*forward);
    // Tells a forward that is merely parallel to up from one that is zero and has no direction to
    // turn to.
    if (length > 0.00001f)
    {
        Matrix3x3f m;
        m.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), *forward / length);
        MatrixToQuaternion(m, result);
        return result;
    }

    ReportLogMessage("Look rotation viewing vector is zero", 0, "Runtime/ExportGenerated/iPhonePlayer-armv6/Math", 38,
                     kLogModeInfo, 0, 0);
    return Quaternionf::identity();
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf* from, const Quaternionf* to, float t)
{
    // Clamping makes t = 1.5 count as 1, so the result does not run past to.
    return Slerp(*from, *to, std::clamp(t, 0.0f, 1.0f));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf* rotation)
{
    return Inverse(*rotation);
}

Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation)
{
    // Normalised first, so a quaternion that has drifted from unit length still gives the angles
    // of its rotation.
    return QuaternionToEuler(NormalizeSafe(*rotation));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler)
{
    return EulerToQuaternion(*euler);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf* rotation, Vector3f* axis, float* angle)
{
    Quaternionf q = NormalizeSafe(*rotation);
    // Rounding can leave w a hair outside [-1, 1], where acos and the square
    // root below give NaN.
    float w = std::clamp(q.w, -1.0f, 1.0f);
    *angle = 2.0f * std::acos(w);
    // For a unit q this is the length of (x, y, z): w = 0.7071 gives an angle of 1.5708 and
    // sinHalf 0.7071, which scales the axis to length 1.
    float sinHalf = std::sqrt(1.0f - w * w);
    // w = -1 is a whole turn about no particular axis, like w = 1.
    if (std::fabs(*angle) < 0.000001f || sinHalf < 0.000001f)
        *axis = Vector3f(1.0f, 0.0f, 0.0f);
    else
        *axis = Vector3f(q.x, q.y, q.z) * (1.0f / sinHalf);
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f* m)
{
    // Works on a copy, so the caller's matrix is left as it was.
    Matrix4x4f copy = *m;
    Matrix4x4f result;
    InvertMatrix4x4_Full(copy, result);
    return result;
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f* m)
{
    Matrix4x4f result = *m;
    result.Transpose();
    return result;
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f* position, const Quaternionf* rotation,
                                              const Vector3f* scale)
{
    Matrix4x4f result;
    result.SetTRS(*position, *rotation, *scale);
    return result;
}

} // namespace Mirel
