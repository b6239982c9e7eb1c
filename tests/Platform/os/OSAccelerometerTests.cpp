/*
 * Drives an accelerometer by hand: a fake clock sets the time, Poll decides whether a sample is
 * due, and a delegate collects what is delivered. The readings come from a default, a constant or
 * a parsed replay. Nothing arrives without a call to Poll, so the tests alternate polling with
 * advancing the clock. The rejection tests also check the error text.
 */
#include "Platform/os/OSAccelerometer.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Mirel;

namespace
{

} // namespace

TEST(OSAccelerometer, DeliversAtTheUpdateIntervalOnlyWithADelegate)
{
    FakeClock clock(50.0);
    OSAccelerometer accelerometer(clock);
    std::vector<OSAccelerometerSample> samples;
    // A poll without a delegate must not use up the first delivery: the poll at 50.0 with one set
    // still delivers at once. The poll at 50.05 is too early, and the one at 50.1 is due.
    accelerometer.Poll();
    accelerometer.SetDelegate([&](const OSAccelerometerSample& s) { samples.push_back(s); });
    accelerometer.SetUpdateInterval(0.1);
    accelerometer.Poll();
    clock.Advance(0.05);
    accelerometer.Poll();
    clock.Advance(0.05);
    accelerometer.Poll();
    ASSERT_EQ(samples.size(), 2u) << "one at once, the next 0.1 s later";
    EXPECT_EQ(samples[0].y, -1.0f) << "upright portrait by default";
    EXPECT_DOUBLE_EQ(samples[1].timestamp, 50.1) << "stamped with the clock";
    accelerometer.SetDelegate(nullptr);
    clock.Advance(1.0);
    accelerometer.Poll();
    EXPECT_EQ(samples.size(), 2u) << "no delegate, no delivery";
}

TEST(OSAccelerometer, ReplaysSamplesByTimeThenHoldsTheLast)
{
    FakeClock clock(50.0);
    OSAccelerometer accelerometer(clock);
    std::string error;
    // The comment and the blank line are skipped, which leaves three samples at 0, 0.5 and 1.0 s.
    // These times are relative, as the clock itself starts at 50.
    ASSERT_TRUE(accelerometer.ParseReplay("# tilt right\n0 0 -1 0\n\n0.5 0.5 -0.8 0\n1.0 1 0 0\n", error)) << error;
    std::vector<float> xs;
    accelerometer.SetDelegate([&](const OSAccelerometerSample& s) { xs.push_back(s.x); });
    // Poll i happens i * 0.1 s into the replay, because the clock advances after the poll. Index 4
    // still reads the first sample, so readings step rather than blend, and index 13 at 1.3 s lies
    // past the last one.
    for (int i = 0; i < 14; ++i)
    {
        accelerometer.Poll();
        clock.Advance(0.1);
    }
    ASSERT_EQ(xs.size(), 14u);
    EXPECT_EQ(xs[0], 0.0f);
    EXPECT_EQ(xs[4], 0.0f) << "0.4 s";
    EXPECT_EQ(xs[5], 0.5f) << "0.5 s";
    EXPECT_EQ(xs[13], 1.0f) << "after the last sample its reading holds";
}

TEST(OSAccelerometer, BadReplayFilesAreRejectedWithTheLineAndKeepTheOldSource)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // In order: a missing field, an extra field, a word for a number, time running backwards, a
    // negative time, a NaN, and a file with only a comment.
    const Case cases[] = {
        {"0 0 -1\n", "line 1 is not"},
        {"0 0 -1 0 7\n", "line 1 is not"},
        {"0 0 -1 0\n1 x 0 0\n", "line 2 is not"},
        {"1 0 -1 0\n0.5 0 -1 0\n", "line 2 is not"},
        {"-1 0 -1 0\n", "line 1 is not"},
        {"0 nan 0 0\n", "line 1 is not"},
        {"# nothing\n", "no samples"},
    };
    for (const Case& c : cases)
    {
        FakeClock clock(50.0);
        OSAccelerometer accelerometer(clock);
        // 0.25 appears in none of the replay texts, so reading it back shows that no part of the
        // rejected replay was taken over.
        accelerometer.SetConstant(0.25f, 0, 0);
        std::string error;
        EXPECT_FALSE(accelerometer.ParseReplay(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "for '" << c.text << "' got: " << error;
        // The delegate must overwrite -5, so a delivery that never happens fails the check as
        // well.
        float x = -5;
        accelerometer.SetDelegate([&](const OSAccelerometerSample& s) { x = s.x; });
        accelerometer.Poll();
        EXPECT_EQ(x, 0.25f) << "the constant reading stays after a rejected replay";
    }
    FakeClock clock(50.0);
    OSAccelerometer accelerometer(clock);
    std::string error;
    EXPECT_FALSE(accelerometer.LoadReplay("/nonexistent/replay.txt", error));
    EXPECT_NE(error.find("/nonexistent/replay.txt"), std::string::npos) << error;
}

TEST(OSAccelerometer, OnlyABoundedRegularFileIsReadAsAReplay)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const std::string folder = scratch.Path();
    // A FIFO would block start-up until something writes to it; a sparse
    // file beyond the bound would be read whole.
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string huge = folder + "/huge";
    const int fd = open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Sets the size to one byte over the limit without writing data, the smallest size that must
    // be refused.
    ASSERT_EQ(0, ftruncate(fd, off_t(OSAccelerometer::kMaxReplayFileSize) + 1));
    close(fd);
    const std::string good = folder + "/good";
    std::ofstream(good) << "0 0.5 -1 0\n";
    struct Case
    {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {fifo, "Accelerometer replay file '" + fifo + "' is not a regular file"},
        {folder, "Accelerometer replay file '" + folder + "' is not a regular file"},
        {huge, "Accelerometer replay file '" + huge + "' is larger than 67108864 bytes"},
    };
    FakeClock clock(50.0);
    OSAccelerometer accelerometer(clock);
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(accelerometer.LoadReplay(c.path, error));
        EXPECT_EQ(c.error, error);
    }
    // The same object accepts a regular file after three refusals, so a refusal leaves nothing
    // behind that blocks a later load.
    std::string error;
    EXPECT_TRUE(accelerometer.LoadReplay(good, error)) << error;
}
