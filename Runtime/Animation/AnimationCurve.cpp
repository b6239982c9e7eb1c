/*
 * Evaluates keyframe curves of floats, vectors and quaternions and edits their keys. A sample
 * first tries a cached cubic segment; on a miss the segment around the time is looked up, turned
 * into polynomial coefficients and kept for the next call, while ping-pong times are computed
 * directly. Sampling writes these caches from const methods, so one curve must not be sampled by
 * two threads at once. Lookups rely on keys sorted by time, which AddKey preserves and Sort
 * restores after Assign. Each change to keys, slopes or infinity modes made here invalidates both
 * caches.
 */
#include "Runtime/Animation/AnimationCurve.h"

#include "Runtime/Math/FloatMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Mirel
{

namespace
{

// Has several roles: a slope of this value makes a segment a step, a cache ending here covers all
// later times, and together with its negative it forms the range of a curve without keys.
constexpr float kPositiveInfinity = std::numeric_limits<float>::infinity();
// Segments shorter than this evaluate as if they were this long.
constexpr float kMinSegmentLength = 0.0001f;
// Moved keys closer than this to another key keep their old time.
constexpr float kMoveKeyTolerance = 0.00001f;

// Component access: the curve math works component by component, alike for
// the three value types.
template <class T>
struct CurveComponents;

template <>
struct CurveComponents<float>
{
    static constexpr int kCount = 1;
    static float Get(const float& v, int) { return v; }
    static void Set(float& v, int, float c) { v = c; }
};

template <>
struct CurveComponents<Vector3f>
{
    static constexpr int kCount = 3;
    static float Get(const Vector3f& v, int i) { return v[i]; }
    static void Set(Vector3f& v, int i, float c) { v[i] = c; }
};

template <>
struct CurveComponents<Quaternionf>
{
    static constexpr int kCount = 4;
    static float Get(const Quaternionf& q, int i)
    {
        switch (i)
        {
        case 0:
            return q.x;
        case 1:
            return q.y;
        case 2:
            return q.z;
        default:
            return q.w;
        }
    }
    static void Set(Quaternionf& q, int i, float c)
    {
        switch (i)
        {
        case 0:
            q.x = c;
            break;
        case 1:
            q.y = c;
            break;
        case 2:
            q.z = c;
            break;
        default:
            q.w = c;
            break;
        }
    }
};

// Steps: float and Vector3f step per component; a quaternion steps whole
// when any component of either slope is +infinity.
template <class T>
bool StepsWhole(const T&, const T&)
{
    return false;
}
// A quaternion's components only make sense together: holding one while the others interpolate
// would give a mix of two rotations.
template <>
bool StepsWhole<Quaternionf>(const Quaternionf& m1, const Quaternionf& m2)
{
    for (int i = 0; i < 4; ++i)
    {
        if (CurveComponents<Quaternionf>::Get(m1, i) == kPositiveInfinity ||
            CurveComponents<Quaternionf>::Get(m2, i) == kPositiveInfinity)
            return true;
    }
    return false;
}
// False for the four-component quaternion, whose steps StepsWhole has already decided for all
// components at once.
template <class T>
bool StepsPerComponent()
{
    return CurveComponents<T>::kCount != 4;
}

template <class T>
T EvaluateCache(const typename AnimationCurveTpl<T>::Cache& cache, float x)
{
    typedef CurveComponents<T> C;
    // The polynomial runs on the time since the segment's start, so at t = 0 the result is exactly
    // coeff[3], the left key's value.
    const float t = x - cache.time;
    T result = CurveZero<T>();
    for (int i = 0; i < C::kCount; ++i)
    {
        const float value =
            ((C::Get(cache.coeff[0], i) * t + C::Get(cache.coeff[1], i)) * t + C::Get(cache.coeff[2], i)) * t +
            C::Get(cache.coeff[3], i);
        C::Set(result, i, value);
    }
    return result;
}

// With the three upper coefficients at zero the value holds over the whole interval, so the start
// time may be chosen freely.
template <class T>
void SetConstantCache(typename AnimationCurveTpl<T>::Cache& cache, float time, float timeEnd, const T& value)
{
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coeff[0] = CurveZero<T>();
    cache.coeff[1] = CurveZero<T>();
    cache.coeff[2] = CurveZero<T>();
    cache.coeff[3] = value;
}

template <class T>
void InvalidateOne(typename AnimationCurveTpl<T>::Cache& cache)
{
    cache.index = 0;
    // A start of +infinity with an end of 0 forms an interval that contains no time, so the next
    // sample has to miss and rebuild.
    cache.time = kPositiveInfinity;
    cache.timeEnd = 0.0f;
    for (T& c : cache.coeff)
        c = CurveZero<T>();
}

float SafeDivide(float a, float d)
{
    return std::fabs(d) > 0.00001f ? a / d : 0.0f;
}

} // namespace

template <class T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_PreInfinity(kInfinityClamp)
    , m_PostInfinity(kInfinityClamp)
{
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    InvalidateOne<T>(m_EvaluationCache);
    InvalidateOne<T>(m_ClampCache);
}

// An empty curve returns the inverted range, which loses every comparison when ranges are merged
// and makes FindIndex reject any time.
template <class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return {kPositiveInfinity, -kPositiveInfinity};
    return {m_Curve[0].time, m_Curve.back().time};
}

