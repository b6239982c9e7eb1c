// What a script may name as a screenshot file, and the request that waits
// for the end of the frame.

#include "Runtime/Misc/ScreenshotRequest.h"

#include <gtest/gtest.h>

namespace Mirel
{
namespace
{

TEST(ScreenshotRequestTest, OnlyPlainFileNamesAreAccepted)
{
    struct Case
    {
        // A std::string rather than a char pointer, because the case with a zero byte is 8 bytes
        // long; read as a C string it would stop at "nul" and pass as a plain name.
        std::string name;
        bool plain;
    };
    const Case cases[] = {
        {"shot.png", true},
        {"my shot 2.png", true},
        {".hidden.png", true},
        {"", false},
        {"..", false},
        {".", false},
        {"../shot.png", false},
        {"shot..png", false},
        {"a/b.png", false},
        {"/etc/passwd", false},
        {"a\\b.png", false},
        {"tab\tname.png", false},
        {std::string("nul\0.png", 8), false},
        {"del\x7f.png", false},
        {"h\xC3\xA9.png", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.plain, IsPlainFileName(c.name)) << "'" << c.name << "'";
}

TEST(ScreenshotRequestTest, ALaterRequestReplacesAPendingOneAndTakingClearsIt)
{
    // The pending path outlives a single test, and an empty string means that none is waiting.
    // This first take also shows that nothing was left over from before.
    EXPECT_EQ("", TakePendingScreenshotPath());
    SetPendingScreenshotPath("/docs/first.png");
    SetPendingScreenshotPath("/docs/second.png");
    EXPECT_EQ("/docs/second.png", TakePendingScreenshotPath());
    EXPECT_EQ("", TakePendingScreenshotPath());
}

} // namespace
} // namespace Mirel
