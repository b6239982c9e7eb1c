#include "Classes/FrameTimeStatistics.h"

#include <gtest/gtest.h>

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

} // namespace
