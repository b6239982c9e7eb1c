/*
 * Checks how keyframe curves evaluate, cache and edit their keys, through float, vector and
 * quaternion curves, and how the key array handles memory it does not own. Most tests assign a few
 * keys, call Evaluate or EvaluateClamp, and compare with values worked out by hand from the cubic
 * between two keys. The two evaluations keep separate caches, so several tests read the caches
 * back to see which segment was used and whether an edit dropped it. The edit tests look at
 * returned indices and key times, because the order of the keys and the refusal of equal times are
 * what callers depend on.
 */
#include "Runtime/Animation/AnimationCurve.h"

#include "support/MathMatchers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Mirel
{
namespace
{

// Serves two purposes below: as a slope it makes a segment a step, and as a cache's start time it
// marks a cache that holds no segment.
const float kInf = std::numeric_limits<float>::infinity();

// Keys (0, 0) and (1, 1) with zero slopes: the smooth step s^2 (3 - 2 s).
AnimationCurve TwoKeyCurve(int preScriptMode = kScriptWrapClamp, int postScriptMode = kScriptWrapClamp)
{
    AnimationCurve curve;
    const Keyframe keys[] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    curve.Assign(keys, keys + 2);
    curve.SetPreInfinity(preScriptMode);
    curve.SetPostInfinity(postScriptMode);
    return curve;
}

// Lets the edit tests compare the order and number of the keys in one check.
std::vector<float> Times(const AnimationCurve& curve)
{
    std::vector<float> times;
    for (const Keyframe& key : curve.GetKeys())
        times.push_back(key.time);
    return times;
}

TEST(AnimationCurveTest, EvaluationTable)
{
    // Expected values come from s^2 (3 - 2 s): s = 0.25 gives 0.0625 * 2.5 = 0.15625 and s = 0.75
    // gives 0.5625 * 1.5 = 0.84375. Looping maps 7.25 and -0.75 to s = 0.25; ping-pong runs the
    // second length backwards, so 1.25 maps to 0.75 while 2.25 is back at 0.25.
    const struct
    {
        const char* what;
        int pre;
        int post;
        float time;
        float expected;
    } cases[] = {
        {"inside, middle", kScriptWrapClamp, kScriptWrapClamp, 0.5f, 0.5f},
        {"inside, quarter", kScriptWrapClamp, kScriptWrapClamp, 0.25f, 0.15625f},
        {"at the first key", kScriptWrapClamp, kScriptWrapClamp, 0.0f, 0.0f},
        {"clamped before", kScriptWrapClamp, kScriptWrapClamp, -3.0f, 0.0f},
        {"clamped after", kScriptWrapClamp, kScriptWrapClamp, 7.0f, 1.0f},
        {"at the last key, clamp", kScriptWrapClamp, kScriptWrapClamp, 1.0f, 1.0f},
        {"loop after", kScriptWrapClamp, kScriptWrapLoop, 1.25f, 0.15625f},
        {"loop at the last key gives the first key", kScriptWrapClamp, kScriptWrapLoop, 1.0f, 0.0f},
        {"loop far after", kScriptWrapClamp, kScriptWrapLoop, 7.25f, 0.15625f},
        {"loop before", kScriptWrapLoop, kScriptWrapClamp, -0.75f, 0.15625f},
        {"ping-pong after", kScriptWrapClamp, kScriptWrapPingPong, 1.25f, 0.84375f},
        {"ping-pong before", kScriptWrapPingPong, kScriptWrapClamp, -0.25f, 0.15625f},
        {"ping-pong two lengths on", kScriptWrapClamp, kScriptWrapPingPong, 2.25f, 0.15625f},
    };
    for (const auto& c : cases)
    {
        // A new curve per row, so the first evaluation starts without a cached segment and the
        // second meets whatever the first one left.
        AnimationCurve curve = TwoKeyCurve(c.pre, c.post);
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f) << c.what;
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f) << c.what << " (again, through the cache)";
    }
}

