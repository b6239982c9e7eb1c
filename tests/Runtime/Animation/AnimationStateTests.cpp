// Animation states on a fake timeline: wrapping per mode, the events crossed
// in each update, fading and stopping, enabling after a pause, and the
// mended cases (a clip of no length, a receiver that destroys the component);
// speed and direction of play, and a receiver that turns the direction.

#include "AnimationTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace MirelTest
{
namespace
{

// The tests build a walker, drive it with UpdateAnimation, which takes the absolute time on the
// timeline rather than a step, and read the outcome from the bridge's fired list, the state and
// X(). X() reads the walker built last, so Walker has to run first.
class AnimationStateTest : public AnimationTest
{
protected:
    // A walker whose one clip moves it along x from 0 to 2 over [start, end].
    Animation* Walker(int wrapMode, float start, float end, std::vector<std::pair<const char*, float>> events = {})
    {
        AnimationClip* clip = NewClip("walk", wrapMode);
        AddPositionCurve(*clip, "", {{start, 0.0f}, {end, 2.0f}});
        for (const auto& event : events)
            AddEvent(*clip, event.first, event.second);
        m_Walker = NewObject("Walker", Vector3f::zero);
        // AddAnimation awakes the clip and, with play left at true, starts it, so the curve and
        // the events have to be in the clip before this call.
        return AddAnimation(m_Walker, {clip});
    }
    AnimationState& State(Animation* animation) { return *animation->GetStates()[0]; }
    float X() const { return m_Walker->QueryComponent<Transform>()->GetLocalPosition().x; }

    GameObject* m_Walker = nullptr;
};

// The range starts at 1, so a wrap that ignores the start fails. Loop at 0.5: offset -0.5 in a
// length of 2 becomes 1.5, giving 2.5; the end itself, 3.0, already belongs to the next cycle and
// gives 1.0. Ping-pong at 5.5: offset 4.5 is 0.5 into the second round trip of 4, giving 1.5.
TEST_F(AnimationStateTest, WrapsTimesByMode)
{
    struct Case
    {
        int mode;
        float time;
        float wrapped;
    };
    // Clip range [1, 3].
    const Case cases[] = {
        {kWrapModeLoop, 0.5f, 2.5f},         {kWrapModeLoop, 3.0f, 1.0f},          {kWrapModeLoop, 4.0f, 2.0f},
        {kWrapModeLoop, 2.0f, 2.0f},         {kWrapModeClamp, 0.5f, 1.0f},         {kWrapModeClamp, 3.5f, 3.0f},
        {kWrapModeClampForever, 9.0f, 3.0f}, {kWrapModeClampForever, -1.0f, 1.0f}, {kWrapModePingPong, 3.5f, 2.5f},
        {kWrapModePingPong, 5.5f, 1.5f},     {kWrapModePingPong, 0.5f, 1.5f},      {kWrapModeDefault, 3.5f, 3.5f},
        {kWrapModeDefault, 0.5f, 0.5f},
    };
    Animation* animation = Walker(kWrapModeLoop, 1.0f, 3.0f);
    AnimationState& state = State(animation);
    for (const Case& c : cases)
    {
        state.SetWrapMode(c.mode);
        EXPECT_FLOAT_EQ(c.wrapped, state.WrapTime(c.time)) << "mode " << c.mode << " at " << c.time;
    }
}

TEST_F(AnimationStateTest, ALoopCrossingItsEndFiresTheOldCycleThenTheNew)
{
    Animation* animation = Walker(kWrapModeLoop, 0.0f, 1.0f, {{"A", 0.2f}, {"B", 0.6f}, {"C", 0.9f}});
    animation->UpdateAnimation(0.5);
    EXPECT_EQ((std::vector<std::string>{"A 0.2"}), m_Bridge.fired);
    m_Bridge.fired.clear();
    // From 0.5 to 1.3 the state passes 0.6 and 0.9 of the first cycle, then 0.2 of the second at
    // time 1.2.
    animation->UpdateAnimation(1.3);
    EXPECT_EQ((std::vector<std::string>{"B 0.6", "C 0.9", "A 0.2"}), m_Bridge.fired);
    EXPECT_NEAR(0.3f, State(animation).GetWrappedTime(), 1e-5f);
    // With zero slopes the curve gives 2 * (3t^2 - 2t^3); at t = 0.3 that is 2 * (0.27 - 0.054) =
    // 0.432, where a straight line would give 0.6.
    EXPECT_NEAR(0.432f, X(), 1e-4f) << "eased: zero slopes at both keys";
}

TEST_F(AnimationStateTest, ClampFiresItsEndEventOnceStopsAndLeavesTheEndPose)
{
    Animation* animation = Walker(kWrapModeClamp, 0.0f, 1.0f, {{"End", 1.0f}});
    AnimationState& state = State(animation);
    animation->UpdateAnimation(0.5);
    EXPECT_TRUE(m_Bridge.fired.empty());
    EXPECT_NEAR(1.0f, X(), 1e-5f);

    // This step passes the end at 1.0: the state is disabled and its weight and time go to 0, yet
    // the end is still sampled. Without that last sample the walker would stay at 1.0, the pose of
    // the update before.
    animation->UpdateAnimation(1.25);
    EXPECT_EQ((std::vector<std::string>{"End 1"}), m_Bridge.fired);
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(0.0f, state.GetWeight());
    EXPECT_EQ(0.0, state.GetTime());
    EXPECT_FLOAT_EQ(2.0f, X()) << "the final sample shows the clip's end";

    animation->UpdateAnimation(2.0);
    EXPECT_EQ(1u, m_Bridge.fired.size());
    EXPECT_FLOAT_EQ(2.0f, X());
}

TEST_F(AnimationStateTest, PingPongFiresATurningPointEventOncePerTurn)
{
    Animation* animation = Walker(kWrapModePingPong, 0.0f, 1.0f, {{"Turn", 1.0f}});
    // The end is reached at 1.0, between 0.9 and 1.1, and at 3.0, between 2.9 and 3.1; the turn at
    // 2.0 is at the start and has no event. The event lies on the turn itself, so the way up and
    // the way back must not both count it. Time 3.5 is 1.5 into a round trip of 2, which wraps to
    // 0.5.
    for (double now : {0.5, 0.9, 1.1, 1.5, 1.9, 2.1, 2.9, 3.1, 3.5})
        animation->UpdateAnimation(now);
    EXPECT_EQ((std::vector<std::string>{"Turn 1", "Turn 1"}), m_Bridge.fired);
    EXPECT_NEAR(0.5f, State(animation).GetWrappedTime(), 1e-5f);
}

TEST_F(AnimationStateTest, EnablingAfterTenSecondsOffDoesNotJump)
{
    Animation* animation = Walker(kWrapModeLoop, 0.0f, 100.0f);
    AnimationState& state = State(animation);
    animation->UpdateAnimation(1.0);
    state.SetEnabled(false);
    // The clock is moved before enabling because the state counts on from the moment it is
    // enabled: 1.0 played before the pause plus 11.5 - 11.0 gives 1.5. Counted from the last
    // update it would be 11.5.
    m_Time->SetTime(11.0);
    state.SetEnabled(true);
    animation->UpdateAnimation(11.5);
    EXPECT_DOUBLE_EQ(1.5, state.GetTime());
}

TEST_F(AnimationStateTest, TwoUpdatesAtOneTimeChangeNothing)
{
    Animation* animation = Walker(kWrapModeLoop, 0.0f, 1.0f, {{"A", 0.0f}});
    animation->UpdateAnimation(0.25);
    // Only the second update is under test: a step of zero length must fire nothing, whatever the
    // first one fired.
    m_Bridge.fired.clear();
    animation->UpdateAnimation(0.25);
    EXPECT_TRUE(m_Bridge.fired.empty());
    EXPECT_FLOAT_EQ(0.25f, State(animation).GetWrappedTime());
}

TEST_F(AnimationStateTest, AnImmediateFadeOutStopsAtTheFirstUpdateOfAMillisecond)
{
    Animation* animation = Walker(kWrapModeLoop, 0.0f, 1.0f);
    AnimationState& state = State(animation);
    state.FadeTo(0.0f, 0.0f, true);
    // UpdateTime is called directly because its return value matters here. Even a fade of length 0
    // lets the update at 0.0005 pass and stops the state only at 0.0015.
    EXPECT_EQ(AnimationState::kUpdateContinues, state.UpdateTime(0.0005, *animation));
    EXPECT_TRUE(state.GetEnabled());
    EXPECT_EQ(AnimationState::kUpdateStopped, state.UpdateTime(0.0015, *animation));
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(0.0f, state.GetWeight());
}

TEST_F(AnimationStateTest, SetTimeSeeksTheNextEvent)
{
    Animation* animation = Walker(kWrapModeDefault, 0.0f, 1.0f, {{"A", 0.2f}, {"B", 0.6f}, {"C", 0.9f}});
    AnimationState& state = State(animation);
    animation->UpdateAnimation(0.1);
    // The jump from 0.1 to 0.5 skips A at 0.2 without firing it. The next update adds 0.15, from
    // 0.1 to 0.25 on the timeline, so the state reaches 0.65 and passes B alone.
    state.SetTime(0.5f);
    animation->UpdateAnimation(0.25);
    EXPECT_EQ((std::vector<std::string>{"B 0.6"}), m_Bridge.fired);
}

TEST_F(AnimationStateTest, AnUnknownWrapModeIsReportedEachUpdateAndPlaysUnwrapped)
{
    Animation* animation = Walker(kWrapModeLoop, 0.0f, 1.0f);
    AnimationState& state = State(animation);
    state.SetWrapMode(3);
    animation->UpdateAnimation(0.75);
    animation->UpdateAnimation(1.5);
    EXPECT_EQ(2, m_Log.Count("Unknown wrapMode"));
    EXPECT_FLOAT_EQ(1.5f, state.GetWrappedTime());
}

TEST_F(AnimationStateTest, AClipOfNoLengthHoldsItsStart)
{
    for (int mode : {kWrapModeLoop, kWrapModePingPong, kWrapModeClampForever})
    {
        AnimationClip* clip = NewClip("still", mode);
        // A single key makes the range [1, 1]. Wrapping by a length of 0 would divide by zero,
        // which in floating point can give NaN, so the start has to come back instead.
        AddPositionCurve(*clip, "", {{1.0f, 3.0f}});
        GameObject* still = NewObject("Still", Vector3f::zero);
        Animation* animation = AddAnimation(still, {clip});
        AnimationState& state = *animation->GetStates()[0];
        EXPECT_EQ(std::make_pair(1.0f, 1.0f), state.GetRange());
        for (double now : {0.5, 1.0, 2.5})
        {
            animation->UpdateAnimation(now);
            EXPECT_FALSE(std::isnan(state.GetWrappedTime())) << "mode " << mode << " at " << now;
            EXPECT_EQ(1.0f, state.GetWrappedTime()) << "mode " << mode << " at " << now;
        }
        EXPECT_EQ(1.0f, state.WrapTime(7.0f));
    }
}

TEST_F(AnimationStateTest, TheEffectiveSpeedScalesTheTimeButNotTheFade)
{
    for (float speed : {2.0f, 0.0f})
    {
        // The event at 0.3 lies beyond the 0.25 s that pass, so it is reached only when the speed
        // scales the time: to 0.5 at speed 2, to 0 at speed 0.
        Animation* animation = Walker(kWrapModeLoop, 0.0f, 10.0f, {{"E", 0.3f}});
        AnimationState& state = State(animation);
        m_Bridge.fired.clear();
        state.SetEffectiveSpeed(speed);
        state.FadeTo(0.0f, 1.0f, false);
        animation->UpdateAnimation(0.25);
        EXPECT_DOUBLE_EQ(0.25 * speed, state.GetTime()) << speed;
        EXPECT_FLOAT_EQ(0.25f * speed, state.GetWrappedTime()) << speed;
        EXPECT_FLOAT_EQ(0.75f, state.GetWeight()) << "fading runs on the elapsed time at speed " << speed;
        EXPECT_EQ(speed > 0.0f ? 1u : 0u, m_Bridge.fired.size()) << speed;
        DestroyObjectHighLevel(m_Walker);
    }
}

TEST_F(AnimationStateTest, PlayingBackwardFiresEventsDownwardAndWrapsOrStopsAtTheStart)
{
    // A loop at -1 from 0.3 over 0.4 s crosses the start: 0.2, then 0.95
    // of the cycle before; 0.5 lies outside the way travelled.
    Animation* loop = Walker(kWrapModeLoop, 0.0f, 1.0f, {{"A", 0.2f}, {"B", 0.5f}, {"C", 0.95f}});
    State(loop).SetSpeed(-1.0f);
    // A backward loop has no end to stop at, so its stop time is minus infinity; the backward
    // clamp below stops at the clip's start, 0.
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), State(loop).GetStopTime());
    State(loop).SetTime(0.3f);
    loop->UpdateAnimation(0.4);
    EXPECT_EQ((std::vector<std::string>{"A 0.2", "C 0.95"}), m_Bridge.fired);
    EXPECT_NEAR(0.9f, State(loop).GetWrappedTime(), 1e-5f);
    EXPECT_TRUE(State(loop).GetEnabled());

    // Ping-pong at -1 plays even cycles backward.
    Animation* pingPong = Walker(kWrapModePingPong, 0.0f, 1.0f, {{"A", 0.1f}, {"B", 0.4f}});
    m_Bridge.fired.clear();
    State(pingPong).SetSpeed(-1.0f);
    State(pingPong).SetTime(0.5f);
    pingPong->UpdateAnimation(0.25);
    EXPECT_EQ((std::vector<std::string>{"B 0.4"}), m_Bridge.fired);
    EXPECT_FLOAT_EQ(0.25f, State(pingPong).GetWrappedTime());

    // Clamped at -1 it ends at the start and keeps the start's pose.
    Animation* clamp = Walker(kWrapModeClamp, 0.0f, 1.0f);
    AnimationState& state = State(clamp);
    state.SetSpeed(-1.0f);
    EXPECT_EQ(0.0f, state.GetStopTime());
    state.SetTime(0.5f);
    // 0.5 - 0.4 leaves 0.1, still inside the clip; the update at 0.6 would lead to -0.1, past the
    // stop time of 0, so the state stops there.
    clamp->UpdateAnimation(0.4);
    EXPECT_TRUE(state.GetEnabled());
    EXPECT_GT(X(), 0.0f);
    clamp->UpdateAnimation(0.6);
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(0.0f, X());
}

