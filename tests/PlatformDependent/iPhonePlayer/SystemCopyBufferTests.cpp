/*
 * Checks that the system copy buffer starts empty in a scoped platform state, that changing a
 * returned string leaves the buffer alone, and that a new text replaces the old.
 */
#include "PlatformDependent/iPhonePlayer/SystemCopyBuffer.h"
#include "tests/support/EngineTestReset.h"

#include <gtest/gtest.h>

using namespace Mirel;

TEST(SystemCopyBuffer, CopyBufferStartsEmptyAndIsReplacedNotShared)
{
    ScopedLayerState phonePlatform("phone platform");
    EXPECT_EQ(GetSystemCopyBuffer(), "");
    SetSystemCopyBuffer("first");
    std::string copy = GetSystemCopyBuffer();
    copy += " changed";
    EXPECT_EQ(GetSystemCopyBuffer(), "first") << "the getter returns a copy";
    SetSystemCopyBuffer("second");
    EXPECT_EQ(GetSystemCopyBuffer(), "second");
}
