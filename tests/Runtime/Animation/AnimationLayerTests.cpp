// Layers: the order of the states, the weight that higher layers take first
// and pass on, and synchronised layers that keep one normalised time and
// speed (also with a clip of no length among them).

#include "AnimationTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace MirelTest
{
namespace
{

class AnimationLayerTest : public AnimationTest
{
protected:
    // A length of 0 makes a curve with a single key, the clip of no length used by the last test;
    // its value is then ignored and the key is 0.
    struct ClipPlan
    {
        const char* name;
        int wrapMode;
        float length;
        float value;
    };
    // One clip per entry; each holds the walker's x at its value (or, with a
    // value below 0, moves it from 0 to its length).
    Animation* Walker(std::vector<ClipPlan> clips)
    {
        std::vector<AnimationClip*> made;
        for (const ClipPlan& c : clips)
        {
            AnimationClip* clip = NewClip(c.name, c.wrapMode);
            if (c.length > 0.0f)
                AddPositionCurve(
                    *clip, "",
                    {{0.0f, c.value < 0.0f ? 0.0f : c.value}, {c.length, c.value < 0.0f ? c.length : c.value}});
            else
                AddPositionCurve(*clip, "", {{0.0f, 0.0f}});
            made.push_back(clip);
        }
        // Each call replaces the pointer, so a test that builds several walkers has to destroy the
        // current one before the next call.
        m_Walker = NewObject("Walker", Vector3f::zero);
        Animation* animation = AddAnimation(m_Walker, made, false);
        animation->CreateStatesFromClips();
        return animation;
    }
    // Reads the blended result: the position that sampling wrote to the transform.
    float X() const { return m_Walker->QueryComponent<Transform>()->GetLocalPosition().x; }

    GameObject* m_Walker = nullptr;
};

TEST_F(AnimationLayerTest, StatesSortByLayerThenName)
{
    Animation* animation =
        Walker({{"a", kWrapModeLoop, 1.0f, 1.0f}, {"b", kWrapModeLoop, 1.0f, 1.0f}, {"c", kWrapModeLoop, 1.0f, 1.0f}});
    FindState(animation, "c")->SetLayer(2);
    animation->SortStates();
    std::string order;
    for (AnimationState* state : animation->GetStates())
        order += state->GetName();
    // Higher layers come first, and within one layer the names run backwards, so b stands before
    // a.
    EXPECT_EQ("cba", order);
}

TEST_F(AnimationLayerTest, HigherLayersTakeTheirWeightFirst)
{
    struct Entry
    {
        const char* name;
        int layer;
        float weight;
        float share;
    };
    // A layer takes its weight from what the layers above left, and the sum is then scaled to 1.
    // In the second case high takes 0.5 and low 0.5 * 0.5 = 0.25; divided by 0.75 that is 2/3 and
    // 1/3. Two states of weight 1 in one layer split it evenly and leave nothing below.
    const std::vector<std::vector<Entry>> cases = {
        {{"high", 1, 0.3f, 0.3f}, {"low", 0, 1.0f, 0.7f}},
        {{"high", 1, 0.5f, 2.0f / 3.0f}, {"low", 0, 0.5f, 1.0f / 3.0f}},
        {{"high1", 1, 1.0f, 0.5f}, {"high2", 1, 1.0f, 0.5f}, {"low", 0, 1.0f, 0.0f}},
        {{"alone", 0, 0.3f, 1.0f}},
        {{"high", 2, 0.0f, 0.0f}, {"mid", 1, 0.25f, 0.25f}, {"low", 0, 1.0f, 0.75f}},
    };
    // Powers of ten keep the shares apart in one number: the last case gives 0.25 * 10 + 0.75 *
    // 100 = 77.5.
    const float values[] = {1.0f, 10.0f, 100.0f};
    for (size_t c = 0; c < cases.size(); ++c)
    {
        std::vector<ClipPlan> clips;
        for (size_t i = 0; i < cases[c].size(); ++i)
            clips.push_back({cases[c][i].name, kWrapModeLoop, 1.0f, values[i]});
        Animation* animation = Walker(clips);
        float expected = 0.0f;
        for (size_t i = 0; i < cases[c].size(); ++i)
        {
            AnimationState* state = FindState(animation, cases[c][i].name);
            state->SetLayer(cases[c][i].layer);
            state->SetEnabled(true);
            state->SetWeight(cases[c][i].weight);
            expected += cases[c][i].share * values[i];
        }
        animation->SampleStates();
        EXPECT_NEAR(expected, X(), 1e-3f) << "case " << c;

        // The general path (more states than the active list holds) shares
        // the same way.
        std::vector<float> weights(animation->GetStates().size());
        CalculateBindingWeights(animation->GetStates().data(), int(weights.size()), 0, weights.data());
        for (size_t i = 0; i < weights.size(); ++i)
            for (const Entry& entry : cases[c])
            {
                // The weights follow the order of the sorted state list, not of the table, so
                // entries are matched by name.
                if (animation->GetStates()[i]->GetName() == entry.name)
                {
                    EXPECT_NEAR(entry.share, weights[i], 1e-5f) << "case " << c << " " << entry.name;
                }
            }
        DestroyObjectHighLevel(m_Walker);
    }
}

TEST_F(AnimationLayerTest, ASynchronisedLayerSharesOneNormalisedTimeAndSpeed)
{
    Animation* animation = Walker({{"one", kWrapModeLoop, 1.0f, -1.0f}, {"two", kWrapModeLoop, 2.0f, -1.0f}});
    AnimationState* one = FindState(animation, "one");
    AnimationState* two = FindState(animation, "two");
    for (AnimationState* state : {one, two})
    {
        state->SetEnabled(true);
        state->SetWeight(1.0f);
    }
    one->SetTime(0.25f);
    two->SetTime(1.5f);
    // Normalised times 0.25 / 1 and 1.5 / 2 average to 0.5, which is 0.5 s and 1 s. Normalised
    // speeds 1 / 1 and 1 / 2 average to 0.75, which gives effective speeds 0.75 * 1 and 0.75 * 2.
    animation->SyncLayer(0);
    EXPECT_FLOAT_EQ(0.5f, float(one->GetTime()));
    EXPECT_FLOAT_EQ(1.0f, float(two->GetTime()));
    EXPECT_FLOAT_EQ(0.75f, one->GetEffectiveSpeed());
    EXPECT_FLOAT_EQ(1.5f, two->GetEffectiveSpeed());
    EXPECT_EQ(1.0f, one->GetSpeed()) << "the speed set for the state stays";

    // Listed, the layer is synchronised at the start of every update and its
    // states step on together.
    animation->AddSyncedLayer(0);
    // Both start from 0.5 and advance 0.75 * 0.2 = 0.15. Synchronising again first changes
    // nothing, as they already agree.
    animation->UpdateAnimation(0.2);
    EXPECT_NEAR(0.65f, one->GetNormalizedTime(), 1e-5f);
    EXPECT_NEAR(0.65f, two->GetNormalizedTime(), 1e-5f);

    // With every weight at 0 nothing changes.
    one->SetWeight(0.0f);
    two->SetWeight(0.0f);
    one->SetTime(0.1f);
    // A speed that synchronising would overwrite, so its survival shows that the layer was left
    // alone; with a weight sum of 0 there is no average to take.
    one->SetEffectiveSpeed(3.0f);
    animation->SyncLayer(0);
    EXPECT_FLOAT_EQ(0.1f, float(one->GetTime()));
    EXPECT_EQ(3.0f, one->GetEffectiveSpeed());
}

TEST_F(AnimationLayerTest, AClipOfNoLengthNeitherSynchronisesNorHoldsUpTheQueue)
{
    Animation* animation = Walker({{"still", kWrapModeClamp, 0.0f, 0.0f}, {"walk", kWrapModeLoop, 2.0f, -1.0f}});
    AnimationState* still = FindState(animation, "still");
    AnimationState* walk = FindState(animation, "walk");
    // Makes sure the clip really has no length; its normalised time would otherwise be well
    // defined and the test would prove nothing.
    ASSERT_EQ(std::make_pair(0.0f, 0.0f), still->GetRange());
    animation->AddSyncedLayer(0);
    still->SetEnabled(true);
    still->SetWeight(1.0f);
    AnimationState* next = animation->QueueCrossFade(*walk, 0.0f, 0, Animation::kStopSameLayer);
    // One update does both: the still state ends and the queued play, whose fade is 0, starts
    // behind it.
    animation->UpdateAnimation(0.25);
    EXPECT_FALSE(std::isnan(still->GetTime()));
    EXPECT_EQ(1.0f, still->GetEffectiveSpeed());
    EXPECT_FALSE(still->GetEnabled()) << "a clamped clip of no length ends at once";
    EXPECT_TRUE(next->GetEnabled()) << "and the play queued behind it starts";

    // Beside a state that does synchronise, it is left where it is.
    animation->StopAllStates();
    still->SetEnabled(true);
    still->SetWeight(1.0f);
    walk->SetEnabled(true);
    walk->SetWeight(1.0f);
    // Halfway through its two seconds. If the still state counted with a normalised time of 0 at
    // equal weight, the average would pull this one back to 0.5 s.
    walk->SetTime(1.0f);
    animation->SyncLayer(0);
    EXPECT_EQ(0.0, still->GetTime());
    EXPECT_EQ(1.0f, still->GetEffectiveSpeed());
    EXPECT_FLOAT_EQ(1.0f, float(walk->GetTime()));
}

} // namespace
} // namespace MirelTest