TEST_F(AnimationStateTest, AReceiverThatTurnsTheDirectionAtAnEventStaysThere)
{
    for (float turned : {-1.0f, 0.0f})
    {
        Animation* animation = Walker(kWrapModeLoop, 0.0f, 1.0f, {{"A", 0.2f}, {"B", 0.5f}, {"C", 0.8f}});
        AnimationState& walking = State(animation);
        m_Bridge.fired.clear();
        m_Bridge.hook = [turned](AnimationEvent& event, AnimationState& state, Animation&)
        {
            if (event.functionName != "B" || state.GetEffectiveSpeed() <= 0.0f)
                return;
            state.SetEffectiveSpeed(turned);
            // Seeking to the time the receiver sees, 0.5, drops the rest of the step: the last 0.1
            // of the update from 0.4 to 0.6 must not be played in either direction.
            state.SetTime(state.GetWrappedTime());
        };
        animation->UpdateAnimation(0.4);
        animation->UpdateAnimation(0.6);
        EXPECT_EQ((std::vector<std::string>{"A 0.2", "B 0.5"}), m_Bridge.fired) << turned;
        EXPECT_FLOAT_EQ(0.5f, walking.GetWrappedTime()) << turned;
        EXPECT_NEAR(0.5, walking.GetTime(), 1e-6) << "the event's moment, at speed " << turned;

        // At -1 the two updates cover 0.4 s, from 0.6 to 1.0, so the state goes from 0.5 to 0.1
        // and passes A again. B, on which it stands, must not fire a second time.
        animation->UpdateAnimation(0.7);
        animation->UpdateAnimation(1.0);
        if (turned < 0.0f)
        {
            EXPECT_EQ((std::vector<std::string>{"A 0.2", "B 0.5", "A 0.2"}), m_Bridge.fired)
                << "the next event is the last one before 0.5";
            EXPECT_NEAR(0.1f, walking.GetWrappedTime(), 1e-5f);
        }
        else
        {
            EXPECT_EQ(2u, m_Bridge.fired.size()) << "stopped at the event";
            EXPECT_FLOAT_EQ(0.5f, walking.GetWrappedTime());
        }
        m_Bridge.hook = nullptr;
        DestroyObjectHighLevel(m_Walker);
    }
}

