// What a script may name as a screenshot file, and the request that waits
// for the end of the frame.

#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "support/EngineTestReset.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace Mirel
{
namespace
{

// Walks through accepted and refused names. An empty name, a lone dot, two dots in a row anywhere,
// either slash and control characters are refused, while bytes above 0x7F, as in UTF-8 text, pass.
TEST(CaptureScreenshotTest, OnlyPlainFileNamesAreAccepted)
{
    ScopedLayerState playerRuntime("player runtime");
    struct Case
    {
        // A std::string rather than a C string, so that a name can hold a zero byte. The case that
        // does so passes its length, 8, because the constructor would otherwise stop after "nul".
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

// Lets the plain function below reach the test's scratch folder. It does not own the folder and
// has to be set before the path is asked for.
ScratchFolder* gDocuments = nullptr;
std::string TestDocumentsPath()
{
    return gDocuments->File("Documents");
}

TEST(CaptureScreenshotTest, ALaterRequestReplacesAPendingOneInTheDocumentsFolder)
{
    ScopedLayerState playerRuntime("player runtime");
    ScratchFolder home;
    gDocuments = &home;
    PlatformServices services;
    services.getDocumentsPath = &TestDocumentsPath;
    SetPlatformServices(services);
    LogCapture log;

    EXPECT_FALSE(IsScreenshotRequested());
    EXPECT_TRUE(QueueScreenshot("first.png"));
    EXPECT_TRUE(QueueScreenshot("second.png"));
    EXPECT_FALSE(QueueScreenshot("../third.png")) << "refused, and the pending request stays";
    EXPECT_EQ(1, log.CountContaining("'../third.png' is not a plain file name"));
    EXPECT_TRUE(IsScreenshotRequested());
    // Taking the request returns the full path and also clears it, so the second take below yields
    // an empty string.
    EXPECT_EQ(home.File("Documents/second.png"), TakeScreenshotRequest()) << "the Documents folder is made";
    EXPECT_FALSE(IsScreenshotRequested());
    EXPECT_EQ("", TakeScreenshotRequest());

    // Default services provide no documents path. Installing them also unhooks TestDocumentsPath
    // before the folder it points at goes away.
    SetPlatformServices(PlatformServices());
    EXPECT_FALSE(QueueScreenshot("shot.png")) << "no documents folder";
    EXPECT_EQ(1, log.CountContaining("there is no documents folder to write 'shot.png' to"));
    EXPECT_FALSE(IsScreenshotRequested());
    gDocuments = nullptr;
}

} // namespace
} // namespace Mirel