// A cache's index is only a hint: it is clamped into the key range, and the
// answer is clamped too, so that keys out of order or a NaN time (neither of
// which a search can place) never index outside the keys.
template <class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float x, int& lhs, int& rhs) const
{
    // The curve must have at least one key, otherwise the hint becomes -1. The callers that can
    // meet an empty curve return before this.
    const int n = int(m_Curve.size());
    const int last = n - 1;
    const int hint = std::min(std::max(cache.index, 0), last);
    if (m_Curve[size_t(hint)].time < x)
    {
        int i = hint;
        // Playback mostly moves a little at a time, so three segments from the hint onwards are
        // tried before the binary search. From hint 4 these are 4-5, 5-6 and 6-7.
        for (int step = 0; step < 3; ++step, ++i)
        {
            if (i + 1 < n && x < m_Curve[size_t(i + 1)].time)
            {
                lhs = i;
                rhs = std::min(i + 1, last);
                return;
            }
        }
    }
    else
    {
        int i = hint;
        for (int step = 0; step < 3; ++step, --i)
        {
            // The result satisfies left time <= x < right time, so a sample exactly on a key
            // starts the segment to its right.
            if (i >= 0 && x >= m_Curve[size_t(i)].time)
            {
                lhs = i;
                rhs = std::min(i + 1, last);
                return;
            }
        }
    }
    // Finds the first key later than x. Before the first key both indices become 0, and at or
    // after the last both become n - 1, so the segment has zero length and yields that key's
    // value.
    const Keyframe* found = std::upper_bound(m_Curve.begin(), m_Curve.end(), x,
                                             [](float time, const Keyframe& key) { return time < key.time; });
    const int k = int(found - m_Curve.begin());
    lhs = std::max(k - 1, 0);
    rhs = std::min(k, last);
}

// Turns the Hermite segment between two keys into cubic coefficients. The offset shifts only the
// interval covered, not the shape, which lets a looping curve cache a segment at its repeated
// position.
template <class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    typedef CurveComponents<T> C;
    const Keyframe& left = m_Curve[size_t(lhs)];
    const Keyframe& right = m_Curve[size_t(rhs)];
    cache.index = lhs;
    cache.time = left.time + timeOffset;
    cache.timeEnd = right.time + timeOffset;

    // Keys at the same or nearly the same time would divide by zero or blow up the coefficients,
    // hence the minimum length.
    float dx = right.time - left.time;
    if (dx < kMinSegmentLength)
        dx = kMinSegmentLength;
    const float h = 1.0f / (dx * dx);
    const bool wholeStep = StepsWhole<T>(left.outSlope, right.inSlope);
    for (int i = 0; i < C::kCount; ++i)
    {
        const float v = C::Get(left.value, i);
        const float dy = C::Get(right.value, i) - v;
        const float m1 = C::Get(left.outSlope, i);
        const float m2 = C::Get(right.inSlope, i);
        const bool step = wholeStep || (StepsPerComponent<T>() && (m1 == kPositiveInfinity || m2 == kPositiveInfinity));
        if (step)
        {
            // A step holds the left key's value up to the right key's time, where the next segment
            // takes over.
            C::Set(cache.coeff[0], i, 0.0f);
            C::Set(cache.coeff[1], i, 0.0f);
            C::Set(cache.coeff[2], i, 0.0f);
        }
        else
        {
            // For keys (0, 0) and (2, 4) with zero slopes, dx is 2, dy is 4 and h is 0.25, giving
            // coefficients -1, 3, 0 and 0. At t = 1 that is 2, halfway, and at t = 2 it is 4, the
            // right key.
            C::Set(cache.coeff[0], i, (dx * m1 + dx * m2 - dy - dy) * h / dx);
            C::Set(cache.coeff[1], i, (dy + dy + dy - dx * m1 - dx * m1 - dx * m2) * h);
            C::Set(cache.coeff[2], i, m1);
        }
        C::Set(cache.coeff[3], i, v);
    }
}

