/*
 * Checks quaternions, rotation matrices and Euler angles against each other, mostly by turning
 * known vectors and comparing where they land. Conversions are tested as round trips, since q and
 * -q describe the same rotation and components alone can differ. Much of the weight is on the
 * special cases: opposite directions, half turns, gimbal lock, zero vectors and ends that nearly
 * coincide. Angles are in radians.
 */
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/RotationConversion.h"
#include "tests/support/MathMatchers.h"

#include <gtest/gtest.h>

using namespace Mirel;

namespace
{

} // namespace

TEST(Quaternion, ProductRotatesByTheRightOperandFirst)
{
    // Quarter turns about different axes do not commute, so the two product orders send z to
    // different axes and a swapped convention cannot pass.
    Quaternionf aboutX = AxisAngleToQuaternion(Vector3f::xAxis, kHalfPI);
    Quaternionf aboutY = AxisAngleToQuaternion(Vector3f::yAxis, kHalfPI);
    Vector3f v = Vector3f::zAxis;
    // y first: z -> x; then x: x stays x.
    EXPECT_TRUE(Near(RotateVectorByQuat(aboutX * aboutY, v), Vector3f::xAxis, 1e-5f)) << "a * b applies b first";
    EXPECT_TRUE(
        Near(RotateVectorByQuat(aboutX * aboutY, v), RotateVectorByQuat(aboutX, RotateVectorByQuat(aboutY, v)), 1e-5f));
    // x first: z -> -y; then y: -y stays -y.
    EXPECT_TRUE(Near(RotateVectorByQuat(aboutY * aboutX, v), -Vector3f::yAxis, 1e-5f));

    Quaternionf q = AxisAngleToQuaternion(Vector3f::zAxis, 1.0f);
    EXPECT_NEAR(q.z, std::sin(0.5f), 1e-7f) << "axis times sin(angle / 2)";
    EXPECT_NEAR(q.w, std::cos(0.5f), 1e-7f) << "w is cos(angle / 2)";
    // For a unit quaternion the conjugate is the inverse, so the product is no rotation at all.
    EXPECT_TRUE(SameRotation(q * Conjugate(q), Quaternionf::identity(), 1e-5f));
}

TEST(Quaternion, NormalizeLerpAndSafeForms)
{
    // The length is 1e-6, ten times below the limit; dividing by it would turn noise into a
    // direction.
    EXPECT_EQ(NormalizeSafe(Quaternionf(0.0f, 0.0f, 0.000001f, 0.0f)), Quaternionf::identity())
        << "shorter than 1e-5 gives the identity";
    EXPECT_TRUE(SameRotation(NormalizeSafe(Quaternionf(0.0f, 0.0f, 0.0f, 3.0f)), Quaternionf::identity(), 1e-5f));
    EXPECT_NEAR(Magnitude(Normalize(Quaternionf(1.0f, 2.0f, 3.0f, 4.0f))), 1.0f, 1e-6f);

    Quaternionf a = Quaternionf::identity();
    Quaternionf b = AxisAngleToQuaternion(Vector3f::yAxis, 1.0f);
    // The dot product of a and -b is -cos(0.5), about -0.88. The negative sign marks the long way
    // round, so one end has to be negated before blending.
    EXPECT_TRUE(SameRotation(Lerp(a, -b, 1.0f), b, 1e-5f)) << "Lerp takes the shorter arc: -b is used as b";
    Quaternionf half = Lerp(a, b, 0.5f);
    EXPECT_NEAR(Magnitude(half), 1.0f, 1e-6f) << "Lerp normalises";
    // At t = 0.5 a normalised straight blend lands on the middle of the arc by symmetry. At other
    // values between the ends it would only be near the true angle, so this check should stay at
    // the half.
    EXPECT_TRUE(SameRotation(half, AxisAngleToQuaternion(Vector3f::yAxis, 0.5f), 1e-5f));

    Quaternionf zero = b;
    zero.SetZero();
    EXPECT_EQ(zero, Quaternionf(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(Quaternion, Slerp)
{
    Quaternionf q = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    // Once -q is negated the ends coincide and the angle between them is 0. The spherical weights
    // would divide by sin(0), which is why this case has to go through the linear branch.
    Quaternionf result = Slerp(q, -q, 0.5f);
    EXPECT_TRUE(CompareApproximately(result, q, 1e-6f))
        << "q and -q: the shorter arc through the linear branch gives q normalised";

    Quaternionf a = Quaternionf::identity();
    Quaternionf b = AxisAngleToQuaternion(Vector3f::xAxis, 2.0f);
    // A quarter of 2 radians is 0.5. A normalised linear blend would turn only about 0.467, so the
    // tolerance tells the two methods apart.
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.25f), AxisAngleToQuaternion(Vector3f::xAxis, 0.5f), 1e-5f))
        << "a quarter of the way along the arc turns a quarter of the angle";
    EXPECT_TRUE(SameRotation(Slerp(a, -b, 0.25f), AxisAngleToQuaternion(Vector3f::xAxis, 0.5f), 1e-5f))
        << "a negated target takes the same, shorter arc";
}

