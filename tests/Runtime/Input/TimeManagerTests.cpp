/*
 * Tests TimeManager against a fake clock that the tests move by hand, so step lengths can be
 * asserted as numbers. The fixture puts a new manager in its slot for each test. A simulated frame
 * advances the clock, calls Update, and may then call StepFixedTime until it returns false, after
 * which game time and delta are read back. The later tests write the settings as raw bytes, read
 * them into a manager and run its consistency check before looking at the values. The tests of the
 * real clock and of InverseDeltaTime use no fixture.
 */
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ManagerFixture.h"
#include "tests/support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// The log callback gets no context argument, so messages are gathered in this shared list. A test
// must clear it before installing the callback, or it counts messages left from earlier.
std::vector<std::string> gErrors;
void CollectErrors(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        gErrors.push_back(message);
}

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The class must be registered before a manager of it is created in the slot. A failed
        // ASSERT here makes GoogleTest skip the test body, so the tests use m_Time without
        // checking it.
        RegisterClassesForTest<TimeManager>();
        m_Time = CreateManagerInSlot<TimeManager>(kTimeManagerSlot);
        ASSERT_NE(m_Time, nullptr);
    }
    void TearDown() override { Object::DeleteWithAllocator(m_Time); }

    // Runs the frame clock past the first frame and the default step.
    void Warm()
    {
        // The clock does not move between the two updates: the first leaves game time at 0 and the
        // second adds the default 0.02 times the time scale. The next Frame is then measured by
        // the clock. This holds only for a new manager or after ResetTime.
        m_Time->Update();
        m_Time->Update();
    }
    // A frame of the given real length: the clock moves, then the update.
    void Frame(double seconds)
    {
        // The clock has to move before Update, because Update takes the frame's length from the
        // clock reading it finds.
        m_Clock.Advance(seconds);
        m_Time->Update();
    }
    int RunFixedSteps()
    {
        int steps = 0;
        // The loop has to run until StepFixedTime returns false: that last call also makes the
        // frame's own time and delta active again. Stopping earlier would leave the fixed step's
        // values in GetCurTime and GetDeltaTime.
        while (m_Time->StepFixedTime())
            ++steps;
        return steps;
    }

    // Built with the fixture, before SetUp creates the manager, so the manager's real-time origin
    // is 100.0 and not 0. A mistaken use of absolute clock time would therefore show up in the
    // results.
    FakeClock m_Clock{100.0};
    TimeManager* m_Time = nullptr;
};

} // namespace

TEST_F(TimeManagerTest, FirstFrameStandsStillThenDefaultStepThenRealTime)
{
    EXPECT_EQ(GetTimeManager(), m_Time) << "the manager answers from slot 7";
    m_Clock.Advance(0.5);
    m_Time->Update();
    EXPECT_EQ(m_Time->GetCurTime(), 0.0) << "the first frame does not move time";
    EXPECT_EQ(m_Time->GetFrameCount(), 1);

    m_Clock.Advance(0.5);
    m_Time->Update();
    // The expected value is the float 0.02f widened to double, since the default step is held in
    // float; a double 0.02 would differ by more than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime(), 0.02f) << "the second frame takes the default step, not 1 s";
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 50.0f);

    Frame(0.05);
    EXPECT_NEAR(m_Time->GetCurTime(), 0.07, 1e-9) << "then time follows the real clock";
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.05f, 1e-6f);
    EXPECT_EQ(m_Time->GetFrameCount(), 3);
    EXPECT_EQ(m_Time->GetSecondFrameCount(), 3);
}

TEST_F(TimeManagerTest, DefaultStepIsScaled)
{
    m_Time->SetTimeScale(2.5f);
    Warm();
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime(), double(0.02f * 2.5f)) << "0.02 x time scale, computed in float";
    Frame(0.1);
    EXPECT_NEAR(m_Time->GetCurTime(), 0.05 + 0.25, 1e-6) << "real time scaled by 2.5";
}

