/*
 * Checks the vector, rectangle and colour value types against small cases worked out by hand.
 * Results that come out exactly are compared with EXPECT_EQ, while unit length, perpendicularity
 * and 0.2 get a tolerance. The tests share no state, so they can run in any order.
 */
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include <gtest/gtest.h>

using namespace Mirel;

TEST(Vector3f, Constants)
{
    EXPECT_EQ(Vector3f::zero, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vector3f::one, Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Cross(Vector3f::xAxis, Vector3f::yAxis), Vector3f::zAxis) << "axes are right-handed";
    EXPECT_TRUE(std::isinf(Vector3f::infinity.x) && Vector3f::infinity.z > 0.0f);
    EXPECT_TRUE(std::isinf(kInfinity));
    EXPECT_EQ(Vector2f::xAxis, Vector2f(1.0f, 0.0f));
    EXPECT_EQ(Vector2f::yAxis, Vector2f(0.0f, 1.0f));
    EXPECT_TRUE(std::isinf(Vector2f::infinity.y));
}

TEST(Vector3f, OrthoNormalVector)
{
    // None of the last two inputs has unit length, so the helper has to normalize its own result.
    // The set covers normals close to z as well as normals away from it, which take different
    // branches.
    const Vector3f normals[] = {Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(3.0f, -1.0f, 0.5f),
                                Vector3f(0.1f, 0.2f, -5.0f)};
    for (const Vector3f& n : normals)
    {
        Vector3f o = OrthoNormalVector(n);
        EXPECT_NEAR(Magnitude(o), 1.0f, 1e-6f) << "unit length";
        EXPECT_NEAR(Dot(o, n), 0.0f, 1e-5f) << "perpendicular";
    }
    // Both exact results fix the sign as well as the direction, since the opposite vector would be
    // just as perpendicular.
    EXPECT_EQ(OrthoNormalVector(Vector3f(0.0f, 0.0f, 1.0f)), Vector3f(0.0f, -1.0f, 0.0f))
        << "a normal near z takes the y-z branch";
    EXPECT_EQ(OrthoNormalVector(Vector3f(1.0f, 0.0f, 0.0f)), Vector3f(0.0f, 1.0f, 0.0f)) << "otherwise the x-y branch";
}

TEST(Vector3f, OrthoNormalize)
{
    Vector3f normal(0.0f, 3.0f, 0.0f);
    Vector3f tangent(2.0f, 5.0f, 0.0f);
    OrthoNormalize(&normal, &tangent);
    EXPECT_EQ(normal, Vector3f(0.0f, 1.0f, 0.0f));
    // Removing the 5 that lies along y leaves (2, 0, 0), which normalizes to (1, 0, 0).
    EXPECT_EQ(tangent, Vector3f(1.0f, 0.0f, 0.0f)) << "the tangent loses its part along the normal";

    Vector3f zero;
    Vector3f parallel(4.0f, 0.0f, 0.0f);
    OrthoNormalize(&zero, &parallel);
    EXPECT_EQ(zero, Vector3f(1.0f, 0.0f, 0.0f)) << "a zero normal becomes the x axis";
    // OrthoNormalize writes through its pointers, so zero already holds (1, 0, 0) here and the
    // expected tangent is derived from that new normal.
    EXPECT_EQ(parallel, OrthoNormalVector(zero)) << "a tangent along the normal becomes any perpendicular";
}

TEST(Vector3f, NormalizeAndHelpers)
{
    EXPECT_EQ(Normalize(Vector3f(0.0f, 0.0f, -4.0f)), Vector3f(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(NormalizeSafe(Vector3f(0.0f, 0.000001f, 0.0f)), Vector3f::zero) << "too short: the fallback";
    EXPECT_EQ(Scale(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(2.0f, 3.0f, 4.0f)), Vector3f(2.0f, 6.0f, 12.0f));
    EXPECT_EQ(Lerp(Vector3f::zero, Vector3f(2.0f, 4.0f, 6.0f), 0.5f), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Dot(Vector4f(1.0f, 2.0f, 3.0f, 4.0f), Vector4f(Vector3f::one, 1.0f)), 10.0f);
}

TEST(Rectf, Clip)
{
    struct Case
    {
        // Clip takes the larger start and the smaller end on each axis. For "overlap", x runs from
        // 5 to min(10, 15) = 10, so the width is 5. For "disjoint", x would run from 20 to 10, and
        // the negative width becomes 0.
        Rectf a, b, expected;
        const char* what;
    } cases[] = {
        {Rectf(0, 0, 10, 10), Rectf(5, 2, 10, 3), Rectf(5, 2, 5, 3), "overlap"},
        {Rectf(0, 0, 10, 10), Rectf(2, 2, 2, 2), Rectf(2, 2, 2, 2), "other inside"},
        {Rectf(0, 0, 10, 10), Rectf(20, -5, 5, 5), Rectf(20, 0, 0, 0), "disjoint: zero size, larger start"},
        {Rectf(0, 0, 10, 10), Rectf(10, 0, 5, 10), Rectf(10, 0, 0, 10), "touching edge: zero width"},
    };
    for (const Case& c : cases)
    {
        Rectf r = c.a;
        // Clip changes the rectangle in place, so it works on a copy of the table entry.
        r.Clip(c.b);
        EXPECT_EQ(r, c.expected) << c.what;
    }
}

TEST(Color, ConversionsBetweenFloatAndBytes)
{
    ColorRGBA32 packed(0x80FF4000u);
    EXPECT_EQ(packed.r, 0x00);
    EXPECT_EQ(packed.g, 0x40);
    EXPECT_EQ(packed.a, 0x80) << "byte 0 is red, byte 3 alpha";
    EXPECT_EQ(packed.GetUInt32(), 0x80FF4000u);

    ColorRGBAf f = ColorRGBAf::FromRGBA32(ColorRGBA32(255, 0, 51, 128));
    EXPECT_EQ(f.r, 1.0f) << "255 gives exactly 1";
    EXPECT_EQ(f.g, 0.0f);
    EXPECT_FLOAT_EQ(f.b, 0.2f);

    ColorRGBA32 back = ColorRGBAf(1.5f, -0.2f, 0.5f, 0.2f).ToColorRGBA32();
    // Per channel: 1.5 clamps to 1 and gives 255.5, so 255; -0.2 clamps to 0 and gives 0; 0.5
    // gives 127.5 + 0.5 = 128; 0.2 gives 51.5, so 51.
    EXPECT_EQ(back, ColorRGBA32(255, 0, 128, 51)) << "clamped, times 255, plus 0.5, truncated";
    EXPECT_EQ(ColorRGBAf(std::nanf(""), 0, 0, 0).ToColorRGBA32().r, 0) << "NaN is clamped to 0";
}