TEST(Rotation, QuaternionMatrixRoundTrip)
{
    Quaternionf q = Normalize(Quaternionf(0.2f, -0.4f, 0.5f, 0.7f));
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    // The sign of the wz term fixes the handedness: a transposed matrix, which turns the other
    // way, would hold 2(xy - wz) here.
    EXPECT_NEAR(m.Get(1, 0), 2.0f * (q.x * q.y + q.w * q.z), 1e-6f) << "element (1, 0) = 2(xy + wz)";
    EXPECT_NEAR(m.Get(0, 2), 2.0f * (q.x * q.z + q.w * q.y), 1e-6f) << "element (0, 2) = 2(xz + wy)";
    EXPECT_TRUE(
        Near(m.MultiplyVector3(Vector3f(1.0f, 2.0f, 3.0f)), RotateVectorByQuat(q, Vector3f(1.0f, 2.0f, 3.0f)), 1e-5f))
        << "the matrix rotates like the quaternion";

    // Half turns have a trace of -1 and exercise each largest-diagonal branch.
    const Quaternionf cases[] = {
        q,
        AxisAngleToQuaternion(Vector3f::xAxis, kPI),
        AxisAngleToQuaternion(Vector3f::yAxis, kPI),
        AxisAngleToQuaternion(Vector3f::zAxis, kPI),
        AxisAngleToQuaternion(Normalize(Vector3f(1.0f, 1.0f, 0.2f)), 3.0f),
    };
    // A half turn about x has the diagonal (1, -1, -1) and w = 0, so w cannot be the divisor that
    // recovers the other components; the largest diagonal element has to choose one. The first
    // case has a positive trace and the last is just short of a half turn about a slanted axis.
    for (const Quaternionf& c : cases)
    {
        Matrix4x4f m4;
        QuaternionToMatrix(c, m4);
        EXPECT_EQ(m4[15], 1.0f);
        EXPECT_EQ(m4[12], 0.0f) << "the 4x4 form clears the translation";
        Quaternionf back;
        MatrixToQuaternion(m4, back);
        EXPECT_TRUE(SameRotation(back, c, 1e-5f)) << "matrix to quaternion recovers the rotation";
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
    }
}

