// The tutorial finger's tracks: where the finger is, whether it presses and
// how fast its eased clock runs along the three tracks.

#include "SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

std::string At(int step, float t)
{
    return CallText("TutorialFixtures.At", {&step, &t});
}

TEST(TimedTrack, FingerPositionsPressesAndEasedSpeed)
{
    struct Case
    {
        int track;
        float t;
        const char* at; // x y pressed segment speed
    };
    const Case cases[] = {
        // Halfway through track 3's glide, at full speed.
        {3, 0.8f, "195 135 up 1 1"},
        // Where two segments meet, the first one holds the time.
        {3, 0.6f, "220 110 up 0 1"},
        {3, 0.0f, "220 110 up 0 1"},
        // The eased glide: 0.1 at its start, 0.5 at u 0.05, 1 up to u 0.6,
        // 0.5 at u 0.8, 0.1 at its end.
        {3, 0.62f, "217.5 112.5 up 1 0.5"},
        {3, 0.64f, "215 115 up 1 1"},
        {3, 0.92f, "180 150 up 1 0.5"},
        {3, 1.0f, "170 160 up 1 0.1"},
        {3, 1.1f, "170 160 pressed 2 1"},
        {3, 2.25f, "170 160 up 3 1"},
        // Beyond the track's end: segment 0.
        {3, 5.0f, "220 110 up 0 1"},
        // Track 4 presses while it drags down.
        {4, 0.6f, "170 160 pressed 1 1"},
        {4, 1.0f, "170 138.5 pressed 2 1"},
        {4, 1.3f, "170 117 pressed 2 0.1"},
        {4, 2.0f, "170 117 up 3 1"},
        {5, 0.8f, "195 312 up 1 1"},
        {5, 1.2f, "170 337 pressed 2 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.at, At(c.track, c.t)) << "track " << c.track << " at " << c.t;
}

TEST(TimedTrack, OnlyTheFingerStepsHaveTracksOfTheirLength)
{
    for (int step = 0; step < 7; ++step)
    {
        const bool has = step >= 3 && step <= 5;
        int s = step;
        EXPECT_EQ(has, *static_cast<bool*>(mono_object_unbox(Call("TutorialFixtures.HasTrack", {&s}))))
            << "step " << step;
    }
    for (int step : {3, 5})
        EXPECT_FLOAT_EQ(2.25f, *static_cast<float*>(mono_object_unbox(Call("TutorialFixtures.Length", {&step}))));
    int four = 4;
    EXPECT_FLOAT_EQ(2.3f, *static_cast<float*>(mono_object_unbox(Call("TutorialFixtures.Length", {&four}))));
    EXPECT_EQ("no arrays", CallText("TutorialFixtures.EmptyTrack", {}));
}

} // namespace
