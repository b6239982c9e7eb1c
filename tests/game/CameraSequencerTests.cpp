// The move replay: which steps a recorded phase plays, how many frames each
// step takes on the shared frame counter (halved with a finger held), and
// the pose arithmetic of the steps.

#include "SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace SaveFixtureCalls;

TEST(CameraSequencer, PhasesChooseTheirSequences)
{
    const std::string defaultSteps = "SlideOut Lift SettleOthers SettleAll Done";
    const struct
    {
        int phase;
        std::string sequence;
    } cases[] = {
        {0, "0: " + defaultSteps}, {3, "0: " + defaultSteps},
        {4, "0: " + defaultSteps}, {-1, "0: " + defaultSteps},
        {5, "1: BlendAll Done"},   {6, "2: BlendAll Done"},
        {7, "3: " + defaultSteps}, {10, "4: SlideOut SettleOthers RiseAbove Done"},
    };
    for (const auto& c : cases)
    {
        int phase = c.phase;
        EXPECT_EQ(c.sequence, CallText("ReplayFixtures.Sequence", {&phase})) << "phase " << c.phase;
    }
}

TEST(CameraSequencer, StepsRunTheirFrameBudgets)
{
    // "frames | the frame each later step begins in".
    const struct
    {
        int phase;
        bool finger;
        const char* budget;
    } cases[] = {
        {0, false, "253 | 122 132 163"},
        {7, false, "253 | 122 132 163"},
        {5, false, "60 | "},
        {6, false, "60 | "},
        // The slide ends at 121 with its counter not reset: the settling of
        // the others runs once and hands over to the rise.
        {10, false, "213 | 122 123"},
        // A held finger runs two calls a frame; a step that ends in the first
        // call hands over within the frame.
        {0, true, "127 | 61 66 82"},
        {5, true, "30 | "},
        {10, true, "107 | 61 62"},
    };
    for (const auto& c : cases)
    {
        int phase = c.phase;
        bool finger = c.finger;
        EXPECT_EQ(c.budget, CallText("ReplayFixtures.Budget", {&phase, &finger}))
            << "phase " << c.phase << (c.finger ? " with a finger held" : "");
    }
}

TEST(CameraSequencer, PoseArithmetic)
{
    float approached[3], half, beyond, before, yawRight, yawLeft;
    const std::string poses = CallText("ReplayFixtures.Poses", {});
    ASSERT_EQ(8, sscanf(poses.c_str(), "%f %f %f | %f %f %f | %f %f", &approached[0], &approached[1], &approached[2],
                        &half, &beyond, &before, &yawRight, &yawLeft))
        << poses;
    // One sixteenth of the way from (0, 16, -32) to (16, 0, 0).
    EXPECT_FLOAT_EQ(1.0f, approached[0]);
    EXPECT_FLOAT_EQ(15.0f, approached[1]);
    EXPECT_FLOAT_EQ(-30.0f, approached[2]);
    // Blends clamp their factor to [0, 1].
    EXPECT_FLOAT_EQ(3.0f, half);
    EXPECT_FLOAT_EQ(12.0f, beyond);
    EXPECT_FLOAT_EQ(0.0f, before);
    // The yaw looks at a point from the far side of the tower's axis: x = 1,
    // z = 0 gives -90 degrees.
    EXPECT_NEAR(-90.0f, yawRight, 1e-4f);
    EXPECT_NEAR(90.0f, yawLeft, 1e-4f);

    // A rotation approaches its target by a sixteenth of the angle left each call.
    float degrees = 40.0f;
    int calls = 16;
    MonoObject* left = Call("ReplayFixtures.ApproachedAngle", {&degrees, &calls});
    ASSERT_NE(nullptr, left);
    EXPECT_NEAR(40.0 * std::pow(15.0 / 16.0, 16), *static_cast<float*>(mono_object_unbox(left)), 0.15)
        << "the engine's spherical interpolation in single precision";
}