// Maps a time outside the keys back into their range by the infinity mode of that side. Needs at
// least one key. Any mode other than clamp and loop is treated as ping-pong.
template <class T>
float AnimationCurveTpl<T>::WrapTime(float x) const
{
    const float first = m_Curve[0].time;
    const float last = m_Curve.back().time;
    int mode;
    float bound;
    if (x < first)
    {
        mode = m_PreInfinity;
        bound = first;
    }
    else if (x > last)
    {
        mode = m_PostInfinity;
        bound = last;
    }
    else
        return x;
    if (mode == kInfinityClamp)
        return bound;
    if (mode == kInfinityLoop)
        return first + Repeat(x - first, last - first);
    return first + PingPong(x - first, last - first);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float x) const
{
    typedef CurveComponents<T> C;
    const float t = WrapTime(x);
    int lhs = 0;
    int rhs = 0;
    // The cache lends only its index as a starting hint here and is left unchanged.
    FindIndexForSampling(m_EvaluationCache, t, lhs, rhs);
    const Keyframe& left = m_Curve[size_t(lhs)];
    const Keyframe& right = m_Curve[size_t(rhs)];
    const float dx = right.time - left.time;
    float s = 0.0f;
    // Zero length occurs when both indices name the same key, as at the last key. With s at 0 the
    // left value has weight 1 and the rest 0, so the key's value comes out.
    if (dx != 0.0f)
        s = (t - left.time) / dx;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const bool wholeStep = StepsWhole<T>(left.outSlope, right.inSlope);
    T result = CurveZero<T>();
    for (int i = 0; i < C::kCount; ++i)
    {
        const float outSlope = C::Get(left.outSlope, i);
        const float inSlope = C::Get(right.inSlope, i);
        const float v0 = C::Get(left.value, i);
        if (wholeStep || (StepsPerComponent<T>() && (outSlope == kPositiveInfinity || inSlope == kPositiveInfinity)))
        {
            C::Set(result, i, v0);
            continue;
        }
        const float m0 = dx != 0.0f ? dx * outSlope : 0.0f;
        const float m1 = dx != 0.0f ? dx * inSlope : 0.0f;
        // The four Hermite weights. Halfway, at s = 0.5, both values weigh 0.5 and the scaled
        // slopes weigh 0.125 and -0.125.
        const float value = (s3 - 2.0f * s2 + s) * m0 + (2.0f * s3 - 3.0f * s2 + 1.0f) * v0 + (s3 - s2) * m1 +
                            (3.0f * s2 - 2.0f * s3) * C::Get(right.value, i);
        C::Set(result, i, value);
    }
    return result;
}

template <class T>
T AnimationCurveTpl<T>::Evaluate(float x) const
{
    Cache& cache = m_EvaluationCache;
    // The end is exclusive, so a sample on the next key's time misses and moves on to the segment
    // that begins there. A NaN time misses as well.
    if (cache.time <= x && x < cache.timeEnd)
        return EvaluateCache<T>(cache, x);
    const size_t n = m_Curve.size();
    if (n == 0)
        return CurveZero<T>();
    // A single key spans no time to loop or bounce in, so its value is returned before the
    // infinity modes are looked at.
    if (n == 1)
        return m_Curve[0].value;
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    int mode;
    if (x >= last)
    {
        if (m_PostInfinity == kInfinityClamp)
        {
            SetConstantCache<T>(cache, last, kPositiveInfinity, m_Curve[n - 1].value);
            return EvaluateCache<T>(cache, x);
        }
        mode = m_PostInfinity;
    }
    else if (x < first)
    {
        if (m_PreInfinity == kInfinityClamp)
        {
            // Starting 1000 before x lets samples further back hit the cache too. It ends at the
            // first key, where the real curve begins.
            SetConstantCache<T>(cache, x - 1000.0f, first, m_Curve[0].value);
            return EvaluateCache<T>(cache, x);
        }
        mode = m_PreInfinity;
    }
    else
    {
        int lhs = 0;
        int rhs = 0;
        FindIndexForSampling(cache, x, lhs, rhs);
        CalculateCacheData(cache, lhs, rhs, 0.0f);
        return EvaluateCache<T>(cache, x);
    }

    if (mode == kInfinityLoop)
    {
        // The cache covers the segment in this repetition, so that later
        // calls in the same repetition hit it.
        const float wrapped = first + Repeat(x - first, last - first);
        int lhs = 0;
        int rhs = 0;
        FindIndexForSampling(cache, wrapped, lhs, rhs);
        // With keys at 0, 1 and 2 and x at 5.5, the wrapped time is 1.5 and the offset 4, so
        // segment 1-2 is cached as 5 to 6 and the next sample at 5.7 hits it.
        CalculateCacheData(cache, lhs, rhs, x - wrapped);
        return EvaluateCache<T>(cache, x);
    }
    // Ping-pong is not cached: on the way back the curve runs in reverse, while a cached segment
    // only runs forwards.
    return EvaluateWithoutCache(x);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float x) const
{
    // This method ignores the infinity modes and so needs a cache of its own. Sharing one with
    // Evaluate could return a looped value where a clamped one is wanted.
    Cache& cache = m_ClampCache;
    if (cache.time <= x && x < cache.timeEnd)
        return EvaluateCache<T>(cache, x);
    const size_t n = m_Curve.size();
    if (n == 0)
        return CurveZero<T>();
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (x > last)
        SetConstantCache<T>(cache, last, kPositiveInfinity, m_Curve[n - 1].value);
    else if (x < first)
        SetConstantCache<T>(cache, x - 1000.0f, first, m_Curve[0].value);
    else
    {
        int lhs = 0;
        int rhs = 0;
        FindIndexForSampling(cache, x, lhs, rhs);
        CalculateCacheData(cache, lhs, rhs, 0.0f);
    }
    return EvaluateCache<T>(cache, x);
}