TEST(AnimationCurveTest, EmptyAndOneKeyCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(3.0f), 0.0f) << "an empty curve evaluates to 0";
    EXPECT_EQ(empty.EvaluateClamp(3.0f), 0.0f) << "and never reads a key it does not have";
    // The empty range is reversed, with its start above its end, so widening it by a first key
    // time would give exactly that time.
    const std::pair<float, float> range = empty.GetRange();
    EXPECT_EQ(range.first, kInf);
    EXPECT_EQ(range.second, -kInf);

    // One key spans a length of 0, into which no time can be wrapped, so the single value has to
    // come back in every mode, before, at and after the key.
    for (int mode : {kScriptWrapClamp, kScriptWrapLoop, kScriptWrapPingPong})
    {
        AnimationCurve one;
        one.AddKey(Keyframe(2.0f, 5.0f));
        one.SetPreInfinity(mode);
        one.SetPostInfinity(mode);
        for (float t : {-10.0f, 2.0f, 2.5f, 100.0f})
            EXPECT_EQ(one.Evaluate(t), 5.0f) << "one key, mode " << mode << ", time " << t;
    }
}

TEST(AnimationCurveTest, StepsHoldOnlyOnPlusInfinity)
{
    AnimationCurve step;
    // The arguments are time, value, in-slope and out-slope; it is the out-slope of the left key
    // that turns the segment into a step.
    const Keyframe keys[] = {Keyframe(0.0f, 2.0f, 0.0f, kInf), Keyframe(1.0f, 4.0f)};
    step.Assign(keys, keys + 2);
    EXPECT_EQ(step.Evaluate(0.5f), 2.0f) << "an out-slope of +infinity holds the value";
    EXPECT_EQ(step.Evaluate(0.99f), 2.0f);
    EXPECT_EQ(step.EvaluateClamp(0.5f), 2.0f);
    // The hold ends exactly at the next key: 0.99 still gives 2, 1.0 already gives 4.
    EXPECT_EQ(step.Evaluate(1.0f), 4.0f);

    AnimationCurve notStep;
    const Keyframe minus[] = {Keyframe(0.0f, 2.0f, 0.0f, -kInf), Keyframe(1.0f, 4.0f)};
    notStep.Assign(minus, minus + 2);
    // Rules out the held value without fixing what an infinite negative slope does evaluate to.
    EXPECT_NE(notStep.Evaluate(0.5f), 2.0f) << "-infinity does not step";

    // Ping-pong evaluates without the cache and steps alike.
    step.SetPostInfinity(kScriptWrapPingPong);
    // Time 1.5 folds back to 0.5, inside the held segment.
    EXPECT_EQ(step.Evaluate(1.5f), 2.0f);
}

TEST(AnimationCurveTest, ShortSegmentsUseTheMinimumLength)
{
    AnimationCurve curve;
    // The keys are 0.00005 apart, half the minimum length. Dividing by the real distance would put
    // 0.000025 at s = 0.5 and give 0.5, far outside the tolerance around 0.15625.
    const Keyframe keys[] = {Keyframe(0.0f, 0.0f), Keyframe(0.00005f, 1.0f)};
    curve.Assign(keys, keys + 2);
    // Over a length of 0.0001 the smooth step at 0.000025 is at s = 0.25.
    EXPECT_NEAR(curve.Evaluate(0.000025f), 0.15625f, 1e-4f);
    EXPECT_TRUE(std::isfinite(curve.Evaluate(0.00001f)));
}

TEST(AnimationCurveTest, ClampedEvaluationAndItsOwnCache)
{
    // Both sides loop so that a clamped evaluation that obeyed the modes would show: looping at
    // time 1 gives the first key's 0, not 1.
    AnimationCurve curve = TwoKeyCurve(kScriptWrapLoop, kScriptWrapLoop);
    EXPECT_EQ(curve.EvaluateClamp(1.0f), 1.0f) << "the last key's time gives the last key's value";
    EXPECT_EQ(curve.EvaluateClamp(5.0f), 1.0f) << "no infinity modes";
    EXPECT_EQ(curve.EvaluateClamp(-5.0f), 0.0f);
    EXPECT_EQ(curve.GetEvaluationCache().time, kInf) << "the clamped evaluation leaves the full one's cache alone";

    EXPECT_NEAR(curve.EvaluateClamp(0.25f), 0.15625f, 1e-6f);
    // Taken by value, so the later comparison is against the state before Evaluate ran and not
    // against the live cache.
    const AnimationCurve::Cache clampCache = curve.GetClampCache();
    EXPECT_EQ(clampCache.time, 0.0f);
    EXPECT_EQ(clampCache.timeEnd, 1.0f);
    EXPECT_NEAR(curve.Evaluate(1.25f), 0.15625f, 1e-6f);
    EXPECT_EQ(curve.GetClampCache().time, clampCache.time) << "and the full one leaves the clamped cache alone";
    // The cache is kept in the caller's time, not the wrapped one: 1.25 wraps to 0.25 in the
    // segment from 0 to 1, which is stored shifted by one length as 1 to 2.
    EXPECT_EQ(curve.GetEvaluationCache().time, 1.0f) << "the loop caches the segment of this repetition";
    EXPECT_EQ(curve.GetEvaluationCache().timeEnd, 2.0f);

    // A cached segment holds coefficients made from the old keys, so an edit that left it in place
    // would keep returning the old shape.
    curve.AddKey(Keyframe(3.0f, 0.0f));
    EXPECT_EQ(curve.GetEvaluationCache().time, kInf) << "changing keys invalidates both caches";
    EXPECT_EQ(curve.GetClampCache().time, kInf);
    EXPECT_EQ(curve.GetClampCache().index, 0);
}

