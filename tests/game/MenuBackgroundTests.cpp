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

} // namespace
