/*
 * Packs quaternion curves into bit vectors and unpacks them again, checking both the packed fields
 * and how much precision is lost on the way. A test builds its source with MakeCurve, runs
 * CompressQuatCurve, looks into the packed vectors directly or through Unpacked, and compares the
 * keys that DecompressQuatCurve gives back. Some tests reuse one compressed object or target
 * curve, which relies on a successful call replacing the former content. The last test damages
 * well-formed packed data and expects a refusal that leaves the target alone.
 */
#include "Runtime/Animation/CompressedAnimationCurve.h"

#include "support/LogCapture.h"
#include "support/MathMatchers.h"
#include "support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace Mirel
{
namespace
{

typedef KeyframeTpl<Quaternionf> QuatKey;

QuaternionCurve MakeCurve(const std::vector<QuatKey>& keys)
{
    QuaternionCurve curve;
    curve.curve.Assign(keys.data(), keys.data() + keys.size());
    curve.path = "Root/Arm";
    return curve;
}

std::vector<uint32_t> Unpacked(const PackedBitVectorInt& packed)
{
    std::vector<uint32_t> values(packed.m_NumItems);
    // EXPECT rather than ASSERT, because googletest's fatal assertions cannot be used in a
    // function that returns a value; after a failure the vector is still returned.
    EXPECT_TRUE(packed.UnpackInts(values.data()));
    return values;
}

TEST(CompressedAnimationCurveTest, TimesAreDeltaCodedHundredths)
{
    const Quaternionf id(0, 0, 0, 1);
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(MakeCurve({QuatKey(0, id), QuatKey(0.5f, id), QuatKey(1.0f, id)}));
    // Each time is stored as the step in hundredths from the key before: 0, then 0.5 twice as 50.
    // The largest step, 50, fits in 6 bits, which reach 63.
    EXPECT_EQ(Unpacked(compressed.m_Times), (std::vector<uint32_t>{0, 50, 50}));
    EXPECT_EQ(compressed.m_Times.m_BitSize, 6);
    EXPECT_EQ(compressed.m_Path, "Root/Arm");

    QuaternionCurve back;
    ASSERT_TRUE(compressed.DecompressQuatCurve(back));
    ASSERT_EQ(back.curve.GetKeyCount(), 3);
    EXPECT_EQ(back.curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(back.curve.GetKey(1).time, 0.5f);
    EXPECT_EQ(back.curve.GetKey(2).time, 1.0f);
    EXPECT_EQ(back.path, "Root/Arm");

    // Hundredths are cut, not rounded: 1.9 becomes 1. The object is reused, and the single stored
    // time shows that nothing of the three keys before remains.
    compressed.CompressQuatCurve(MakeCurve({QuatKey(0.019f, id)}));
    EXPECT_EQ(Unpacked(compressed.m_Times), (std::vector<uint32_t>{1}));
    ASSERT_TRUE(compressed.DecompressQuatCurve(back));
    EXPECT_FLOAT_EQ(back.curve.GetKey(0).time, 0.01f) << "0.019 comes back as 0.01";

    // The first time is held at 0, but the step from -0.5 to 0.5 is kept whole as 100, so the
    // curve moves later by 0.5 and keeps its spacing.
    compressed.CompressQuatCurve(MakeCurve({QuatKey(-0.5f, id), QuatKey(0.5f, id)}));
    EXPECT_EQ(Unpacked(compressed.m_Times), (std::vector<uint32_t>{0, 100}));
    ASSERT_TRUE(compressed.DecompressQuatCurve(back));
    EXPECT_EQ(back.curve.GetKey(0).time, 0.0f) << "a negative first key comes back starting at 0";
    EXPECT_EQ(back.curve.GetKey(1).time, 1.0f);
}

TEST(CompressedAnimationCurveTest, ValuesSlopesAndModes)
{
    const float h = 0.70710678f;
    QuatKey a(0, Quaternionf(0, 0, 0, 1), Quaternionf(0, 0.5f, 0, 0), Quaternionf(0, 0.5f, 0, 0));
    QuatKey b(1, Quaternionf(0, h, 0, h), Quaternionf(0, -0.5f, 0, 0.25f), Quaternionf(0, -0.5f, 0, 0.25f));
    QuaternionCurve source = MakeCurve({a, b});
    // The setters take script wrap modes, while the compressed fields and the getters checked
    // below give the internal infinity modes.
    source.curve.SetPreInfinity(kScriptWrapLoop);
    source.curve.SetPostInfinity(kScriptWrapPingPong);

    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(source);
    EXPECT_EQ(compressed.m_Values.m_NumItems, 2u);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 8u) << "equal in- and out-slopes: 4 values a key";
    EXPECT_EQ(compressed.m_Slopes.m_BitSize, 6);
    EXPECT_EQ(compressed.m_Slopes.m_Start, -0.5f);
    EXPECT_EQ(compressed.m_Slopes.m_Range, 1.0f);
    EXPECT_EQ(compressed.m_PreInfinity, kInfinityLoop);
    EXPECT_EQ(compressed.m_PostInfinity, kInfinityPingPong);

    QuaternionCurve back;
    ASSERT_TRUE(compressed.DecompressQuatCurve(back));
    EXPECT_TRUE(SameRotation(a.value, back.curve.GetKey(0).value, 0.003f));
    EXPECT_TRUE(SameRotation(b.value, back.curve.GetKey(1).value, 0.003f));
    // 6 bits split the range of 1.0 into 63 steps, so a slope is expected back within one step.
    // 0.25 lies 47.25 steps above the start of -0.5 and so cannot be met exactly.
    EXPECT_NEAR(back.curve.GetKey(1).inSlope.w, 0.25f, 1.0f / 63);
    EXPECT_EQ(back.curve.GetKey(1).inSlope.w, back.curve.GetKey(1).outSlope.w);
    EXPECT_EQ(back.curve.GetPreInfinityMode(), kInfinityLoop);
    EXPECT_EQ(back.curve.GetPostInfinityMode(), kInfinityPingPong);

    // A difference in one component of one key is enough to store both slopes for both keys.
    b.outSlope.x = 0.125f;
    compressed.CompressQuatCurve(MakeCurve({a, b}));
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 16u) << "one different out-slope: 8 values a key";
    ASSERT_TRUE(compressed.DecompressQuatCurve(back));
    EXPECT_NEAR(back.curve.GetKey(1).outSlope.x, 0.125f, 1.0f / 63);
    EXPECT_NEAR(back.curve.GetKey(1).inSlope.x, 0.0f, 1.0f / 63);
}

TEST(CompressedAnimationCurveTest, EmptyAndSteppedCurves)
{
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(QuaternionCurve());
    EXPECT_EQ(compressed.m_Times.m_NumItems, 0u);
    EXPECT_EQ(compressed.m_Values.m_NumItems, 0u);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 0u);
    EXPECT_TRUE(compressed.m_Times.m_Data.empty());
    // The target starts with a key, so the count of 0 shows that unpacking an empty curve clears
    // it.
    QuaternionCurve back = MakeCurve({QuatKey(3, Quaternionf())});
    ASSERT_TRUE(compressed.DecompressQuatCurve(back));
    EXPECT_EQ(back.curve.GetKeyCount(), 0);

    const float inf = std::numeric_limits<float>::infinity();
    QuatKey step(0, Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 0), Quaternionf(inf, 0, 0, 0));
    compressed.CompressQuatCurve(MakeCurve({step, QuatKey(1, Quaternionf(0, 0, 0, 1))}));
    EXPECT_TRUE(std::isinf(compressed.m_Slopes.m_Range)) << "an infinite slope makes the range infinite";
    ASSERT_TRUE(compressed.DecompressQuatCurve(back));
    EXPECT_NE(back.curve.GetKey(0).outSlope.x, inf) << "and does not survive compression";
}

