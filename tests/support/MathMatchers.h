#pragma once

// Vector and rotation comparisons with a tolerance, for EXPECT_TRUE: on a
// failure they print both values.

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <gtest/gtest.h>

namespace Mirel
{

// The two vectors lie within the tolerance of each other.
inline ::testing::AssertionResult Near(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    if (SqrMagnitude(expected - actual) <= tolerance * tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                         << ") but got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// The two quaternions turn the same way: one lies within the tolerance of
// the other or of its negation (q and -q are the same rotation).
inline ::testing::AssertionResult SameRotation(const Quaternionf& expected, const Quaternionf& actual,
                                               float tolerance = 1e-4f)
{
    const float squared = tolerance * tolerance;
    if (SqrMagnitude(expected - actual) <= squared || SqrMagnitude(expected + actual) <= squared)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                         << ", " << expected.w << ") but got (" << actual.x << ", " << actual.y << ", "
                                         << actual.z << ", " << actual.w << ")";
}

} // namespace Mirel