TEST_F(TimeManagerTest, StallIsLimitedToTheMaximumStep)
{
    const float scales[] = {1.0f, 0.5f, 3.0f};
    for (float scale : scales)
    {
        m_Time->SetTimeScale(scale);
        // The reset makes Warm see a first frame again. It keeps the time scale set just before.
        m_Time->ResetTime();
        Warm();
        Frame(0.02);
        double before = m_Time->GetCurTime();
        // The limit of 1/3 s holds for real time and the scale is applied to it, so the three
        // cases move 1/3, 1/6 and 1 s. At scale 0.5 a limit on scaled time would give 1/3 instead.
        Frame(2.0);
        EXPECT_NEAR(m_Time->GetCurTime() - before, (1.0f / 3.0f) * scale, 1e-6)
            << "a 2 s stall moves time by 1/3 s x time scale " << scale;

        before = m_Time->GetCurTime();
        // If the stall's lost time were carried over, this frame would hit the limit again and
        // move 1/3 s times the scale, not 0.04 times it.
        Frame(0.04);
        EXPECT_NEAR(m_Time->GetCurTime() - before, 0.04 * scale, 1e-6)
            << "the next frame is measured from the end of the stalled one, not from the lost time";
    }
}

TEST_F(TimeManagerTest, MinimumStepAndZeroTimeScale)
{
    Warm();
    double before = m_Time->GetCurTime();
    Frame(0.0);
    EXPECT_NEAR(m_Time->GetCurTime() - before, 0.00001, 1e-12) << "a frame with no real time still moves";

    m_Time->SetTimeScale(0.0f);
    Frame(0.1);
    before = m_Time->GetCurTime();
    Frame(0.1);
    EXPECT_EQ(m_Time->GetCurTime(), before) << "time scale 0 pauses game time";
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(m_Time->GetInvDeltaTime(), 1.0f) << "the inverse of a zero step is 1";
    Frame(0.000001);
    EXPECT_NEAR(m_Time->GetCurTime() - before, 0.00001, 1e-12)
        << "only updates closer together than 0.00001 s still move time, by 0.00001 s";

    // The time scale is still 0 here, so the delta of 0.02 shows that SetTime(0) does not scale
    // the default step.
    m_Time->SetTime(0.0);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f) << "SetTime(0) gives the default step";
}

TEST_F(TimeManagerTest, PauseMakesTheNextFrameADefaultStep)
{
    Warm();
    Frame(0.03);
    double before = m_Time->GetCurTime();
    m_Time->SetPause();
    // Without SetPause, 30 s would be cut to the maximum step of 1/3 s. The expected 0.02
    // therefore shows that the pause itself was honoured, not just the limit.
    Frame(30.0);
    EXPECT_NEAR(m_Time->GetCurTime() - before, 0.02, 1e-6) << "a long pause is not one huge step";
    before = m_Time->GetCurTime();
    Frame(0.01);
    EXPECT_NEAR(m_Time->GetCurTime() - before, 0.01, 1e-6);
}

TEST_F(TimeManagerTest, FixedStepsCatchUpWithFrameTime)
{
    m_Time->Update();
    ASSERT_TRUE(m_Time->StepFixedTime()) << "the first fixed step after a reset runs";
    EXPECT_EQ(m_Time->GetCurTime(), 0.0) << "at fixed time 0, without advancing";
    EXPECT_TRUE(m_Time->IsInsideFixedStep());
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f) << "inside a fixed step the active delta is the fixed step";
    EXPECT_FALSE(m_Time->StepFixedTime());
    EXPECT_FALSE(m_Time->IsInsideFixedStep());

    // This is the second update since the start, so the 0.5 s is ignored and game time becomes
    // 0.02. The next one adds 0.05 to reach 0.07, and fixed time runs at 0.02, 0.04 and 0.06; a
    // step at 0.08 would pass the frame time.
    Frame(0.5);
    m_Clock.Advance(0.05);
    m_Time->Update(); // 0.02 + 0.05
    EXPECT_EQ(RunFixedSteps(), 3) << "fixed time 0 catches up to 0.07 in three steps";
    EXPECT_NEAR(m_Time->GetFixedTime(), 0.06, 1e-6);
    EXPECT_NEAR(m_Time->GetCurTime(), 0.07, 1e-6) << "after the steps the frame's values are active again";
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.05f, 1e-6f);
}

TEST_F(TimeManagerTest, AFrameRunsAtMostSeventeenFixedSteps)
{
    struct Case
    {
        float scale;
        // At scale 1 a stalled frame moves 1/3 s, which is 16.67 steps of 0.02, so 16 or 17 run
        // depending on where fixed time stood. At scale 2 it moves 2/3 s, or 33.33 steps, giving
        // 33 or 34.
        int most, least;
    } cases[] = {{1.0f, 17, 16}, {2.0f, 34, 33}};
    for (const Case& c : cases)
    {
        m_Time->SetTimeScale(c.scale);
        int most = 0;
        // Every phase of the fixed clock against the frame clock before the stall.
        for (int phase = 0; phase < 40; ++phase)
        {
            m_Time->ResetTime();
            Warm();
            RunFixedSteps();
            Frame(0.0005 * phase);
            RunFixedSteps();
            Frame(2.0);
            int steps = RunFixedSteps();
            most = std::max(most, steps);
            EXPECT_GE(steps, c.least) << "time scale " << c.scale << ", phase " << phase;
        }
        EXPECT_EQ(most, c.most) << "the most fixed steps one frame runs at time scale " << c.scale;
    }
}