TEST_F(AnimationStateTest, AReversalAtAPingPongTurnPlacesTheStateWhereTheEventWasPassed)
{
    // Forward from 0.8 to 1.3 passes 0.9 at 0.9, turns at 1.0 and passes 0.9
    // again at 1.1; turned there, the state stands at time 1.1.
    Animation* animation = Walker(kWrapModePingPong, 0.0f, 1.0f, {{"T", 0.9f}});
    AnimationState& walking = State(animation);
    walking.SetTime(0.8f);
    int passes = 0;
    m_Bridge.hook = [&passes](AnimationEvent&, AnimationState& state, Animation&)
    {
        // The first pass, on the way up, is let by so that the turn happens on the way back, where
        // the wrapped time (0.9) and the state's time (1.1) differ.
        if (++passes != 2)
            return;
        state.SetEffectiveSpeed(-1.0f);
        state.SetTime(state.GetWrappedTime());
    };
    animation->UpdateAnimation(0.5);
    EXPECT_EQ(2, passes);
    EXPECT_FLOAT_EQ(0.9f, walking.GetWrappedTime());
    EXPECT_NEAR(1.1, walking.GetTime(), 1e-5);
    // The hook holds a reference to the local passes, so it must not outlive this test body.
    m_Bridge.hook = nullptr;
}

