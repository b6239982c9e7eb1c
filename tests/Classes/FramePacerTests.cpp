/*
 * Checks how long FramePacer sleeps after a frame, for a target of 60 frames a second. Each test
 * passes it a FakeClock and a callback that stands for the frame; the callback moves the clock by
 * the frame's length, and the clock records the sleeps asked for, so no real time is involved.
 */
#include "Classes/FramePacer.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

using namespace Mirel;

TEST(FramePacer, SleepsTheRestOfTheFrameOneMillisecondAfterAnOverrunAndNothingJustPast)
{
    struct Case
    {
        double frame;
        double sleep;
    };
    // The target is 1/60 s, about 16.67 ms. A 10 ms frame leaves 6.67 ms to sleep. At 17.6 ms the
    // overrun is 0.93 ms and no sleep follows; at 17.7 ms it is 1.03 ms and the sleep is 1 ms,
    // however long the frame was.
    const Case cases[] = {
        {0.010, 1.0 / 60.0 - 0.010},
        {0.0, 1.0 / 60.0},
        {0.0167, 0.0},
        {0.0170, 0.0},
        {0.0176, 0.0},
        {0.0177, 0.001},
        {0.020, 0.001},
        {1.0, 0.001},
    };
    for (const Case& c : cases)
    {
        FakeClock clock(1000.0);
        FramePacer pacer(clock,
                         [&]
                         {
                             clock.Advance(c.frame);
                             return true;
                         });
        ASSERT_TRUE(pacer.PaceOneFrame());
        const std::vector<double> sleeps = clock.Sleeps();
        if (c.sleep == 0.0)
        {
            EXPECT_TRUE(sleeps.empty()) << "a frame of " << c.frame << " s is followed by no sleep";
            continue;
        }
        ASSERT_EQ(sleeps.size(), 1u) << "frame of " << c.frame << " s";
        // Times near 1000.0 round when subtracted, so the comparison allows a small difference.
        EXPECT_NEAR(sleeps[0], c.sleep, 1e-9) << "sleep after a frame of " << c.frame << " s";
    }
}

TEST(FramePacer, AFrameThatCannotRunEndsThePass)
{
    FakeClock clock(1000.0);
    // The clock does not move here, and a frame of no length that did run would be followed by a
    // full 1/60 s sleep. The false result alone must prevent it.
    FramePacer pacer(clock, [] { return false; });
    EXPECT_FALSE(pacer.PaceOneFrame());
    EXPECT_TRUE(clock.Sleeps().empty()) << "no sleep for a frame that did not run";
}

TEST(FramePacer, UnpacedFramesFollowEachOtherWithoutSleeping)
{
    // When paced, these lengths would give sleeps of about 16.7, 6.7 and 1 ms.
    for (const double frame : {0.0, 0.010, 0.020})
    {
        FakeClock clock(1000.0);
        int frames = 0;
        FramePacer pacer(clock,
                         [&]
                         {
                             clock.Advance(frame);
                             ++frames;
                             return true;
                         });
        EXPECT_TRUE(pacer.IsPaced()) << "pacing is on by default";
        pacer.SetPaced(false);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(pacer.PaceOneFrame());
        EXPECT_EQ(3, frames);
        EXPECT_TRUE(clock.Sleeps().empty()) << "no sleep after frames of " << frame << " s";
    }
}