TEST_F(TimeManagerTest, SettingsAreClamped)
{
    struct Case
    {
        // The fixed step is held between 0.0001 and 10, and the maximum step may not fall below
        // the fixed one: in the third row 0.01 is raised to 0.02.
        float fixed, maximum, expectedFixed, expectedMaximum;
    } cases[] = {
        {0.00001f, 0.5f, 0.0001f, 0.5f},
        {50.0f, 100.0f, 10.0f, 100.0f},
        {0.02f, 0.01f, 0.02f, 0.02f},
        {0.02f, 1.0f / 3.0f, 0.02f, 1.0f / 3.0f},
    };
    for (const Case& c : cases)
    {
        m_Time->SetFixedDeltaTime(c.fixed);
        m_Time->SetMaximumTimestep(c.maximum);
        m_Time->CheckConsistency();
        EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), c.expectedFixed) << "Fixed Timestep " << c.fixed;
        EXPECT_FLOAT_EQ(m_Time->GetMaximumTimestep(), c.expectedMaximum) << "Maximum Allowed Timestep " << c.maximum;
    }
    m_Time->SetFixedDeltaTime(0.05f);
    m_Time->AwakeObject(kDidLoadFromDisk);
    EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), 0.05f);
    // Update and StepFixedTime enter a fixed step, where the active inverse delta is that of the
    // fixed step: 1 / 0.05 = 20.
    m_Time->ResetTime();
    m_Time->Update();
    m_Time->StepFixedTime();
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 20.0f) << "the fixed inverse delta follows the setting";
}

TEST_F(TimeManagerTest, TimeScaleRange)
{
    gErrors.clear();
    SetLogCallback(CollectErrors, true);
    m_Time->SetTimeScale(2.0f);
    m_Time->SetTimeScale(150.0f);
    m_Time->SetTimeScale(100.0f);
    // The callback is removed before the assertions, so their own output cannot add to the list.
    // The two errors expected are for 150 and 100; the bound of 100 is itself refused.
    SetLogCallback(nullptr, false);
    EXPECT_EQ(m_Time->GetTimeScale(), 2.0f) << "100 and more are refused and the old scale stays";
    ASSERT_EQ(gErrors.size(), 2u);
    EXPECT_EQ(gErrors[0], "Time.timeScale is out of range. Needs to be between 0.01 and 100.");

    m_Time->SetTimeScale(0.0f);
    EXPECT_EQ(m_Time->GetTimeScale(), 0.0f) << "0 is stored: the game pauses by it";
    m_Time->SetTimeScale(-1.0f);
    EXPECT_EQ(m_Time->GetTimeScale(), -1.0f) << "values below 0.01 are stored";
}

TEST_F(TimeManagerTest, RealtimeCountsFromTheLastReset)
{
    m_Clock.Advance(3.0);
    EXPECT_DOUBLE_EQ(m_Time->GetRealtimeSinceStartup(), 3.0);
    m_Time->ResetTime();
    m_Clock.Advance(1.25);
    EXPECT_DOUBLE_EQ(m_Time->GetRealtimeSinceStartup(), 1.25);
    // The sum is 100 + 3 + 1.25: ResetTime moves the manager's origin to 103 and leaves the clock
    // alone.
    EXPECT_DOUBLE_EQ(GetSecondsSinceStartup(), 104.25) << "the clock itself counts from its own start";

    m_Time->IncreaseRenderFrameCount();
    m_Time->ResetTime();
    EXPECT_EQ(m_Time->GetRenderFrameCount(), 1) << "the render frame count is never reset";
    EXPECT_EQ(m_Time->GetFrameCount(), 0);
}

