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

TEST(MenuBackground, TiltOffsetSmoothsTowardsTheDeviceTilt)
{
    // 5/6 of the last value and 300 units per g of the new one; y turned
    // over, no depth.
    float x = 0.1f, y = 0.2f;
    int frames = 3;
    EXPECT_EQ(CallText("FrontEndFixtures.BackgroundTilt", {&x, &y, &frames}), "5,-10,0 9.17,-18.33,0 12.64,-25.28,0");
}

} // namespace