TEST(CompressedAnimationCurveTest, SerializedRoundTrip)
{
    QuatKey a(0, Quaternionf(0, 0, 0, 1));
    QuatKey b(0.25f, Quaternionf(0, 0, 0, -1));
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(MakeCurve({a, b}));
    CompressedAnimationCurve read;
    ASSERT_TRUE(ReadFieldBytes(read, WriteFieldBytes(compressed)));
    QuaternionCurve back;
    ASSERT_TRUE(read.DecompressQuatCurve(back));
    ASSERT_EQ(back.curve.GetKeyCount(), 2);
    // The sign of w survives: -1 does not come back as +1, though both stand for the same
    // rotation. The small shortfall comes from packing the value into few bits.
    EXPECT_NEAR(back.curve.GetKey(1).value.w, -0.999997f, 1e-6f);
    EXPECT_EQ(back.curve.GetKey(1).time, 0.25f);
}

// The three vectors must agree on the key count: a damaged curve is refused
// with an error that names the field, and the target is left as it was.
TEST(CompressedAnimationCurveTest, VectorsThatDisagreeAreRefused)
{
    const Quaternionf id(0, 0, 0, 1);
    CompressedAnimationCurve good;
    good.CompressQuatCurve(MakeCurve({QuatKey(0, id), QuatKey(1, id)}));

    const struct
    {
        const char* what;
        std::function<void(CompressedAnimationCurve&)> damage;
        const char* names;
    } cases[] = {
        {"fewer rotations than times", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 1; }, "m_Values"},
        {"more rotations than times, data to match",
         [](CompressedAnimationCurve& c)
         {
             // Three rotations at 4 bytes each make 12, so this vector agrees with itself and only
             // the count of 2 times gives it away.
             c.m_Values.m_NumItems = 3;
             c.m_Values.m_Data.resize(12);
         },
         "m_Values"},
        {"slope count of neither 4 nor 8 a key", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 5; },
         "m_Slopes"},
        {"time data cut short", [](CompressedAnimationCurve& c) { c.m_Times.m_Data.clear(); }, "m_Times"},
        {"slope bit size above 32", [](CompressedAnimationCurve& c) { c.m_Slopes.m_BitSize = 99; }, "m_BitSize 99"},
    };
    for (const auto& c : cases)
    {
        CompressedAnimationCurve damaged = good;
        c.damage(damaged);
        // The key at 7 occurs in none of the packed data, so a target that was overwritten before
        // the refusal would show.
        QuaternionCurve target = MakeCurve({QuatKey(7, id)});
        LogCapture log;
        EXPECT_FALSE(damaged.DecompressQuatCurve(target)) << c.what;
        EXPECT_EQ(log.CountContaining(c.names), 1) << c.what;
        ASSERT_EQ(target.curve.GetKeyCount(), 1) << c.what;
        EXPECT_EQ(target.curve.GetKey(0).time, 7.0f) << c.what;
    }
}

} // namespace
} // namespace Mirel