TEST(AnimationCurveTest, SweepsAndJumpsFindTheirSegment)
{
    // Ten keys alternating 0 and 1; a sweep walks from the hint, a jump
    // searches by halving; both must agree with a fresh curve.
    std::vector<Keyframe> keys;
    // Key i sits at time i, so the whole part of a time names its segment: 4.75 lies between key 4
    // (value 0) and key 5 (value 1) and gives 0.84375.
    for (int i = 0; i < 10; ++i)
        keys.push_back(Keyframe(float(i), float(i % 2)));
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    // The order matters: small steps forward first, then a leap to 8.5 and back to 0.25, and times
    // exactly on an inner key (4) and on the last key (9).
    const float times[] = {0.5f, 1.5f, 2.5f, 8.5f, 0.25f, 4.75f, 4.0f, 9.0f, 3.5f};
    for (float t : times)
    {
        // Has no earlier segment to start from, so its result cannot depend on the times asked
        // before. Exact equality holds because the same segment gives the same arithmetic.
        AnimationCurve fresh;
        fresh.Assign(keys.data(), keys.data() + keys.size());
        EXPECT_EQ(curve.Evaluate(t), fresh.Evaluate(t)) << "time " << t;
        EXPECT_EQ(curve.EvaluateClamp(t), fresh.EvaluateClamp(t)) << "time " << t;
    }
}

TEST(AnimationCurveTest, NaNTimesAndUnsortedKeysStayInsideTheKeys)
{
    // Keys read from a file may be in any order, and a script may pass NaN:
    // neither may index outside the keys. The caches show which segment each
    // evaluation used: its left key's index and value.
    auto segmentsInside = [](const AnimationCurve& curve, const char* what, float t)
    {
        const int n = int(curve.GetKeyCount());
        for (const AnimationCurve::Cache* cache : {&curve.GetEvaluationCache(), &curve.GetClampCache()})
        {
            EXPECT_GE(cache->index, 0) << what << " at " << t;
            EXPECT_LT(cache->index, n) << what << " at " << t;
            // The key values in this test are 1, 2 and 3, never 0, so a 0 here cannot be mistaken
            // for a key's value.
            bool keyValue = cache->coeff[3] == 0.0f; // not used yet
            for (int i = 0; i < n; ++i)
                keyValue = keyValue || cache->coeff[3] == curve.GetKey(i).value;
            EXPECT_TRUE(keyValue) << what << " at " << t << ": a segment starting at " << cache->coeff[3];
        }
    };
    AnimationCurve curve;
    // With these keys, looping past the last key (2) searches at a time
    // before the first key (3) for the segment.
    const Keyframe keys[] = {Keyframe(3.0f, 1.0f), Keyframe(4.0f, 2.0f), Keyframe(2.0f, 3.0f)};
    curve.Assign(keys, keys + 3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int mode : {kScriptWrapClamp, kScriptWrapLoop, kScriptWrapPingPong})
    {
        curve.SetPostInfinity(mode);
        curve.SetPreInfinity(mode);
        std::vector<float> times = {nan, 2.5f};
        // The sweep covers times below, between and above the key times 2, 3 and 4, so the search
        // runs from either side of the misplaced keys.
        for (float t = -1.0f; t < 5.0f; t += 0.37f)
            times.push_back(t);
        for (float t : times)
        {
            const float value = curve.Evaluate(t);
            segmentsInside(curve, "Evaluate", t);
            const float clamped = curve.EvaluateClamp(t);
            segmentsInside(curve, "EvaluateClamp", t);
            // For a NaN time the result itself is left open; what counts is that the segment
            // stayed inside the keys.
            if (!std::isnan(t))
            {
                EXPECT_TRUE(std::isfinite(value)) << "mode " << mode << " at " << t;
                EXPECT_TRUE(std::isfinite(clamped)) << "mode " << mode << " at " << t;
            }
        }
    }
    AnimationCurve sameTimes;
    const Keyframe same[] = {Keyframe(1.0f, 1.0f), Keyframe(1.0f, 2.0f)};
    sameTimes.Assign(same, same + 2);
    for (int mode : {kScriptWrapLoop, kScriptWrapPingPong})
    {
        // Wrapping into a range of length 0 gives a NaN time.
        sameTimes.SetPostInfinity(mode);
        // The result is dropped on purpose, since a NaN time may well give a NaN value; the check
        // is on the segment it left in the cache.
        sameTimes.Evaluate(2.0f);
        segmentsInside(sameTimes, "Evaluate", 2.0f);
    }
}