TEST_F(TimeManagerTest, FrameRateLimiterKeepsAGrid)
{
    // The limiter aims 0.0001 s short of the nominal frame length, so the grid spacing at 60
    // frames a second is about 0.01657 s.
    const double interval = 1.0 / 60.0 - 0.0001;
    m_Clock.m_SleepOvershoot = 0.0015; // the scheduler wakes late

    m_Time->WaitForTargetFrameRate(60);
    EXPECT_EQ(m_Time->GetLimiterMark(), 100.0) << "a late first frame starts the grid at its own start";
    EXPECT_TRUE(m_Clock.m_Sleeps.empty());

    for (int frame = 1; frame <= 5; ++frame)
    {
        m_Clock.Advance(0.004); // the frame's work
        m_Time->WaitForTargetFrameRate(60);
        // The mark moves by one interval from the previous mark, not to the time of waking.
        // Otherwise the 0.0015 s overshoot would add up, reaching 0.0075 s after five frames.
        EXPECT_NEAR(m_Time->GetLimiterMark(), 100.0 + frame * interval, 1e-9)
            << "frame starts stay on the grid despite late wake-ups, frame " << frame;
    }
    ASSERT_EQ(m_Clock.m_Sleeps.size(), 5u);
    EXPECT_NEAR(m_Clock.m_Sleeps[0], interval - 0.004, 1e-9) << "the first wait sleeps the rest of the interval";
    // The first sleep ends 0.0015 s past its mark, so the second frame has that much less to wait:
    // about 0.0111 s against 0.0126 s.
    EXPECT_NEAR(m_Clock.m_Sleeps[1], interval - 0.004 - 0.0015, 1e-9) << "later ones absorb the lateness";

    // 0.1 s is longer than an interval, so the next grid point has already passed. Starting the
    // grid anew keeps the limiter from rushing several frames to catch up.
    m_Clock.Advance(0.1); // a frame that runs late
    m_Time->WaitForTargetFrameRate(60);
    EXPECT_EQ(m_Time->GetLimiterMark(), m_Clock.Now()) << "a late frame resets the grid to its own start";
    EXPECT_EQ(m_Clock.m_Sleeps.size(), 5u) << "and does not sleep";

    m_Time->WaitForTargetFrameRate(0);
    EXPECT_EQ(m_Time->GetLimiterMark(), m_Clock.Now()) << "no target rate: the mark follows the clock";
}

namespace
{
// A clock whose sleeps return at once and whose readings never move.
class StoppedClock : public FakeClock
{
public:
    using FakeClock::FakeClock;
    // Neither moves the clock nor records the sleep, so a wait on this clock can't end by reaching
    // its target time.
    void Sleep(double) override {}
};
} // namespace

TEST_F(TimeManagerTest, FrameRateLimiterGivesUpOnAStoppedClock)
{
    m_Time->WaitForTargetFrameRate(30);
    // While it exists this clock takes the place of the fixture's. It starts at the same reading,
    // so the mark set by the first call still fits. The count is zeroed after construction to
    // cover just the wait below.
    StoppedClock stopped(m_Clock.Now());
    stopped.m_Readings = 0;
    m_Time->WaitForTargetFrameRate(30);
    EXPECT_GE(stopped.m_Readings, 1000) << "it spins for a thousand readings";
    EXPECT_LE(stopped.m_Readings, 1002) << "then sees the clock has not moved and stops waiting";
    // Giving up still moves the mark by a full interval, as a normal wait would.
    EXPECT_NEAR(m_Time->GetLimiterMark(), m_Clock.Now() + 1.0 / 30.0 - 0.0001, 1e-9);
}

TEST(MonotonicClock, RealClockNeverGoesBack)
{
    // No fake clock exists in this test, so the readings come from the real one. Two readings may
    // be equal, hence GE and not GT. The sleeps of zero and of a negative length need only return.
    double first = GetSecondsSinceStartup();
    double second = GetSecondsSinceStartup();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, first) << "CLOCK_MONOTONIC never runs backwards";
    GetMonotonicClock().Sleep(0.0);
    GetMonotonicClock().Sleep(-1.0);
}

TEST(InverseDeltaTime, SmallStepsGiveOne)
{
    EXPECT_EQ(InverseDeltaTime(0.5f), 2.0f);
    // Exactly 0.00001 already gives 1, not 100000; the division is done only for steps above it.
    EXPECT_EQ(InverseDeltaTime(0.00001f), 1.0f) << "the threshold is exclusive";
    EXPECT_EQ(InverseDeltaTime(0.0f), 1.0f);
    EXPECT_EQ(InverseDeltaTime(-0.1f), 1.0f);
}

