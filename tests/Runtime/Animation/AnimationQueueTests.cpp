// Plays at once, cross-fades and queued plays: the states a cross-fade fades
// in and out per layer, the fade that is no fade, queued clones that wait
// for the end of what plays and leave the list when they stop, the plays
// that drop them, the message for a state of another component, the list
// growing and shrinking while the update walks it, and the older update with
// its queue rule.

#include "AnimationTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace MirelTest
{
namespace
{

class AnimationQueueTest : public AnimationTest
{
protected:
    // One component with a clip per (name, wrap mode, length); each moves the
    // walker along x from 0 to its length, none plays.
    Animation* Walker(std::vector<std::tuple<const char*, int, float>> clips)
    {
        std::vector<AnimationClip*> made;
        for (const auto& c : clips)
        {
            AnimationClip* clip = NewClip(std::get<0>(c), std::get<1>(c));
            AddPositionCurve(*clip, "", {{0.0f, 0.0f}, {std::get<2>(c), std::get<2>(c)}});
            made.push_back(clip);
        }
        m_Walker = NewObject("Walker", Vector3f::zero);
        Animation* animation = AddAnimation(m_Walker, made, false);
        animation->CreateStatesFromClips();
        return animation;
    }
    static void Start(AnimationState* state, float weight = 1.0f)
    {
        state->SetEnabled(true);
        state->SetWeight(weight);
    }
    float X() const { return m_Walker->QueryComponent<Transform>()->GetLocalPosition().x; }

    GameObject* m_Walker = nullptr;
};

TEST_F(AnimationQueueTest, ACrossFadeFadesItsLayerOrEveryLayer)
{
    for (int playMode : {Animation::kStopSameLayer, Animation::kStopAll})
    {
        Animation* animation =
            Walker({{"s", kWrapModeLoop, 1.0f}, {"t", kWrapModeLoop, 1.0f}, {"u", kWrapModeLoop, 1.0f}});
        AnimationState* s = FindState(animation, "s");
        AnimationState* t = FindState(animation, "t");
        AnimationState* u = FindState(animation, "u");
        u->SetLayer(1);
        m_Time->SetTime(0.0);
        Start(t);
        Start(u);
        animation->CrossFade(*s, 0.5f, playMode, true);
        const bool uFades = playMode == Animation::kStopAll;

        animation->UpdateAnimation(0.25);
        EXPECT_NEAR(0.5f, s->GetWeight(), 1e-5f) << playMode;
        EXPECT_NEAR(0.5f, t->GetWeight(), 1e-5f) << playMode;
        EXPECT_NEAR(uFades ? 0.5f : 1.0f, u->GetWeight(), 1e-5f) << playMode;

        animation->UpdateAnimation(0.5);
        EXPECT_TRUE(s->GetEnabled());
        EXPECT_EQ(1.0f, s->GetWeight());
        EXPECT_FALSE(t->GetEnabled()) << "stops when faded out";
        EXPECT_EQ(0.0f, t->GetWeight());
        EXPECT_EQ(!uFades, u->GetEnabled()) << playMode;
        EXPECT_EQ(uFades ? 0.0f : 1.0f, u->GetWeight()) << playMode;
        DestroyObjectHighLevel(m_Walker);
    }
}

TEST_F(AnimationQueueTest, AFadeOfAMillisecondOrLessIsAPlayAtOnce)
{
    for (float fade : {0.0f, 0.001f})
    {
        Animation* animation =
            Walker({{"s", kWrapModeLoop, 1.0f}, {"t", kWrapModeLoop, 1.0f}, {"u", kWrapModeLoop, 1.0f}});
        AnimationState* s = FindState(animation, "s");
        FindState(animation, "u")->SetLayer(1);
        for (AnimationState* state : animation->GetStates())
        {
            Start(state);
            animation->UpdateAnimation(0.5);
        }
        animation->CrossFade(*s, fade, Animation::kStopAll, true);
        for (AnimationState* state : animation->GetStates())
        {
            const bool played = state == s;
            EXPECT_EQ(played, state->GetEnabled()) << state->GetName() << " fade " << fade;
            EXPECT_EQ(played ? 1.0f : 0.0f, state->GetWeight()) << state->GetName() << " fade " << fade;
            EXPECT_FALSE(state->IsFading()) << state->GetName() << " fade " << fade;
            EXPECT_EQ(played ? 0.0 : 0.0, played ? 0.0 : state->GetTime()) << state->GetName();
        }
        DestroyObjectHighLevel(m_Walker);
    }
}

TEST_F(AnimationQueueTest, AQueuedPlayStartsWhenItsFadeReachesTheEndOfTheLayer)
{
    Animation* animation = Walker({{"a", kWrapModeClamp, 2.0f}, {"b", kWrapModeLoop, 1.0f}});
    AnimationState* a = FindState(animation, "a");
    Start(a);
    AnimationState* clone = animation->QueueCrossFade(*FindState(animation, "b"), 0.3f, 0, Animation::kStopSameLayer);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("b - Queued Clone", clone->GetName());
    EXPECT_TRUE(clone->IsQueuedClone());
    EXPECT_EQ(3, animation->GetStateCount());

    animation->UpdateAnimation(1.6);
    EXPECT_FALSE(clone->GetEnabled()) << "0.4 s left, a fade of 0.3 waits";
    ASSERT_EQ(1u, animation->GetQueue().size());

    m_Time->SetTime(1.75);
    animation->UpdateAnimation(1.75);
    EXPECT_TRUE(animation->GetQueue().empty());
    EXPECT_TRUE(clone->GetEnabled());
    EXPECT_TRUE(clone->IsFading());
    EXPECT_TRUE(a->IsFading()) << "the clamped state fades out over the same 0.3 s";
}

TEST_F(AnimationQueueTest, AQueuedPlayWaitsBehindALoopAndStartsAtOnceOnAnEmptyLayer)
{
    Animation* animation = Walker({{"a", kWrapModeLoop, 1.0f}, {"b", kWrapModeLoop, 1.0f}, {"c", kWrapModeLoop, 1.0f}});
    AnimationState* a = FindState(animation, "a");
    AnimationState* c = FindState(animation, "c");
    c->SetLayer(3);
    Start(a);
    Start(c);
    AnimationState* clone = animation->QueueCrossFade(*FindState(animation, "b"), 0.3f, 0, Animation::kStopSameLayer);
    for (double now = 0.5; now < 20.0; now += 0.5)
        animation->UpdateAnimation(now);
    EXPECT_FALSE(clone->GetEnabled());

    // Another layer plays on, but this one is empty once the loop stops.
    a->Stop();
    animation->UpdateAnimation(20.5);
    EXPECT_TRUE(clone->GetEnabled());
    EXPECT_TRUE(c->GetEnabled()) << "play mode 0 leaves the other layers alone";
}

TEST_F(AnimationQueueTest, TwoQueuedPlaysFollowOneAnotherAndTheirClonesLeaveWhenTheyStop)
{
    Animation* animation = Walker({{"a", kWrapModeClamp, 1.0f}, {"b", kWrapModeClamp, 1.0f}});
    AnimationState* a = FindState(animation, "a");
    AnimationState* b = FindState(animation, "b");
    Start(a);
    animation->UpdateAnimation(0.5);
    AnimationState* first = animation->QueueCrossFade(*b, 0.0f, 0, Animation::kStopSameLayer);
    AnimationState* second = animation->QueueCrossFade(*b, 0.05f, 0, Animation::kStopSameLayer);
    ASSERT_EQ(4, animation->GetStateCount());

    animation->UpdateAnimation(0.9);
    EXPECT_FALSE(first->GetEnabled()) << "a fade of 0 waits for the end";
    EXPECT_FALSE(second->GetEnabled()) << "0.1 s left is more than its fade";
    m_Time->SetTime(1.05);
    animation->UpdateAnimation(1.05);
    EXPECT_FALSE(a->GetEnabled());
    EXPECT_TRUE(first->GetEnabled()) << "starts in the update in which the layer ended";
    EXPECT_FALSE(second->GetEnabled()) << "waits for the first clone, which plays like any state";
    EXPECT_EQ(1u, animation->GetQueue().size());

    // Within 0.05 s of the first clone's end the second fades in, and the
    // first fades out over those 0.05 s and leaves the list when it stops.
    m_Time->SetTime(2.01);
    animation->UpdateAnimation(2.01);
    EXPECT_TRUE(second->GetEnabled());
    EXPECT_TRUE(animation->GetQueue().empty());
    EXPECT_EQ(4, animation->GetStateCount());
    animation->UpdateAnimation(2.03);
    EXPECT_EQ(4, animation->GetStateCount()) << "still fading out";
    animation->UpdateAnimation(2.07);
    EXPECT_EQ(3, animation->GetStateCount());
    for (AnimationState* state : animation->GetStates())
        EXPECT_NE(first, state);

    // The second clone (fade-out length 0.05) fades out before its end.
    animation->UpdateAnimation(2.955);
    EXPECT_EQ(1.0f, second->GetWeight());
    animation->UpdateAnimation(2.97);
    EXPECT_NEAR(0.7f, second->GetWeight(), 1e-3f);
    EXPECT_EQ(3, animation->GetStateCount());
    animation->UpdateAnimation(3.03);
    EXPECT_EQ(2, animation->GetStateCount());
}

TEST_F(AnimationQueueTest, AClonePlayedWithoutFadeLeavesTheListInTheUpdateThatPassesItsEnd)
{
    Animation* animation = Walker({{"a", kWrapModeClamp, 1.0f}});
    AnimationState* a = FindState(animation, "a");
    AnimationState* clone = animation->QueueCrossFade(*a, 0.0f, 1, Animation::kStopSameLayer);
    ASSERT_NE(nullptr, clone);
    EXPECT_TRUE(animation->GetQueue().empty()) << "a queue mode other than 0 plays at once";
    EXPECT_TRUE(clone->GetEnabled());
    animation->UpdateAnimation(0.75);
    const float sampled = X();
    EXPECT_GT(sampled, 0.5f);
    EXPECT_EQ(2, animation->GetStateCount());
    animation->UpdateAnimation(1.25);
    EXPECT_EQ(1, animation->GetStateCount());
    EXPECT_EQ(a, animation->GetStates()[0]);
    EXPECT_EQ(sampled, X()) << "a finished clone gets no final sample";
}

TEST_F(AnimationQueueTest, PlaysThatDropQueuedClonesAndStoppingEverything)
{
    Animation* animation = Walker({{"a", kWrapModeLoop, 1.0f}, {"b", kWrapModeLoop, 1.0f}, {"c", kWrapModeLoop, 1.0f}});
    AnimationState* a = FindState(animation, "a");
    AnimationState* b = FindState(animation, "b");
    AnimationState* c = FindState(animation, "c");
    c->SetLayer(2);
    Start(a);
    Start(c);
    AnimationState* sameLayer = animation->QueueCrossFade(*b, 0.3f, 0, Animation::kStopSameLayer);
    AnimationState* otherLayer = animation->QueueCrossFade(*c, 0.3f, 0, Animation::kStopSameLayer);
    ASSERT_EQ(2u, animation->GetQueue().size());

    animation->CrossFade(*b, 0.3f, Animation::kStopSameLayer, true);
    ASSERT_EQ(1u, animation->GetQueue().size());
    EXPECT_EQ(otherLayer, animation->GetQueue()[0].state);
    EXPECT_TRUE(sameLayer->ShouldBeRemoved());
    animation->UpdateAnimation(0.1);
    EXPECT_EQ(4, animation->GetStateCount()) << "the dropped clone is gone";
    EXPECT_EQ(1u, animation->GetQueue().size()) << "the other layer's play waits behind its loop";

    // A play without drop keeps the queue; stopping everything empties it
    // and leaves the waiting clone in the list, disabled.
    animation->CrossFade(*a, 0.0f, Animation::kStopAll, false);
    EXPECT_EQ(1u, animation->GetQueue().size());
    animation->StopAllStates();
    EXPECT_TRUE(animation->GetQueue().empty());
    animation->UpdateAnimation(0.2);
    ASSERT_EQ(4, animation->GetStateCount());
    EXPECT_FALSE(otherLayer->GetEnabled());
    EXPECT_EQ(0.0f, otherLayer->GetWeight());
}

TEST_F(AnimationQueueTest, AStateOfAnotherComponentIsReported)
{
    Animation* animation = Walker({{"a", kWrapModeLoop, 1.0f}, {"b", kWrapModeLoop, 1.0f}});
    GameObject* walker = m_Walker;
    Animation* stranger = Walker({{"c", kWrapModeLoop, 1.0f}});
    AnimationState* foreign = FindState(stranger, "c");
    AnimationState* a = FindState(animation, "a");
    Start(a);
    const std::string message = "The animation state c could not be played because it is not attached to the "
                                "animation component!\nYou have to provide an animation state that is attached to the "
                                "same animation component.";

    EXPECT_EQ(nullptr, animation->QueueCrossFade(*foreign, 0.3f, 0, Animation::kStopSameLayer));
    EXPECT_EQ(2, animation->GetStateCount()) << "a refused queue request makes nothing";
    EXPECT_TRUE(animation->GetQueue().empty());
    ASSERT_EQ(1, m_Log.Count(message.c_str()));
    EXPECT_EQ(animation->GetInstanceID(), m_Log.Messages().back().instanceID);
    EXPECT_EQ(kLogModeError, m_Log.Messages().back().mode);

    // The cross-fade still stops the component's own states of the layer.
    animation->PlayState(*foreign, Animation::kStopSameLayer);
    EXPECT_EQ(2, m_Log.Count(message.c_str()));
    EXPECT_FALSE(a->GetEnabled());
    EXPECT_FALSE(foreign->GetEnabled()) << "the other component's state is not touched";
    DestroyObjectHighLevel(walker);
}

TEST_F(AnimationQueueTest, TheListGrowsAndShrinksWhileTheUpdateWalksIt)
{
    AnimationClip* clip = NewClip("a", kWrapModeLoop);
    AddPositionCurve(*clip, "", {{0.0f, 0.0f}, {1.0f, 1.0f}});
    AddEvent(*clip, "Spawn", 0.5f);
    AnimationClip* shortClip = NewClip("b", kWrapModeClamp);
    AddPositionCurve(*shortClip, "", {{0.0f, 0.0f}, {0.1f, 1.0f}});
    m_Walker = NewObject("Walker", Vector3f::zero);
    Animation* animation = AddAnimation(m_Walker, {clip, shortClip}, false);
    animation->CreateStatesFromClips();
    AnimationState* a = FindState(animation, "a");
    AnimationState* b = FindState(animation, "b");
    b->SetLayer(1);
    Start(a);
    // The receiver clones many states (the list reallocates under the walk);
    // all but the last are stopped at once and leave the list in this walk,
    // the last plays a clip that soon ends and leaves in a later one.
    m_Bridge.hook = [b](AnimationEvent&, AnimationState&, Animation& owner)
    {
        // Each clone plays at once and stops the one before it.
        for (int i = 0; i < 40; ++i)
            owner.QueueCrossFade(*b, 0.0f, 1, Animation::kStopSameLayer);
    };
    for (double now = 0.25; now < 3.0; now += 0.25)
    {
        m_Time->SetTime(now);
        animation->UpdateAnimation(now);
    }
    EXPECT_EQ(3u, m_Bridge.fired.size());
    EXPECT_EQ(2, animation->GetStateCount()) << "every clone played and left";
    EXPECT_TRUE(a->GetEnabled());
}

// The older update: a final sample only for a state that played alone, and
// queued plays that start once what they wait for has stopped.
TEST_F(AnimationQueueTest, TheOlderUpdateSamplesAStoppedStateOnlyWhenItPlayedAlone)
{
    Animation* alone = Walker({{"a", kWrapModeClamp, 1.0f}});
    Start(FindState(alone, "a"));
    alone->UpdateAnimationLegacy(0.5);
    alone->UpdateAnimationLegacy(1.2);
    EXPECT_FALSE(FindState(alone, "a")->GetEnabled());
    EXPECT_NEAR(1.0f, X(), 1e-5f) << "sampled once at its stop time";
    DestroyObjectHighLevel(m_Walker);

    // Beside a state that plays on, the stopped one gets no final sample;
    // the current update gives it one, at a weight just above nothing.
    for (bool legacy : {true, false})
    {
        AnimationClip* ending = NewClip("a", kWrapModeClamp);
        AddPositionCurve(*ending, "", {{0.0f, 0.0f}, {1.0f, 1.0f}});
        AnimationClip* steady = NewClip("b", kWrapModeLoop);
        AddPositionCurve(*steady, "", {{0.0f, 10.0f}, {1.0f, 10.0f}});
        m_Walker = NewObject("Walker", Vector3f::zero);
        Animation* animation = AddAnimation(m_Walker, {ending, steady}, false);
        animation->CreateStatesFromClips();
        Start(FindState(animation, "a"));
        Start(FindState(animation, "b"));
        for (double now : {0.5, 1.2})
        {
            if (legacy)
                animation->UpdateAnimationLegacy(now);
            else
                animation->UpdateAnimation(now);
        }
        EXPECT_FALSE(FindState(animation, "a")->GetEnabled());
        if (legacy)
            EXPECT_FLOAT_EQ(10.0f, X());
        else
            EXPECT_NEAR(10.0f - 0.0009f, X(), 1e-4f);
        DestroyObjectHighLevel(m_Walker);
    }
}

TEST_F(AnimationQueueTest, TheOlderQueueRuleWaitsUntilWhatPlaysHasStopped)
{
    Animation* animation = Walker({{"a", kWrapModeClamp, 2.0f}, {"b", kWrapModeLoop, 1.0f}});
    AnimationState* a = FindState(animation, "a");
    AnimationState* b = FindState(animation, "b");
    Start(a);
    AnimationState* next = animation->QueueCrossFade(*b, 0.3f, 0, Animation::kStopSameLayer);
    AnimationState* last = animation->QueueCrossFade(*b, 0.0f, 0, Animation::kStopAll);
    m_Time->SetTime(1.8);
    animation->UpdateAnimationLegacy(1.8);
    EXPECT_FALSE(next->GetEnabled()) << "never started by its fade length";
    const float before = X();

    m_Time->SetTime(2.1);
    animation->UpdateAnimationLegacy(2.1);
    EXPECT_FALSE(a->GetEnabled());
    EXPECT_TRUE(next->GetEnabled()) << "starts in the update in which the layer stops";
    EXPECT_EQ(before, X()) << "the queue started a play: no final sample of the stopped state";

    // Play mode 4 waits while any state is enabled, also a clone that an
    // entry before it started.
    EXPECT_FALSE(last->GetEnabled());
    animation->UpdateAnimationLegacy(5.0);
    EXPECT_FALSE(last->GetEnabled());
    next->Stop();
    animation->UpdateAnimationLegacy(5.5);
    EXPECT_TRUE(last->GetEnabled());
    EXPECT_TRUE(animation->GetQueue().empty());
    EXPECT_EQ(3, animation->GetStateCount()) << "the stopped clone left the list";
}

} // namespace
} // namespace MirelTest
