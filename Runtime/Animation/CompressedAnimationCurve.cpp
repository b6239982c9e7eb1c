/*
 * Packs a rotation curve into three bit vectors (key times, rotations and slopes) and rebuilds it
 * with some loss of precision. Times travel as differences between whole hundredths of a second,
 * which the reader adds up again, so both directions must keep the same unit and the same order of
 * slopes. The reader checks the vectors against each other before unpacking and touches the target
 * only once all keys are built.
 */
#include "Runtime/Animation/CompressedAnimationCurve.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Mirel
{

namespace
{

// trunc(x) as an unsigned integer; NaN and values below 0 give 0, values
// past the largest unsigned integer give the largest.
uint32_t TruncateToUnsigned(float x)
{
    // Written as a negation so that NaN, which fails every ordered comparison, ends up here too.
    // Converting NaN or an out-of-range float to an integer is undefined in C++.
    if (!(x >= 0.0f))
        return 0;
    if (x >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return uint32_t(x);
}

// Exact comparison of the components, not of the rotations: q and -q count as different, and a NaN
// component makes the result false, so both slope halves are then stored.
bool SameQuaternion(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

} // namespace

void CompressedAnimationCurve::CompressQuatCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuat& curve = source.curve;
    const size_t n = size_t(curve.GetKeyCount());

    // Times: hundredths of a second from min(0, first time), delta-coded.
    float base = 0.0f;
    for (size_t i = 0; i < n; ++i)
        base = std::min(base, curve.GetKey(int(i)).time);
    std::vector<uint32_t> deltas(n);
    uint32_t previous = 0;
    for (size_t i = 0; i < n; ++i)
    {
        // Keys at 0.5 s and 0.759 s become 50 and 75, stored as 50 and 25; the part below a
        // hundredth is lost. Two keys within one hundredth get a delta of 0 and come back with
        // equal times.
        const uint32_t hundredths = TruncateToUnsigned((curve.GetKey(int(i)).time - base) * 100.0f);
        deltas[i] = hundredths - previous;
        previous = hundredths;
    }
    m_Times.PackInts(deltas.data(), n);

    std::vector<Quaternionf> values(n);
    for (size_t i = 0; i < n; ++i)
        values[i] = curve.GetKey(int(i)).value;
    m_Values.PackQuats(values.data(), n);

    // Slopes: every key's in-slope, then every key's out-slope; only the
    // first half when each key's two slopes are equal.
    std::vector<float> slopes(8 * n);
    bool equalSlopes = true;
    for (size_t i = 0; i < n; ++i)
    {
        const Quaternionf& in = curve.GetKey(int(i)).inSlope;
        const Quaternionf& out = curve.GetKey(int(i)).outSlope;
        const float inParts[4] = {in.x, in.y, in.z, in.w};
        const float outParts[4] = {out.x, out.y, out.z, out.w};
        for (size_t c = 0; c < 4; ++c)
        {
            // With 3 keys, key 1's y in-slope goes to index 5 and its y out-slope to 17, so
            // cutting the array at 4 * n drops exactly the out-slopes.
            slopes[4 * i + c] = inParts[c];
            slopes[4 * n + 4 * i + c] = outParts[c];
        }
        equalSlopes = equalSlopes && SameQuaternion(in, out);
    }
    m_Slopes.PackFloats(slopes.data(), equalSlopes ? 4 * n : 8 * n, 6, false);

    m_PreInfinity = curve.GetPreInfinityMode();
    m_PostInfinity = curve.GetPostInfinityMode();
    m_Path = source.path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(QuaternionCurve& target) const
{
    const size_t n = m_Times.m_NumItems;
    std::string problem;
    // The first mismatch found is the one reported. These tests must precede the unpacking, whose
    // buffers are sized from the item counts.
    if (m_Values.m_NumItems != n)
        problem = "m_Values holds " + std::to_string(m_Values.m_NumItems) + " rotations for " + std::to_string(n) +
                  " key times";
    else if (m_Slopes.m_NumItems != 4 * n && m_Slopes.m_NumItems != 8 * n)
        problem =
            "m_Slopes holds " + std::to_string(m_Slopes.m_NumItems) + " values for " + std::to_string(n) + " keys";
    else if (!m_Times.FindInconsistency().empty())
        problem = "m_Times: " + m_Times.FindInconsistency();
    else if (!m_Values.FindInconsistency().empty())
        problem = "m_Values: " + m_Values.FindInconsistency();
    else if (!m_Slopes.FindInconsistency().empty())
        problem = "m_Slopes: " + m_Slopes.FindInconsistency();
    if (!problem.empty())
    {
        ErrorString("Compressed rotation curve '" + m_Path + "' cannot be read: " + problem);
        return false;
    }

    std::vector<uint32_t> deltas(n);
    std::vector<Quaternionf> values(n);
    std::vector<float> slopes(m_Slopes.m_NumItems);
    m_Times.UnpackInts(deltas.data());
    m_Values.UnpackQuats(values.data());
    m_Slopes.UnpackFloats(slopes.data());

    // An empty curve has 0 slopes, which also equals 8 * n, hence the test of n. Without a second
    // half, each key's in-slope serves as its out-slope.
    const bool separateOutSlopes = m_Slopes.m_NumItems == 8 * n && n != 0;
    std::vector<AnimationCurveQuat::Keyframe> keys(n);
    uint64_t hundredths = 0;
    for (size_t i = 0; i < n; ++i)
    {
        // Sums the deltas back to absolute time, so 50 and 25 give 0.5 s and 0.75 s. The 64-bit
        // sum cannot wrap at the 32-bit limit of a single delta.
        hundredths += deltas[i];
        AnimationCurveQuat::Keyframe& key = keys[i];
        key.time = float(double(hundredths) * 0.01);
        key.value = values[i];
        const float* in = &slopes[4 * i];
        const float* out = separateOutSlopes ? &slopes[4 * n + 4 * i] : in;
        key.inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        key.outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
    }
    target.curve.Assign(keys.data(), keys.data() + n);
    target.curve.SetPreInfinityMode(m_PreInfinity);
    target.curve.SetPostInfinityMode(m_PostInfinity);
    target.curve.InvalidateCache();
    target.path = m_Path;
    return true;
}

} // namespace Mirel