// Copies the keys in the order given. Unless they are already sorted by time, Sort has to follow
// before the curve is sampled or keys are added.
template <class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* first, const Keyframe* last)
{
    m_Curve.assign(first, last);
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::Sort()
{
    // Keys with equal times may end up in either order, as std::sort is not stable.
    std::sort(m_Curve.begin(), m_Curve.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    InvalidateCache();
    const int n = int(m_Curve.size());
    // Removes the half-open range from first up to, but not including, last, after clamping it.
    // With five keys, (3, 9) removes keys 3 and 4, and (4, 2) removes nothing.
    first = std::min(std::max(first, 0), n);
    last = std::min(std::max(last, first), n);
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
}

template <class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                       [](const Keyframe& k, float time) { return k.time < time; });
    // Times must be unique, so a key at exactly this time is refused with -1 and the curve keeps
    // the key it has.
    if (found != m_Curve.end() && found->time == key.time)
        return -1;
    // Taken before the insertion, which may move the storage and leave the pointer stale.
    const int index = int(found - m_Curve.begin());
    m_Curve.insert(found, key);
    return index;
}

template <class T>
int AnimationCurveTpl<T>::AddKeySmooth(float time, const T& value)
{
    const int k = AddKey(Keyframe(time, value));
    if (k == -1)
        return -1;
    // A new key changes the slopes through its neighbours too, so up to three keys are smoothed.
    // This overwrites tangents the neighbours had been given.
    if (k > 0)
        SmoothTangents(k - 1, 0.0f);
    SmoothTangents(k, 0.0f);
    if (k + 1 < GetKeyCount())
        SmoothTangents(k + 1, 0.0f);
    return k;
}

template <class T>
int AnimationCurveTpl<T>::FindIndex(float time) const
{
    const std::pair<float, float> range = GetRange();
    // Times on or outside the end keys give -1. An interior key's time gives the segment ending
    // there, unlike the sampling search: with keys at 0, 1 and 2, time 1 gives 0 and 1.5 gives 1.
    if (time <= range.first || time >= range.second)
        return -1;
    const Keyframe* found =
        std::lower_bound(m_Curve.begin(), m_Curve.end(), time, [](const Keyframe& k, float t) { return k.time < t; });
    const int k = int(found - m_Curve.begin());
    return std::min(std::max(k - 1, 0), int(m_Curve.size()) - 2);
}

