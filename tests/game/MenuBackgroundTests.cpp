// The front end's background: its quad by display class, and one material
// load per variant asked for.

#include "SaveFixtureCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace SaveFixtureCalls;

namespace
{

TEST(MenuBackground, QuadByDisplayClassAndOneLoadPerVariant)
{
    int mode = 40;
    EXPECT_EQ(CallText("FrontEndFixtures.BackgroundQuad", {&mode}),
              "-160,240,5 160,240,5 -160,-240,5 160,-240,5 [0,1,2,2,1,3]");
    mode = 42;
    EXPECT_EQ(CallText("FrontEndFixtures.BackgroundQuad", {&mode}),
              "-192,240,5 192,240,5 -192,-240,5 192,-240,5 [0,1,2,2,1,3]");
    MonoString* variants = ToText("1 1 0 0 1 7");
    EXPECT_EQ(CallText("FrontEndFixtures.BackgroundVariants", {variants}), "1:1 1:1 0:2 0:2 1:3 7:4");
}

TEST(MenuBackground, TheEdgeColourFillsWhatTheQuadLeavesOfTheView)
{
    // The background camera clears nothing: whatever of the view the quad
    // does not reach must be drawn by the edge fill.
    const struct
    {
        const char* what;
        int mode, width, height, quadDrawn;
        const char* edge;
    } cases[] = {
        {"the phone's view: the quad covers it", 40, 320, 480, 1, "none"},
        {"twice the phone's pixels", 40, 640, 960, 1, "none"},
        {"the tablet's view inside its wider quad", 42, 768, 1024, 1, "none"},
        {"a square view: strips left and right of the quad", 40, 480, 480, 1, "-241..-160 160..241 +"},
        {"a square view beside the tablet's quad", 42, 480, 480, 1, "-241..-192 192..241 +"},
        {"no picture yet: the whole view", 40, 320, 480, 0, "-161..161 +"},
    };
    for (const auto& c : cases)
    {
        int mode = c.mode, width = c.width, height = c.height, quad = c.quadDrawn;
        EXPECT_EQ(c.edge, CallText("FrontEndFixtures.BackgroundEdge", {&mode, &width, &height, &quad})) << c.what;
    }
}

TEST(MenuBackground, LeavesOutWhatTheScreensOpaquePanelsCover)
{
    // Covers in GUI pixels (y down) give holes one pixel inside each of
    // their edges, in quad units (y up); the parts tile the rest from the
    // top down and map the picture as the whole quad does.
    const struct
    {
        const char* what;
        int width, height;
        const char* covers;
        const char* parts;
    } cases[] = {
        {"nothing covered: the whole quad", 320, 480, "-", "-160,-240..160,240 | mapped | whole"},
        {"a panel down to the bottom edge", 320, 480, "13,182,294,298",
         "-160,57..160,240 -160,-239..-146,57 146,-239..160,57 -160,-240..160,-239 | mapped | whole"},
        {"a panel running past the bottom edge and one above the top: clipped", 320, 480,
         "13,182,294,900;13,-100,294,50", "-160,57..160,240 -160,-240..-146,57 146,-240..160,57 | mapped | whole"},
        {"two sections with a gap between them", 320, 480, "13,0,294,101;13,200,294,100",
         "-160,239..160,240 -160,140..-146,239 146,140..160,239 -160,39..160,140 -160,-59..-146,39 146,-59..160,39 "
         "-160,-240..160,-59 | mapped | whole"},
        {"a cover sharing rows with one above it is drawn over", 320, 480, "13,100,294,200;20,250,200,100",
         "-160,139..160,240 -160,-59..-146,139 146,-59..160,139 -160,-240..160,-59 | mapped | whole"},
        {"a 640 x 960 screen: two pixels a unit", 640, 960, "26,364,588,596",
         "-160,57.5..160,240 -160,-239.5..-146.5,57.5 146.5,-239.5..160,57.5 -160,-240..160,-239.5 | mapped | whole"},
        {"a cover thinner than its two insets leaves nothing out", 320, 480, "13,182,2,100",
         "-160,-240..160,240 | mapped | whole"},
    };
    for (const auto& c : cases)
    {
        int width = c.width, height = c.height;
        EXPECT_EQ(c.parts, CallText("FrontEndFixtures.BackgroundCut", {&width, &height, ToText(c.covers)})) << c.what;
    }
}

TEST(MenuBackground, TiltOffsetSmoothsTowardsTheDeviceTilt)
{
    // 5/6 of the last value and 300 units per g of the new one; y turned
    // over, no depth.
    float x = 0.1f, y = 0.2f;
    int frames = 3;
    EXPECT_EQ(CallText("FrontEndFixtures.BackgroundTilt", {&x, &y, &frames}), "5,-10,0 9.17,-18.33,0 12.64,-25.28,0");
}

} // namespace