TEST(AnimationCurveTest, VectorAndQuaternionCurvesEvaluatePerComponent)
{
    AnimationCurveVec3 position;
    const KeyframeTpl<Vector3f> keys[] = {
        KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)),
        KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 2, -4), Vector3f(0, 0, 0), Vector3f(0, 0, 0)),
    };
    position.Assign(keys, keys + 2);
    // Each component is the end value times 0.15625: 1, 2 and -4 give 0.15625, 0.3125 and -0.625.
    EXPECT_TRUE(Near(Vector3f(0.15625f, 0.3125f, -0.625f), position.EvaluateClamp(0.25f), 1e-6f));

    // A quaternion steps whole when any component of a slope is +infinity.
    AnimationCurveQuat rotation;
    KeyframeTpl<Quaternionf> q0(0.0f, Quaternionf(0, 0, 0, 1));
    // The infinity is on y alone, while the checks read x and w, whose own slopes are finite.
    // Stepping by component would leave them at 0.5 instead of the held 0 and 1.
    q0.outSlope = Quaternionf(0, kInf, 0, 0);
    const KeyframeTpl<Quaternionf> qkeys[] = {q0, KeyframeTpl<Quaternionf>(1.0f, Quaternionf(1, 1, 1, 0))};
    rotation.Assign(qkeys, qkeys + 2);
    const Quaternionf held = rotation.EvaluateClamp(0.5f);
    EXPECT_EQ(held.x, 0.0f);
    EXPECT_EQ(held.w, 1.0f);
    // A Vector3f steps per component.
    KeyframeTpl<Vector3f> v0(0.0f, Vector3f(0, 0, 0));
    v0.outSlope = Vector3f(kInf, 0, 0);
    const KeyframeTpl<Vector3f> vkeys[] = {v0, KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 1, 1))};
    // The curve has already cached the segment from 0 to 1 of the old keys, and 0.5 falls inside
    // it. If Assign kept that cache, the result would be (0.5, 1, -2) instead of (0, 0.5, 0.5).
    position.Assign(vkeys, vkeys + 2);
    EXPECT_TRUE(Near(Vector3f(0, 0.5f, 0.5f), position.EvaluateClamp(0.5f), 1e-6f));
}

TEST(AnimationCurveTest, CopiesOwnTheirKeys)
{
    AnimationCurve curve = TwoKeyCurve();
    // Fills the cache first, so the comparison after the copy is between real segment times and
    // not between two unused caches.
    curve.Evaluate(0.5f);
    AnimationCurve copy = curve;
    EXPECT_EQ(copy.GetEvaluationCache().time, curve.GetEvaluationCache().time) << "the copy takes the caches";
    copy.AddKey(Keyframe(2.0f, 0.0f));
    EXPECT_EQ(curve.GetKeyCount(), 2);
    EXPECT_NE(copy.GetKeys().data(), curve.GetKeys().data());
}