TEST_F(TimeManagerTest, SettingsAreStoredInOrderAndReadBack)
{
    TypeTree tree;
    BuildTypeTree(*m_Time, tree);
    // The order is part of the stored format: the tests below write the three floats by position,
    // with the time scale at byte 8.
    const std::vector<std::string> expected = {
        "Base:GlobalGameManager:0",
        "Fixed Timestep:float:2048",
        "Maximum Allowed Timestep:float:2048",
        "m_TimeScale:float:2048",
    };
    EXPECT_EQ(TypeTreeFields(tree), expected) << tree.DebugString();

    m_Time->SetFixedDeltaTime(0.01f);
    m_Time->SetMaximumTimestep(0.25f);
    m_Time->SetTimeScale(2.0f);
    const std::vector<unsigned char> bytes = WriteObjectBytes(*m_Time);
    ASSERT_EQ(bytes.size(), 12u) << "three floats, nothing else";

    // This copy is not put in the manager slot, so the fixture does not delete it and the test has
    // to.
    TimeManager* copy = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_FLOAT_EQ(copy->GetFixedDeltaTime(), 0.01f);
    EXPECT_FLOAT_EQ(copy->GetMaximumTimestep(), 0.25f);
    EXPECT_FLOAT_EQ(copy->GetTimeScale(), 2.0f);
    Object::DeleteWithAllocator(copy);
}

TEST_F(TimeManagerTest, ADamagedTimeScaleIsBroughtIntoRange)
{
    // A damaged "mainData" once held a time scale of 7.7e31: each frame then
    // asked for more fixed steps than could ever be run, and the player hung.
    struct Case
    {
        // Too large, infinite and NaN scales become 1, while a negative one becomes 0, which
        // pauses the game. 99 and 100 mark the edge: the limit of 100 is exclusive, as in
        // SetTimeScale.
        float stored, expected;
    } cases[] = {
        {7.71601015e+31f, 1.0f},
        {100.0f, 1.0f},
        {99.0f, 99.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {-3.0f, 0.0f},
        {0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> bytes(12);
        // The raw bytes get round SetTimeScale, which refuses 100 and more and so could not
        // produce these cases.
        const float fields[3] = {0.02f, 1.0f / 3.0f, c.stored};
        std::memcpy(bytes.data(), fields, sizeof(fields));
        TimeManager* loaded = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
        ASSERT_TRUE(ReadObjectBytes(*loaded, bytes));
        loaded->CheckConsistency();
        EXPECT_FLOAT_EQ(loaded->GetTimeScale(), c.expected) << "stored time scale " << c.stored;
        Object::DeleteWithAllocator(loaded);
    }
}

TEST_F(TimeManagerTest, DamagedSettingsReadFromAFileKeepEveryFrameFinite)
{
    // A zero, negative or NaN step, or a NaN or infinite scale, would make
    // the fixed steps of a frame endless.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float fixed, maximum, scale;
    } cases[] = {{0.0f, 1.0f / 3.0f, 1.0f}, {-1.0f, 1.0f / 3.0f, 1.0f}, {nan, nan, 1.0f},           {0.02f, inf, 1.0f},
                 {0.02f, 1.0f / 3.0f, nan}, {0.02f, 1.0f / 3.0f, inf},  {0.02f, 1.0f / 3.0f, 1e30f}};
    for (const Case& c : cases)
    {
        TimeManager* loaded = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID));
        loaded->SetFixedDeltaTime(c.fixed);
        loaded->SetMaximumTimestep(c.maximum);
        const std::vector<unsigned char> bytes = WriteObjectBytes(*loaded);
        // The scale goes straight into the bytes, as a file holds it.
        std::vector<unsigned char> damaged = bytes;
        std::memcpy(&damaged[8], &c.scale, 4);
        ASSERT_TRUE(ReadObjectBytes(*m_Time, damaged));
        Object::DeleteWithAllocator(loaded);
        // AwakeObject must follow the read, since it brings the loaded settings into range before
        // a frame uses them.
        m_Time->AwakeObject(kDidLoadFromDisk);

        // Bounded here, so that the fault shows as a failure, not a hang.
        const auto boundedSteps = [&]
        {
            int steps = 0;
            while (steps < 10000000 && m_Time->StepFixedTime())
                ++steps;
            return steps;
        };
        m_Time->ResetTime();
        Warm();
        // Drains the steps owed from the warm-up, so the bounded count after the 2 s stall belongs
        // to that frame alone.
        boundedSteps();
        Frame(2.0);
        EXPECT_LT(boundedSteps(), 10000000)
            << "fixed " << c.fixed << ", maximum " << c.maximum << ", scale " << c.scale;
        EXPECT_TRUE(std::isfinite(m_Time->GetTimeScale())) << "scale " << c.scale;
        EXPECT_LT(m_Time->GetTimeScale(), 100.0f) << "scale " << c.scale;
    }
    m_Time->SetTimeScale(1.0f);
}