TEST(Rotation, EulerAnglesApplyZThenXThenY)
{
    Vector3f euler(0.3f, 1.2f, -0.4f);
    Quaternionf q = EulerToQuaternion(euler);
    // The right operand acts first, so this product reads z, then x, then y from right to left.
    Quaternionf expected = AxisAngleToQuaternion(Vector3f::yAxis, euler.y) *
                           AxisAngleToQuaternion(Vector3f::xAxis, euler.x) *
                           AxisAngleToQuaternion(Vector3f::zAxis, euler.z);
    EXPECT_TRUE(SameRotation(q, expected, 1e-5f));

    Vector3f back = QuaternionToEuler(q);
    // Only z was negative: -0.4 comes back as 2 pi - 0.4, a full turn further and so the same
    // rotation.
    EXPECT_TRUE(Near(back, Vector3f(0.3f, 1.2f, kTwoPI - 0.4f), 1e-5f)) << "negative angles come back made positive";
    EXPECT_TRUE(SameRotation(EulerToQuaternion(back), q, 1e-5f));
}

TEST(Rotation, MatrixToEulerAtGimbalLock)
{
    Matrix3x3f m;
    QuaternionToMatrix(AxisAngleToQuaternion(Vector3f::xAxis, kHalfPI), m);
    // This element is -sin(x) and reaches -1 at a quarter turn. There the y and z turns share one
    // axis, and only their combination can be recovered.
    ASSERT_NEAR(m.Get(1, 2), -1.0f, 1e-6f);
    // Starts at values no correct result has, which shows that the angles are written even though
    // the call returns false.
    Vector3f euler(9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(MatrixToEuler(m, euler)) << "a quarter turn about x is gimbal lock";
    EXPECT_TRUE(Near(euler, Vector3f(kHalfPI, 0.0f, 0.0f), 1e-5f));

    // Locked the other way, with a turn about y folded in.
    Quaternionf q = AxisAngleToQuaternion(Vector3f::yAxis, 0.5f) * AxisAngleToQuaternion(Vector3f::xAxis, -kHalfPI);
    QuaternionToMatrix(q, m);
    EXPECT_FALSE(MatrixToEuler(m, euler));
    // x comes back as 3 pi / 2, about 4.712.
    EXPECT_NEAR(euler.x, kTwoPI - kHalfPI, 1e-5f) << "-pi/2 made positive";
    EXPECT_EQ(euler.z, 0.0f) << "z is 0 at gimbal lock";
    // The whole remaining turn goes into y, since z is fixed at 0. The looser tolerance allows for
    // the precision lost close to the lock.
    EXPECT_TRUE(SameRotation(EulerToQuaternion(euler), q, 1e-3f)) << "the folded angles still give the rotation";

    QuaternionToMatrix(AxisAngleToQuaternion(Vector3f::xAxis, 0.5f), m);
    EXPECT_TRUE(MatrixToEuler(m, euler));
}

TEST(Rotation, MakeEulerPositive)
{
    // Small negatives are kept so that rounding noise around 0 does not jump to nearly a full
    // turn. The upper limit is shifted by a like amount: 6.2830 stays, while 6.2831 drops a full
    // turn to about -0.00009. Results can therefore lie slightly below 0.
    struct Case
    {
        float in, out;
    } cases[] = {
        {-0.00005f, -0.00005f}, // within the tolerance below 0
        {-0.001f, 6.2821855f},  {1.0f, 1.0f}, {6.2830f, 6.2830f}, {6.2831f, 6.2831f - 6.2831855f},
    };
    for (const Case& c : cases)
    {
        Vector3f v(c.in, c.in, c.in);
        MakeEulerPositive(v);
        EXPECT_NEAR(v.x, c.out, 1e-6f) << "input " << c.in;
        EXPECT_EQ(v.x, v.z);
    }
}

TEST(Rotation, FromToRotation)
{
    Matrix3x3f m;
    // Opposite vectors have a zero cross product and so give no axis; any perpendicular axis would
    // do, and the expected matrix pins the choice to y.
    m.SetFromToRotation(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f));
    const float expected[9] = {-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6f) << "opposite x: a half turn about y, element " << i;

    // Here y is the direction itself and cannot also be the axis perpendicular to it, so another
    // helper is needed.
    m.SetFromToRotation(Vector3f::yAxis, -Vector3f::yAxis);
    EXPECT_TRUE(Near(m.MultiplyVector3(Vector3f::yAxis), -Vector3f::yAxis, 1e-5f))
        << "opposite y uses the x helper axis";

    m.SetFromToRotation(Vector3f::zAxis, Vector3f(0.0f, 0.0f, 1.0f));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], Matrix3x3f::identity[i]) << "equal directions give the identity";

    // Within 0.999999 of each other the rotation is the identity; just outside,
    // the general formula turns the direction.
    m.SetFromToRotation(Vector3f::xAxis, Normalize(Vector3f(1.0f, 0.001f, 0.0f)));
    // Element 1 is the y part of the turned x axis. An actual rotation onto this direction would
    // leave about 0.001 there, not 0.
    EXPECT_EQ(m[1], 0.0f) << "dot 0.9999995: identity";
    Vector3f nearX = Normalize(Vector3f(1.0f, 0.01f, 0.0f));
    m.SetFromToRotation(Vector3f::xAxis, nearX);
    EXPECT_TRUE(Near(m.MultiplyVector3(Vector3f::xAxis), nearX, 1e-6f)) << "dot 0.99995: a real rotation";

    Vector3f from = Normalize(Vector3f(1.0f, 2.0f, 3.0f));
    Vector3f to = Normalize(Vector3f(-2.0f, 0.5f, 1.0f));
    m.SetFromToRotation(from, to);
    EXPECT_TRUE(Near(m.MultiplyVector3(from), to, 1e-5f)) << "the rotation takes from onto to";
    // The cross product lies along the rotation axis and must not move. Reaching the target alone
    // would not prove this, since other rotations also take from onto to.
    EXPECT_TRUE(Near(m.MultiplyVector3(Cross(from, to)), Cross(from, to), 1e-5f)) << "about the axis from x to";
    EXPECT_TRUE(Near(RotateVectorByQuat(FromToQuaternion(from, to), from), to, 1e-5f));

    EXPECT_EQ(FromToQuaternionSafe(Vector3f::zero, to), Quaternionf::identity()) << "a zero direction: identity";
    // Lengths are changed in opposite senses, by 5 and by 0.1, so neither input is a unit vector
    // and the result must depend on direction only.
    EXPECT_TRUE(Near(RotateVectorByQuat(FromToQuaternionSafe(from * 5.0f, to * 0.1f), from), to, 1e-5f))
        << "the safe form normalises its directions";
}

