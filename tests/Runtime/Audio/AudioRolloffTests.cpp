// The distance model: the roll-off table of each mode, and a 3D source's mix
// following it as it moves away from the listener.

#include "AudioTestFixture.h"

namespace Mirel
{

namespace
{

// One row of the table test: the source settings, the two arguments of ComputeRolloff and the
// value it must return. The text in what is printed when the row fails.
struct RolloffCase
{
    int mode;
    float minDistance;
    float maxDistance;
    float scale;
    float distance;
    float expected;
    const char* what;
};

TEST_F(AudioTest, RolloffFollowsItsTable)
{
    // The linear rows follow (max - d) / (max - min): (11 - 6) / 10 is 0.5 and (11 - 21) / 10 is
    // -1, so the result is not held at 0. The last two rows use numbers outside the known modes.
    const RolloffCase cases[] = {
        {kRolloffLogarithmic, 1, 500, 1, 0.5f, 2.0f, "inside MinDistance the value passes 1, unclamped"},
        {kRolloffLogarithmic, 1, 500, 1, 1, 1.0f, "at MinDistance"},
        {kRolloffLogarithmic, 1, 500, 1, 4, 0.25f, "min over distance"},
        {kRolloffLogarithmic, 2, 500, 2, 12, 2.0f / 22.0f, "scale 2: min / (min + 2 (d - min))"},
        {kRolloffLogarithmic, 0, 500, 1, 5, 0.0f, "MinDistance 0 silences"},
        {kRolloffLogarithmic, 1, 500, 1, 0, 1e6f, "distance 0 is held at 1e-6"},
        {kRolloffLinear, 1, 11, 1, 6, 0.5f, "halfway"},
        {kRolloffLinear, 1, 11, 1, 21, -1.0f, "beyond MaxDistance, below 0"},
        {kRolloffLinear, 3, 3, 1, 100, 1.0f, "an empty range gives 1"},
        {3, 1, 500, 1, 100, 1.0f, "an unknown mode gives 1"},
        {-1, 1, 500, 1, 100, 1.0f, "a negative mode gives 1"},
    };
    // One source without a clip serves every row, since the roll-off is computed from the fields
    // and arguments alone and nothing has to play.
    AudioSource* source = MakeSource(nullptr);
    for (const RolloffCase& c : cases)
    {
        source->m_RolloffMode = c.mode;
        source->m_MinDistance = c.minDistance;
        source->m_MaxDistance = c.maxDistance;
        EXPECT_FLOAT_EQ(c.expected, source->ComputeRolloff(c.distance, c.scale)) << c.what;
    }
}

TEST_F(AudioTest, CustomRolloffCurveIsEvaluatedInsideItsKeyRange)
{
    AudioSource* source = MakeSource(nullptr);
    source->m_RolloffMode = kRolloffCustom;
    EXPECT_EQ(0.0f, source->ComputeRolloff(3, 1)) << "a curve without keys gives 0";
    AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(1, 1), AnimationCurve::Keyframe(11, 0)};
    // The slope of -0.1 is that of the straight line from (1, 1) to (11, 0), so the segment does
    // not bend and distance 6 gives exactly 0.5.
    keys[0].outSlope = keys[1].inSlope = -0.1f;
    source->m_RolloffCustomCurve.Assign(keys, keys + 2);
    EXPECT_FLOAT_EQ(0.5f, source->ComputeRolloff(6, 1));
    EXPECT_FLOAT_EQ(1.0f, source->ComputeRolloff(0, 1)) << "clamped to the first key";
    EXPECT_FLOAT_EQ(0.0f, source->ComputeRolloff(50, 1)) << "clamped to the last key";
}

TEST_F(AudioTest, ThreeDSourceGetsQuieterWithDistanceAsTheTableSays)
{
    MakeListener(Vector3f::zero);
    // A wave of frequency 0 holds a steady level, so one rendered sample is enough to measure the
    // gain.
    AudioClip* clip = MakeClip(MakeSineWav(0, kRate, 40000, 0.5), true);
    AudioSource* source = MakeSource(clip, Vector3f(0, 0, 1));
    manager->Update();
    source->Play();
    manager->Update();
    // These frames let the gain settle before it is measured. The whole test renders 4 x 2010 =
    // 8040 of the clip's 40000 frames, so the clip never runs out.
    Render(2000);
    const float atOne = Render(10)[0];
    ASSERT_GT(atOne, 0.0f);
    for (float distance : {2.0f, 4.0f, 10.0f})
    {
        source->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, distance));
        manager->Update();
        Render(2000);
        const std::vector<float> out = Render(10);
        // Straight ahead, both sides hear the same.
        EXPECT_NEAR(out[0], out[1], 1e-5);
        // Dividing by the level at distance 1 cancels the clip's amplitude and leaves the
        // roll-off: 0.5, 0.25 and 0.1.
        EXPECT_NEAR(1.0f / distance, out[0] / atOne, 1e-3) << "logarithmic roll-off at " << distance;
    }
}

TEST_F(AudioTest, PanLevelCurveOfOneKeyIsUsedAtEveryDistance)
{
    MakeListener(Vector3f::zero);
    AudioSource* source = MakeSource(MakeClip(MakeSineWav(0, kRate, 40000, 0.5), true), Vector3f(5, 0, 0));
    // The only key has value 0. The source stands five units to the side, so any panning left in
    // the mix would make the two channels differ.
    AnimationCurve::Keyframe flat(0, 0.0f);
    source->m_PanLevelCustomCurve.Assign(&flat, &flat + 1);
    manager->Update();
    source->Play();
    manager->Update();
    Render(2000);
    const std::vector<float> out = Render(10);
    EXPECT_NEAR(out[0], out[1], 1e-5) << "pan level 0 plays a source to the side as plain 2D";
}

TEST_F(AudioTest, ListenerVelocityComesFromItsMovement)
{
    AudioListener* listener = MakeListener(Vector3f(1, 2, 3));
    EXPECT_EQ(Vector3f(1, 2, 3), listener->GetLastPosition()) << "recorded when it joins the manager";
    manager->Update();
    EXPECT_EQ(2, listener->GetUpdateModeForTests()) << "no rigid body: updated per frame";
    listener->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(2, 2, 3));
    manager->Update();
    EXPECT_EQ(Vector3f(2, 2, 3), listener->GetLastPosition());
    EXPECT_EQ(listener, manager->GetFirstListener());
    // It is the only listener, so once disabled it leaves the manager with none to return.
    listener->SetEnabled(false);
    EXPECT_EQ(nullptr, manager->GetFirstListener());
}

} // namespace

} // namespace Mirel