TEST_F(AnimationStateTest, AReceiverThatDestroysTheComponentEndsTheUpdate)
{
    Animation* animation = Walker(kWrapModeLoop, 0.0f, 1.0f, {{"A", 0.2f}, {"B", 0.4f}});
    // The id is read now because the component is gone after the update; looking it up then shows
    // the destruction without touching the pointer.
    const int id = animation->GetInstanceID();
    m_Bridge.hook = [](AnimationEvent&, AnimationState&, Animation& owner) { DestroyObjectHighLevel(&owner); };
    // The updates run through the manager so that its own count of animations can be checked after
    // the component is destroyed inside one of them.
    m_Manager->Update();
    m_Time->SetTime(0.5);
    m_Manager->Update();
    EXPECT_EQ((std::vector<std::string>{"A 0.2"}), m_Bridge.fired) << "nothing more fires";
    EXPECT_EQ(nullptr, Object::LookupInstanceID(id));
    EXPECT_EQ(0u, m_Manager->GetFrameAnimationCount());
}

TEST_F(AnimationStateTest, AReceiverThatDestroysTheGameObjectEndsTheUpdate)
{
    Animation* animation = Walker(kWrapModeLoop, 0.0f, 1.0f, {{"A", 0.2f}, {"B", 0.4f}});
    GameObject* walker = m_Walker;
    // Destroying the game object takes the component with it while its update is still running, so
    // afterwards neither is touched and only the fired list is checked.
    m_Bridge.hook = [walker](AnimationEvent&, AnimationState&, Animation&) { DestroyObjectHighLevel(walker); };
    animation->UpdateAnimation(0.5);
    EXPECT_EQ((std::vector<std::string>{"A 0.2"}), m_Bridge.fired);
}

TEST_F(AnimationStateTest, DeactivatingTheGameObjectFromAReceiverStopsTheState)
{
    Animation* animation = Walker(kWrapModeLoop, 0.0f, 1.0f, {{"A", 0.2f}, {"B", 0.4f}});
    GameObject* walker = m_Walker;
    m_Bridge.hook = [walker](AnimationEvent&, AnimationState&, Animation&) { walker->Deactivate(); };
    animation->UpdateAnimation(0.5);
    EXPECT_EQ((std::vector<std::string>{"A 0.2"}), m_Bridge.fired);
    // Deactivating leaves the component alive, unlike the two tests above, so its state can still
    // be asked: it is disabled and back at 0, and B at 0.4 has not fired though the step reached
    // 0.5.
    EXPECT_FALSE(State(animation).GetEnabled());
    EXPECT_EQ(0.0, State(animation).GetTime());
}

} // namespace
} // namespace MirelTest