TEST(AnimationCurveEditTest, AddKeyKeepsTimeOrderAndRefusesEqualTimes)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(Keyframe(1.0f, 1.0f)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(3.0f, 3.0f)), 1);
    // The returned index is the key's place after insertion, so an insertion in the middle or at
    // the front moves the later keys up by one and outdates indices held for them.
    EXPECT_EQ(curve.AddKey(Keyframe(2.0f, 2.0f)), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(0.0f, 0.0f)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(2.0f, 9.0f)), -1) << "a key with exactly that time exists";
    EXPECT_EQ(Times(curve), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(curve.GetKey(2).value, 2.0f) << "nothing changed";
}

TEST(AnimationCurveEditTest, AddKeySmoothSmoothsTheKeyAndItsNeighbours)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKeySmooth(0.0f, 0.0f), 0);
    EXPECT_EQ(curve.GetKey(0).inSlope, 0.0f) << "a lone key keeps zero slopes";
    // Adding the second key also smooths the first again: its slopes were 0 as a lone key and
    // become (1 - 0) / (1 - 0) = 1. An end key has one neighbour, so that segment's slope serves
    // both sides.
    EXPECT_EQ(curve.AddKeySmooth(1.0f, 1.0f), 1);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(curve.GetKey(i).inSlope, 1.0f) << "key " << i;
        EXPECT_EQ(curve.GetKey(i).outSlope, 1.0f) << "key " << i;
    }
    EXPECT_EQ(curve.AddKeySmooth(1.0f, 5.0f), -1);
}

TEST(AnimationCurveEditTest, SmoothTangentsWeights)
{
    const struct
    {
        float weight;
        // Key 1 has slope 1 on its left and -1 on its right. The results fit left * (0.5 + w / 2)
        // + right * (0.5 - w / 2): weight 0 averages to 0, and 0.5 gives 0.75 - 0.25 = 0.5.
        float slope;
    } cases[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {0.5f, 0.5f}};
    for (const auto& c : cases)
    {
        AnimationCurve curve;
        const Keyframe keys[] = {Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 0)};
        curve.Assign(keys, keys + 3);
        curve.SmoothTangents(1, c.weight);
        EXPECT_EQ(curve.GetKey(1).inSlope, c.slope) << "weight " << c.weight;
        EXPECT_EQ(curve.GetKey(1).outSlope, c.slope) << "weight " << c.weight;
    }
    AnimationCurve one;
    one.AddKey(Keyframe(0, 3));
    one.SmoothTangents(0, 0.0f);
    EXPECT_EQ(one.GetKey(0).inSlope, 0.0f) << "fewer than two keys: nothing";
}

TEST(AnimationCurveEditTest, FindIndex)
{
    AnimationCurve curve;
    const Keyframe keys[] = {Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 0)};
    curve.Assign(keys, keys + 3);
    EXPECT_EQ(curve.FindIndex(0.0f), -1) << "exactly the first key";
    EXPECT_EQ(curve.FindIndex(2.0f), -1) << "exactly the last key";
    EXPECT_EQ(curve.FindIndex(0.5f), 0);
    // A time on an inner key belongs to the segment that ends there, so 1.0 gives 0 and not 1. The
    // result is the last key strictly before the time, and -1 on the first key, on the last key
    // and for an empty curve.
    EXPECT_EQ(curve.FindIndex(1.0f), 0);
    EXPECT_EQ(curve.FindIndex(1.5f), 1);
    EXPECT_EQ(AnimationCurve().FindIndex(1.0f), -1);
}