TEST(Rotation, LookRotation)
{
    Quaternionf q;
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), Vector3f::yAxis, &q));
    EXPECT_TRUE(Near(RotateVectorByQuat(q, Vector3f::zAxis), Vector3f::xAxis, 1e-5f)) << "z turns onto the view";
    EXPECT_TRUE(Near(RotateVectorByQuat(q, Vector3f::yAxis), Vector3f::yAxis, 1e-5f)) << "y stays towards up";

    // Recognisable values that are not a valid rotation, so any write by the failing calls would
    // show.
    Quaternionf untouched(0.1f, 0.2f, 0.3f, 0.4f);
    // With the view along up their cross product is zero, so no sideways axis can be built.
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0.0f, 2.0f, 0.0f), Vector3f::yAxis, &untouched))
        << "a view parallel to up fails";
    EXPECT_EQ(untouched, Quaternionf(0.1f, 0.2f, 0.3f, 0.4f)) << "and leaves the output unchanged";
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f::zero, Vector3f::yAxis, &untouched)) << "a zero view fails";

    Matrix3x3f m;
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(0.0f, 0.0f, 3.0f), Vector3f(0.0f, 5.0f, 1.0f), &m));
    // Removing the part of (0, 5, 1) that lies along the view leaves (0, 5, 0), which normalises
    // to y. Neither input has to be of unit length.
    EXPECT_TRUE(Near(m.GetColumn(1), Vector3f::yAxis, 1e-5f)) << "up is made orthogonal to the view";
}
