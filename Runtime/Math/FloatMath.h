#pragma once

// Scalar helpers and float constants shared by the math types.

#include <cmath>

namespace Mirel
{

constexpr float kPI = 3.14159265358979323846f;
constexpr float kTwoPI = 6.2831855f;
constexpr float kHalfPI = 1.5707964f;

// Float infinity, the process-wide constant.
extern const float kInfinity;

inline float Sqr(float v)
{
    return v * v;
}

// Both are computed step by step as written, in single precision: a single
// product with a folded constant rounds differently for many angles, and
// stored poses and curves were made with these exact values.
inline float Deg2Rad(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}

inline float Rad2Deg(float radians)
{
    return radians * 0.5f / 3.1415927f * 360.0f;
}

// t wrapped into [0, length): t - length * floor(t / length).
inline float Repeat(float t, float length)
{
    return t - length * std::floor(t / length);
}

// t going back and forth over [0, length].
inline float PingPong(float t, float length)
{
    return length - std::fabs(Repeat(t, 2.0f * length) - length);
}

inline bool CompareApproximately(float a, float b, float epsilon = 0.000001f)
{
    return std::fabs(a - b) < epsilon;
}

inline bool IsFinite(float v)
{
    return std::isfinite(v);
}

} // namespace Mirel