// Moving a key onto the time of another key would make the re-insertion fail
// and lose the key: a time that collides, with a neighbour of its new place
// or any other key, keeps the moved key's old time.
template <class T>
int AnimationCurveTpl<T>::MoveKey(int index, const Keyframe& key)
{
    if (index < 0 || index >= GetKeyCount())
        return -1;
    // Copied before the removal, because the caller's key may be a reference into this curve and
    // the time may still be changed.
    Keyframe moved = key;
    const float old = m_Curve[size_t(index)].time;
    RemoveKeys(index, index + 1);
    const int n = GetKeyCount();
    // Searched after the removal, so the moved key cannot collide with itself. Times outside the
    // remaining keys give -1 and skip the tolerance test.
    const int b = FindIndex(moved.time);
    if (b >= 0)
    {
        auto near = [&](int i) { return std::fabs(m_Curve[size_t(i)].time - moved.time) < kMoveKeyTolerance; };
        // With keys at 0, 1, 2 and 3, moving key 1 to 2.000005 lands within the tolerance of key
        // 2, so it goes back to time 1 and keeps only its new value and slopes.
        if ((b > 0 && near(b - 1)) || near(b) || (b + 1 < n && near(b + 1)) || near(n - 1))
            moved.time = old;
    }
    int result = AddKey(moved);
    // Reached when the time equals the first or last remaining key, which the test above does not
    // see. The old time was freed by the removal, so with distinct key times this second insertion
    // succeeds.
    if (result == -1)
    {
        moved.time = old;
        result = AddKey(moved);
    }
    return result;
}

// Sets both slopes of a key from the lines to its neighbours; an end key has one neighbour and
// uses that line alone. With fewer than two keys or an index out of range nothing changes.
template <class T>
void AnimationCurveTpl<T>::SmoothTangents(int index, float weight)
{
    typedef CurveComponents<T> C;
    const int n = GetKeyCount();
    if (n < 2 || index < 0 || index >= n)
        return;
    Keyframe& key = m_Curve[size_t(index)];
    T slope = CurveZero<T>();
    for (int c = 0; c < C::kCount; ++c)
    {
        float s;
        if (index == 0)
        {
            const Keyframe& next = m_Curve[1];
            s = (C::Get(next.value, c) - C::Get(key.value, c)) / (next.time - key.time);
        }
        else if (index == n - 1)
        {
            const Keyframe& previous = m_Curve[size_t(n - 2)];
            s = (C::Get(key.value, c) - C::Get(previous.value, c)) / (key.time - previous.time);
        }
        else
        {
            const Keyframe& previous = m_Curve[size_t(index - 1)];
            const Keyframe& next = m_Curve[size_t(index + 1)];
            const float left = SafeDivide(C::Get(key.value, c) - C::Get(previous.value, c), key.time - previous.time);
            const float right = SafeDivide(C::Get(next.value, c) - C::Get(key.value, c), next.time - key.time);
            // Weight 0 averages the two sides, 1 takes only the left and -1 only the right. Slopes
            // of 1 on the left and 3 on the right give 2 at weight 0.
            s = left * ((weight + 1.0f) * 0.5f) + right * ((1.0f - weight) * 0.5f);
        }
        C::Set(slope, c, s);
    }
    key.inSlope = slope;
    key.outSlope = slope;
    InvalidateCache();
}

namespace
{
// Script modes other than loop and ping-pong all become clamp, so reading the mode back can return
// clamp instead of the value that was set.
int InfinityModeFromScript(int scriptWrapMode)
{
    if (scriptWrapMode == kScriptWrapLoop)
        return kInfinityLoop;
    if (scriptWrapMode == kScriptWrapPingPong)
        return kInfinityPingPong;
    return kInfinityClamp;
}

int ScriptWrapModeFromInfinity(int mode)
{
    if (mode == kInfinityLoop)
        return kScriptWrapLoop;
    if (mode == kInfinityPingPong)
        return kScriptWrapPingPong;
    return kScriptWrapClamp;
}
} // namespace

template <class T>
void AnimationCurveTpl<T>::SetPreInfinity(int scriptWrapMode)
{
    SetPreInfinityMode(InfinityModeFromScript(scriptWrapMode));
}

template <class T>
void AnimationCurveTpl<T>::SetPostInfinity(int scriptWrapMode)
{
    SetPostInfinityMode(InfinityModeFromScript(scriptWrapMode));
}

template <class T>
int AnimationCurveTpl<T>::GetPreInfinity() const
{
    return ScriptWrapModeFromInfinity(m_PreInfinity);
}

template <class T>
int AnimationCurveTpl<T>::GetPostInfinity() const
{
    return ScriptWrapModeFromInfinity(m_PostInfinity);
}

template <class T>
void AnimationCurveTpl<T>::SetPreInfinityMode(int mode)
{
    m_PreInfinity = mode;
    // Cached intervals can reach beyond the keys, and those were filled under the old mode.
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetPostInfinityMode(int mode)
{
    m_PostInfinity = mode;
    InvalidateCache();
}

// The member definitions live in this source file, so only the value types instantiated here can
// be linked from elsewhere. A new type also needs its own CurveComponents.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;

} // namespace Mirel
