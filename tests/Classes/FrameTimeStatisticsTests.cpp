#include "Classes/FrameTimeStatistics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

TEST(FrameTimeStatistics, TheLineLeavesTheFirstFrameOut)
{
    FrameTimeStatistics statistics;
    // The first frame (0.5 s) counts for nothing; then 4, 1, 3 and 2 ms.
    for (double seconds : {0.5, 0.004, 0.001, 0.003, 0.002})
        statistics.AddFrame(seconds);
    statistics.SetFirstFrameDrawn(0.18349);
    EXPECT_DOUBLE_EQ(2.5, statistics.GetMeanMilliseconds());
    EXPECT_DOUBLE_EQ(2.5, statistics.GetMedianMilliseconds()) << "the mean of the two middle frames";
    EXPECT_DOUBLE_EQ(4.0, statistics.GetMaxMilliseconds());
    EXPECT_EQ("Frame time over 4 frames after the first: mean 2.500 ms, median 2.500 ms, max 4.000 ms; first frame "
              "drawn 183.5 ms after process start",
              statistics.FormatLine());

    statistics.AddFrame(0.0105);
    EXPECT_DOUBLE_EQ(3.0, statistics.GetMedianMilliseconds()) << "an odd count: the middle frame";
    EXPECT_EQ("Frame time over 5 frames after the first: mean 4.100 ms, median 3.000 ms, max 10.500 ms; first frame "
              "drawn 183.5 ms after process start",
              statistics.FormatLine());
}

TEST(FrameTimeStatistics, TheDrawCallLineLeavesTheFirstFrameOut)
{
    FrameTimeStatistics statistics;
    statistics.AddDrawCalls(40);
    EXPECT_EQ("", statistics.FormatDrawCallLine()) << "no frame after the first";
    // The first frame's 40 draws (uploads, first use) count for nothing.
    for (int drawCalls : {12, 9, 14})
        statistics.AddDrawCalls(drawCalls);
    EXPECT_EQ("Draw calls over 3 frames after the first: median 12, min 9, max 14 a frame",
              statistics.FormatDrawCallLine());
}

TEST(FrameTimeStatistics, TheFirstPictureIsTheFirstFrameWithDrawCalls)
{
    FrameTimeStatistics statistics;
    // Two empty frames, then a screen whose first frame takes 90 ms and whose
    // later frames take 1 to 9 ms; the tenth from it is the ninth after it.
    const int draws[] = {0, 0, 3, 3, 4, 3, 3, 3, 3, 3, 3, 3};
    const double seconds[] = {0.3, 0.001, 0.09, 0.002, 0.003, 0.004, 0.005, 0.006, 0.007, 0.008, 0.009, 0.001};
    for (int frame = 0; frame < 11; ++frame)
    {
        statistics.AddFrame(seconds[frame]);
        statistics.AddDrawCalls(draws[frame]);
        statistics.AddFrameDrawnAt(0.3225 + 0.045 * frame);
    }
    EXPECT_EQ("First frame with draw calls: frame 3, drawn 412.5 ms after process start, its work 90.000 ms",
              statistics.FormatFirstPictureLine())
        << "the run ended before the tenth frame of the screen";
    statistics.AddFrame(seconds[11]);
    statistics.AddDrawCalls(draws[11]);
    EXPECT_EQ("First frame with draw calls: frame 3, drawn 412.5 ms after process start, its work 90.000 ms; the "
              "tenth frame from it 1.000 ms",
              statistics.FormatFirstPictureLine());

    FrameTimeStatistics empty;
    empty.AddFrame(0.1);
    empty.AddDrawCalls(0);
    EXPECT_EQ("", empty.FormatFirstPictureLine()) << "no frame drew anything";
}

