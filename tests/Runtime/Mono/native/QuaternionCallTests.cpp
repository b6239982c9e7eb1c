/*
 * Calls the generated quaternion and matrix entry points directly with pointers to math values and
 * checks the results against numbers worked out by hand. The fixture sends log calls into a shared
 * list and empties it before each test, so a test can check what was logged as well as what was
 * returned. Most comparisons allow for float rounding; exact equality is kept for results such as
 * a negation or a transpose, where no rounding should occur.
 */
#include "Runtime/ExportGenerated/MirelEngineQuaternion.h"
#include "Runtime/Math/RotationConversion.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// Holds the parts of a log call that the tests compare; the callback's remaining arguments are
// dropped.
struct CapturedLog
{
    std::string message;
    std::string file;
    int line;
    int mode;
};
// Global because the callback is a free function with no fixture object to write to.
std::vector<CapturedLog> gLogs;

// The unnamed parameters are there to match the callback's signature.
void CaptureLog(const std::string& message, std::string&, std::string&, int, std::string& file, int& line, int mode,
                int)
{
    gLogs.push_back({message, file, line, mode});
}

class QuaternionCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Emptied before the callback goes in, so lines from an earlier test cannot spoil a size
        // or emptiness check.
        gLogs.clear();
        SetLogPreprocessCallback(CaptureLog);
    }
    // Unhooks the callback so that tests outside this fixture do not go on filling gLogs.
    void TearDown() override { SetLogPreprocessCallback(nullptr); }
};

// Compares component by component, so q and -q count as different although they describe the same
// rotation. An expected value must therefore carry the sign that the call returns.
void ExpectQuat(const Quaternionf& expected, const Quaternionf& actual, const char* what, float tolerance = 1e-6f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
    EXPECT_NEAR(expected.w, actual.w, tolerance) << what;
}

// The sine and cosine of 45 degrees. A quaternion holds half the angle, so a turn of 90 degrees
// has this value both on its axis and in w.
const float kHalfSqrt2 = 0.70710678f;

TEST_F(QuaternionCallTest, AngleAxisTakesDegreesAndAnyAxisLength)
{
    struct Case
    {
        const char* what;
        float angle;
        Vector3f axis;
        Quaternionf expected;
    } cases[] = {
        {"90 about unit y", 90.0f, Vector3f(0, 1, 0), Quaternionf(0, kHalfSqrt2, 0, kHalfSqrt2)},
        {"90 about a long y is the same rotation", 90.0f, Vector3f(0, 5, 0), Quaternionf(0, kHalfSqrt2, 0, kHalfSqrt2)},
        {"180 about x", 180.0f, Vector3f(1, 0, 0), Quaternionf(1, 0, 0, std::cos(3.1415927f / 2))},
        {"0 degrees is the identity", 0.0f, Vector3f(0, 0, 1), Quaternionf::identity()},
        {"zero axis is the identity", 90.0f, Vector3f(0, 0, 0), Quaternionf::identity()},
        {"axis below 1e-6 is the identity", 90.0f, Vector3f(1e-7f, 0, 0), Quaternionf::identity()},
    };
    for (const Case& c : cases)
        ExpectQuat(c.expected, Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(c.angle, &c.axis), c.what);
}

