/*
 * Checks that the system copy buffer starts empty, hands out copies and keeps the last text set,
 * and that at least one processor is reported.
 */
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"

#include <gtest/gtest.h>

using namespace Mirel;

TEST(PlatformServices, CopyBufferStartsEmptyAndIsReplacedNotShared)
{
    EXPECT_EQ(GetSystemCopyBuffer(), "");
    SetSystemCopyBuffer("first");
    std::string copy = GetSystemCopyBuffer();
    copy += " changed";
    EXPECT_EQ(GetSystemCopyBuffer(), "first") << "the getter returns a copy";
    SetSystemCopyBuffer("second");
    EXPECT_EQ(GetSystemCopyBuffer(), "second");
    EXPECT_GE(PlatformGetProcessorCount(), 1);
}