TEST(AnimationCurveEditTest, MoveKey)
{
    const Keyframe keys[] = {Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 2), Keyframe(3, 3)};
    AnimationCurve curve;
    curve.Assign(keys, keys + 4);
    // The key leaves index 1 and goes in again between 2 and 3, so callers must go on with the
    // returned index.
    EXPECT_EQ(curve.MoveKey(1, Keyframe(2.5f, 7.0f)), 2) << "re-inserted in time order";
    EXPECT_EQ(Times(curve), (std::vector<float>{0, 2, 2.5f, 3}));

    // Every move starts from the original four keys, so no case builds on the one before.
    curve.Assign(keys, keys + 4);
    EXPECT_EQ(curve.MoveKey(1, Keyframe(2.000001f, 7.0f)), 1) << "near an interior neighbour: keeps its old time";
    EXPECT_EQ(Times(curve), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(curve.GetKey(1).value, 7.0f) << "but takes the new value";

    // Onto exactly the time of the last remaining key: the key is not lost,
    // it keeps its old time.
    curve.Assign(keys, keys + 4);
    EXPECT_EQ(curve.MoveKey(1, Keyframe(3.0f, 7.0f)), 1);
    EXPECT_EQ(Times(curve), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(curve.GetKey(1).value, 7.0f);
    curve.Assign(keys, keys + 4);
    EXPECT_EQ(curve.MoveKey(2, Keyframe(0.0f, 7.0f)), 2) << "onto the first key's time alike";
    EXPECT_EQ(curve.GetKeyCount(), 4);
}

TEST(AnimationCurveEditTest, WrapModesMapBothWays)
{
    const struct
    {
        int set;
        int storedMode;
        // Reading back need not return what was set: script modes other than 2 and 4 are stored as
        // clamp, and clamp reads back as 8, so 1 comes back as 8.
        int readBack;
    } cases[] = {
        {2, kInfinityLoop, 2},  {4, kInfinityPingPong, 4}, {8, kInfinityClamp, 8},
        {1, kInfinityClamp, 8}, {0, kInfinityClamp, 8},    {-3, kInfinityClamp, 8},
    };
    for (const auto& c : cases)
    {
        AnimationCurve curve;
        curve.SetPreInfinity(c.set);
        curve.SetPostInfinity(c.set);
        EXPECT_EQ(curve.GetPreInfinityMode(), c.storedMode) << "script mode " << c.set;
        EXPECT_EQ(curve.GetPreInfinity(), c.readBack) << "script mode " << c.set;
        EXPECT_EQ(curve.GetPostInfinity(), c.readBack) << "script mode " << c.set;
    }
    AnimationCurve odd;
    // This setter takes the stored mode directly, without the mapping from script modes, so the
    // fallback to clamp has to happen when the mode is read.
    odd.SetPostInfinityMode(7);
    EXPECT_EQ(odd.GetPostInfinity(), 8) << "a mode from a file that is none of the three reads as clamp";
}

TEST(AnimationCurveEditTest, SortAndRemove)
{
    AnimationCurve curve;
    const Keyframe keys[] = {Keyframe(3, 3), Keyframe(1, 1), Keyframe(2, 2)};
    curve.Assign(keys, keys + 3);
    EXPECT_EQ(Times(curve), (std::vector<float>{3, 1, 2})) << "assign keeps the order given";
    curve.Sort();
    EXPECT_EQ(Times(curve), (std::vector<float>{1, 2, 3}));
    // The end index is exclusive: 1 to 2 removes one key, the one at time 2.
    curve.RemoveKeys(1, 2);
    EXPECT_EQ(Times(curve), (std::vector<float>{1, 3}));
}

TEST(DynamicArrayTest, BorrowedMemoryIsCopiedBeforeAnyChange)
{
    // Declared before the array that borrows it, so it outlives that array.
    Keyframe borrowed[2] = {Keyframe(0, 1), Keyframe(1, 2)};
    DynamicArray<Keyframe> keys;
    keys.assign_external(borrowed, 2);
    EXPECT_FALSE(keys.owns_data());
    EXPECT_EQ(keys.capacity(), 2u) << "the capacity without the mark";
    // Borrowed memory is full at two elements, so the third forces a move into memory of the
    // array's own.
    keys.insert(keys.end(), Keyframe(2, 3));
    EXPECT_TRUE(keys.owns_data()) << "growing moves into owned memory";
    EXPECT_NE(keys.data(), borrowed);
    EXPECT_EQ(keys.size(), 3u);

    keys.assign_external(borrowed, 2);
    // Erasing in place would shift the second key down over borrowed[0] and turn its value from 1
    // into 2, so the array has to copy before it erases.
    keys.erase(keys.begin(), keys.begin() + 1);
    EXPECT_EQ(borrowed[0].value, 1.0f) << "erasing never writes borrowed memory";
    EXPECT_EQ(keys[0].value, 2.0f);

    keys.reserve(10);
    EXPECT_EQ(keys.capacity(), 10u) << "owned memory grows to exactly the request";
}

} // namespace
} // namespace Mirel