// A forward parallel to up leaves their cross product at zero, so no sideways axis can be built
// from the two and another way to a rotation is needed. The test checks where z ends up, which
// leaves the turn about forward itself open.
TEST_F(QuaternionCallTest, LookRotationFallsBackWhenForwardIsParallelToUp)
{
    Vector3f forward(0, 0, 1), up(0, 1, 0);
    ExpectQuat(Quaternionf::identity(), Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(&forward, &up),
               "looking along z with y up is no rotation");

    // Straight up with up (0, 1, 0): the from-to rotation of z onto y.
    Vector3f straightUp(0, 3, 0);
    // Forward is 3 long, yet z is expected at (0, 1, 0): a rotation keeps the length of the unit
    // vector it turns.
    Quaternionf q = Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(&straightUp, &up);
    Vector3f z = RotateVectorByQuat(q, Vector3f(0, 0, 1));
    EXPECT_NEAR(0.0f, z.x, 1e-5f) << "forward parallel to up still turns z onto forward";
    EXPECT_NEAR(1.0f, z.y, 1e-5f) << "forward parallel to up still turns z onto forward";
    EXPECT_NEAR(0.0f, z.z, 1e-5f) << "forward parallel to up still turns z onto forward";
    // Covers both look rotations above, since gLogs is not cleared in between.
    EXPECT_TRUE(gLogs.empty()) << "a usable forward logs nothing";
}

TEST_F(QuaternionCallTest, LookRotationOfZeroForwardLogsAndGivesIdentity)
{
    Vector3f zero(0, 0, 0), up(0, 1, 0);
    Quaternionf q = Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(&zero, &up);
    EXPECT_EQ(Quaternionf::identity(), q) << "zero forward gives the identity";
    // Stops the test here on a wrong count, because the lines below read gLogs[0].
    ASSERT_EQ(1u, gLogs.size()) << "exactly one log line";
    EXPECT_EQ("Look rotation viewing vector is zero", gLogs[0].message);
    // The file and line are fixed text and number in the expected log record, not the place of
    // this test or of a source line that moves with edits.
    EXPECT_EQ("Runtime/ExportGenerated/iPhonePlayer-armv6/Math", gLogs[0].file);
    EXPECT_EQ(38, gLogs[0].line);
    EXPECT_EQ(kLogModeInfo, gLogs[0].mode) << "a plain log line, not an error";
}

TEST_F(QuaternionCallTest, SlerpClampsT)
{
    Quaternionf from = Quaternionf::identity();
    Quaternionf to(0, kHalfSqrt2, 0, kHalfSqrt2);
    ExpectQuat(to, Quaternion_CUSTOM_INTERNAL_CALL_Slerp(&from, &to, 2.0f), "t = 2 is the second rotation");
    ExpectQuat(from, Quaternion_CUSTOM_INTERNAL_CALL_Slerp(&from, &to, -1.0f), "t = -1 is the first rotation");
    ExpectQuat(Quaternionf(0, std::sin(3.1415927f / 8), 0, std::cos(3.1415927f / 8)),
               Quaternion_CUSTOM_INTERNAL_CALL_Slerp(&from, &to, 0.5f), "t = 0.5 is half the angle");
}

TEST_F(QuaternionCallTest, InverseIsTheConjugate)
{
    // The squared length is 30, so a full inverse would divide by 30. Whole numbers in the
    // expected value show that no division takes place and allow exact comparison.
    Quaternionf q(1, 2, 3, 4);
    EXPECT_EQ(Quaternionf(-1, -2, -3, 4), Quaternion_CUSTOM_INTERNAL_CALL_Inverse(&q))
        << "no normalisation, only the vector part negated";
}

// The round trip is compared as rotations and not as angles, since different Euler triples can
// describe the same rotation.
TEST_F(QuaternionCallTest, EulerRoundTripAndUnnormalisedInput)
{
    Vector3f euler(0.3f, 1.1f, -0.4f);
    Quaternionf q = Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(&euler);
    Quaternionf scaled = q * 3.0f;
    Vector3f back = Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(&scaled);
    Quaternionf again = Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(&back);
    // The absolute value accepts q and -q alike. For two unit quaternions a dot product of 1 or -1
    // means the same rotation.
    EXPECT_NEAR(1.0f, std::fabs(Dot(q, again)), 1e-5f) << "a scaled quaternion is normalised before conversion";

    Quaternionf zero(0, 0, 0, 0);
    Vector3f fromZero = Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(&zero);
    EXPECT_EQ(Vector3f(0, 0, 0), fromZero) << "a zero quaternion reads as the identity";
}