TEST(FrameTimeStatistics, AFrameThatDrawsAloneAmongEmptyOnesIsNoPicture)
{
    // Start-up frames that draw nothing but one, which readies the driver
    // with draws beside the screen; the screen's frames follow. A lone
    // drawing frame at the run's end is the picture: nothing tells it apart.
    struct Case
    {
        std::vector<int> draws;
        int picture; // frame number from 1; 0: none
    } cases[] = {
        {{0, 0, 20, 0, 3, 3, 3}, 5},
        {{20, 0, 0, 3, 3}, 4},
        {{0, 20, 0, 20, 0, 3, 3}, 6},
        {{0, 20, 0}, 0},
        {{0, 0, 20}, 3},
        {{3, 3, 0, 3}, 1},
    };
    for (const Case& c : cases)
    {
        FrameTimeStatistics statistics;
        for (size_t i = 0; i < c.draws.size(); ++i)
        {
            statistics.AddFrame(0.001 * double(i + 1));
            statistics.AddDrawCalls(c.draws[i]);
            statistics.AddFrameDrawnAt(0.1 * double(i + 1));
        }
        const std::string line = statistics.FormatFirstPictureLine();
        std::string expected;
        if (c.picture > 0)
        {
            char text[160];
            std::snprintf(text, sizeof(text),
                          "First frame with draw calls: frame %d, drawn %.1f ms after process start, its work %.3f ms",
                          c.picture, 100.0 * c.picture, 1.0 * c.picture);
            expected = text;
        }
        EXPECT_EQ(expected, line) << "draw calls " << ::testing::PrintToString(c.draws);
    }
}

TEST(FrameTimeStatistics, TheFrameListHasEveryFrameFromTheFirst)
{
    FrameTimeStatistics statistics;
    EXPECT_EQ("", statistics.FormatFrameList()) << "no frames";
    statistics.AddFrame(0.0904);
    statistics.AddDrawCalls(0);
    statistics.AddFrame(0.0012345);
    statistics.AddDrawCalls(17);
    // A frame whose draw calls were not counted (no device yet).
    statistics.AddFrame(0.002);
    EXPECT_EQ("1 90.400 0\n2 1.234 17\n3 2.000 -1\n", statistics.FormatFrameList());

    // With the main thread's processor time of each frame counted.
    FrameTimeStatistics timed;
    timed.AddFrame(0.004);
    timed.AddDrawCalls(12);
    timed.AddThreadTime(0.0031234);
    EXPECT_EQ("1 4.000 12 3.123\n", timed.FormatFrameList());

    // With the managed runtime's compiled methods counted as the last
    // column: -1 for a frame before the runtime ran, and for a frame left
    // out of the count; a frame without a processor time keeps its place.
    FrameTimeStatistics compiled;
    compiled.AddFrame(0.004);
    compiled.AddDrawCalls(0);
    compiled.AddThreadTime(0.003);
    compiled.AddCompiledMethods(-1);
    compiled.AddFrame(0.005);
    compiled.AddDrawCalls(30);
    compiled.AddThreadTime(0.0045);
    compiled.AddCompiledMethods(138);
    compiled.AddFrame(0.002);
    compiled.AddDrawCalls(30);
    compiled.AddThreadTime(0.001);
    compiled.AddCompiledMethods(0);
    compiled.AddFrame(0.002);
    EXPECT_EQ("1 4.000 0 3.000 -1\n2 5.000 30 4.500 138\n3 2.000 30 1.000 0\n4 2.000 -1 -1 -1\n",
              compiled.FormatFrameList());
}

TEST(FrameTimeStatistics, ARunOfOneFrameHasNoFrameTimes)
{
    FrameTimeStatistics statistics;
    EXPECT_EQ("Frame time: no frames after the first; first frame drawn 0.0 ms after process start",
              statistics.FormatLine());
    statistics.AddFrame(0.25);
    statistics.SetFirstFrameDrawn(0.3);
    EXPECT_EQ(0.0, statistics.GetMaxMilliseconds());
    EXPECT_EQ("Frame time: no frames after the first; first frame drawn 300.0 ms after process start",
              statistics.FormatLine());
}

TEST(FrameTimeStatistics, TheProcessStartIsTheTwentySecondStatField)
{
    struct Case
    {
        const char* stat;
        bool found;
        unsigned long long ticks;
    };
    const Case cases[] = {
        {"4242 (vexil) R 1 4242 4242 0 -1 4194560 811 0 0 0 3 1 0 0 20 0 9 0 123456 35000000 2000 "
         "18446744073709551615",
         true, 123456},
        {"7 (a (b) c) S 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 99 1000 10", true, 99},
        {"7 (short) S 1 7 7", false, 0},
        {"no parentheses at all", false, 0},
    };
    for (const Case& c : cases)
    {
        unsigned long long ticks = 0;
        EXPECT_EQ(c.found, ParseProcessStartTicks(c.stat, ticks)) << c.stat;
        if (c.found)
        {
            EXPECT_EQ(c.ticks, ticks) << c.stat;
        }
    }
}

} // namespace