// The angle follows from w as 2 * acos(w) after normalising: (0, 0, 2, 2) has length 2.828, so w
// becomes 0.7071 and the angle pi / 2. A w of -1 gives 2 * pi. Without a vector part there is no
// axis to read, and x is expected in its place. A w just above 1 must not reach acos as it is,
// because the result would be NaN.
TEST_F(QuaternionCallTest, ToAxisAngleCases)
{
    struct Case
    {
        const char* what;
        Quaternionf q;
        Vector3f axis;
        float angle;
    } cases[] = {
        {"identity", Quaternionf::identity(), Vector3f(1, 0, 0), 0.0f},
        {"zero quaternion reads as identity", Quaternionf(0, 0, 0, 0), Vector3f(1, 0, 0), 0.0f},
        {"90 about y", Quaternionf(0, kHalfSqrt2, 0, kHalfSqrt2), Vector3f(0, 1, 0), 3.1415927f / 2},
        {"unnormalised 90 about z", Quaternionf(0, 0, 2, 2), Vector3f(0, 0, 1), 3.1415927f / 2},
        {"negated identity is a whole turn", Quaternionf(0, 0, 0, -1), Vector3f(1, 0, 0), 2 * 3.1415927f},
        {"w rounding past 1", Quaternionf(0, 0, 0, 1.0000001f), Vector3f(1, 0, 0), 0.0f},
    };
    for (const Case& c : cases)
    {
        // Starts from values that no case expects, so an output the call fails to write shows up
        // as a mismatch.
        Vector3f axis(9, 9, 9);
        float angle = 99.0f;
        Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad(&c.q, &axis, &angle);
        EXPECT_NEAR(c.angle, angle, 1e-5f) << c.what;
        EXPECT_NEAR(c.axis.x, axis.x, 1e-5f) << c.what;
        EXPECT_NEAR(c.axis.y, axis.y, 1e-5f) << c.what;
        EXPECT_NEAR(c.axis.z, axis.z, 1e-5f) << c.what;
    }
}

TEST_F(QuaternionCallTest, MatrixInverseTransposeAndTRS)
{
    Vector3f position(1, 2, 3), scale(2, 2, 2);
    Quaternionf rotation(0, kHalfSqrt2, 0, kHalfSqrt2);
    Matrix4x4f trs = Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(&position, &rotation, &scale);
    // Traced through: (1, 0, 0) scales to (2, 0, 0), turns 90 degrees about y to (0, 0, -2) and
    // moves by (1, 2, 3) to (1, 2, 1). Another order of the three steps would end elsewhere.
    Vector3f moved = trs.MultiplyPoint3(Vector3f(1, 0, 0));
    EXPECT_NEAR(1.0f, moved.x, 1e-5f) << "x scaled by 2, turned onto -z, then translated";
    EXPECT_NEAR(2.0f, moved.y, 1e-5f);
    EXPECT_NEAR(1.0f, moved.z, 1e-5f);

    Matrix4x4f inverse = Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(&trs);
    Vector3f back = inverse.MultiplyPoint3(moved);
    EXPECT_NEAR(1.0f, back.x, 1e-5f) << "the inverse undoes the matrix";
    EXPECT_NEAR(0.0f, back.y, 1e-5f);
    EXPECT_NEAR(0.0f, back.z, 1e-5f);

    // Transposing moves elements without arithmetic, so they are compared exactly.
    Matrix4x4f transposed = Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(&trs);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(trs.Get(r, c), transposed.Get(c, r)) << "element " << r << ", " << c;

    float zeros[16] = {};
    Matrix4x4f singular(zeros);
    // The determinant stays zero with this single 1, but the input now differs from the expected
    // result: handing the input back unchanged would fail at element 0.
    singular.Get(0, 0) = 1.0f;
    Matrix4x4f noInverse = Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(&singular);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0.0f, noInverse[i]) << "a singular matrix gives the zero matrix, element " << i;
}

} // namespace
