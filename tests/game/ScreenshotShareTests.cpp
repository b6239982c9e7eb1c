// The share panel's frame step on the game's scripts in the embedded runtime:
// the flash, the buttons, the message box, the mail through the contacts and
// mail module, the post waiting for the social-network log-in (the social
// module's calls answered by stand-ins here), and the thumbnail.

#include "Classes/Contacts/ContactsLib.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "SaveFixtureCalls.h"
#include "SocialStandIns.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace SaveFixtureCalls;
using namespace SocialStandIns;

namespace
{

// The named script method must return an int, because its boxed result is unboxed and read as one
// without a check. Arguments follow the runtime's convention: the address of a plain value, or the
// object itself for text.
int ShareCallInt(const std::string& name, std::vector<void*> arguments)
{
    return *static_cast<int*>(mono_object_unbox(Call(name, std::move(arguments))));
}

void ShareCallVoid(const std::string& name, std::vector<void*> arguments)
{
    Call(name, std::move(arguments));
}

// Gives the number of the button that glows while this one is held, or -1 when none does.
int ShareHold(int button)
{
    return ShareCallInt("ShareFixtures.Hold", {&button});
}

// Answers "stays" or "closed" for the panel after the release. As the tests use the numbers, 0 is
// the thumbnail, 1 mail, 2 the post, 4 close and 5 the message's OK button.
std::string ShareRelease(int button)
{
    return CallText("ShareFixtures.Release", {&button});
}

// The entry point is looked up by name at each call and cast, so the name must be registered and
// its function must take and return nothing.
void ShareCallNative(const char* name)
{
    reinterpret_cast<void (*)()>(Mirel::GetStartupRegistry().FindNativeEntryPoint(name))();
}

int ShareNativeInt(const char* name)
{
    return reinterpret_cast<int (*)()>(Mirel::GetStartupRegistry().FindNativeEntryPoint(name))();
}

// The entry point hands over a malloc'ed string, which is copied before it is freed. A null answer
// becomes an empty path.
std::string ShareScreenshotPath()
{
    char* text = reinterpret_cast<char* (*)()>(
        Mirel::GetStartupRegistry().FindNativeEntryPoint("SI_GetLastScreenshotFilename"))();
    const std::string path = text ? text : "";
    std::free(text);
    return path;
}

class ScreenshotShare : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SocialStandIns::Reset();
        Mirel::SetMailOutbox("");
        ShareCallNative("CL_Init");
        ShareCallVoid("ShareFixtures.Open", {});
    }
    void TearDown() override
    {
        ShareCallNative("CL_Shutdown");
        Mirel::SetMailOutbox("");
        std::error_code error;
        // Many tests write no picture. With the error code passed, a failed removal does not throw
        // out of the teardown, and a picture that was written cannot reach the next test.
        std::filesystem::remove(ShareScreenshotPath(), error);
    }
};

TEST_F(ScreenshotShare, TheFlashPeaksOnceWhateverTheFrameTime)
{
    const struct
    {
        // At 1/60 s a frame, the rise of 0.04 s needs 2.4 frames, so 3, and the fall of 0.067 s
        // needs 4, which makes 7. At 1 s a frame each takes a single frame, which makes 2.
        float dt;
        const char* course;
    } cases[] = {
        // 1/25 s up, 1/15 s down: three frames and four at 60 a second.
        {1.0f / 60.0f, "peaks 1, full 1, frames 7, state 3"},
        // One long frame carries the rise far past full: still one shutter.
        {1.0f, "peaks 1, full 1, frames 2, state 3"},
    };
    for (const auto& c : cases)
    {
        // The runtime takes arguments as non-const pointers, so the constant case value is copied
        // first.
        float dt = c.dt;
        EXPECT_EQ(c.course, CallText("ShareFixtures.Flash", {&dt})) << "frames of " << c.dt << " s";
    }
}

TEST_F(ScreenshotShare, AHeldButtonGlowsAndTheThumbnailSwallowsATap)
{
    for (int button : {1, 2, 3, 4})
        EXPECT_EQ(ShareHold(button), button);
    EXPECT_EQ(ShareHold(0), -1) << "the picture has no glow";
    EXPECT_EQ("stays", ShareRelease(0));
    EXPECT_EQ(logIns, 0);
    EXPECT_EQ("publish False mail False", CallText("ShareFixtures.Pending", {}));
}

TEST_F(ScreenshotShare, WhileAMessageShowsOnlyItsOkButtonActs)
{
    for (int kind : {1, 2})
    {
        SCOPED_TRACE(kind);
        ShareCallVoid("ShareFixtures.ShowMessage", {&kind});
        for (int button : {1, 2, 3, 4})
        {
            EXPECT_EQ(ShareHold(button), -1) << "no glow under the message";
            EXPECT_EQ("stays", ShareRelease(button)) << "button " << button << " does nothing";
        }
        // The count runs on over both kinds, so a log-in started under either message fails here.
        EXPECT_EQ(logIns, 0);
        EXPECT_EQ(ShareNativeInt("CL_GetTriggerComposeMailResult"), 0);
        EXPECT_EQ(ShareCallInt("ShareFixtures.MessageKind", {}), kind);
        EXPECT_EQ("stays", ShareRelease(5));
        EXPECT_EQ(ShareCallInt("ShareFixtures.MessageKind", {}), 0) << "the OK button closes it";
    }
}

TEST_F(ScreenshotShare, MailWithoutAnOutboxIsMessageOneAndAComposedMailIsAcknowledged)
{
    EXPECT_EQ("stays", ShareRelease(1));
    EXPECT_EQ(ShareCallInt("ShareFixtures.MessageKind", {}), 1) << "no mail on this device";
    EXPECT_FALSE(Mirel::IsContactsScreenShown());
    // Kind 0 takes the message away. While it showed, the mail button would do nothing and the
    // second half could not start.
    int none = 0;
    ShareCallVoid("ShareFixtures.ShowMessage", {&none});

    Mirel::ScratchFolder outbox;
    Mirel::SetMailOutbox(outbox.Path());
    const std::string picture = ShareScreenshotPath();
    std::filesystem::create_directories(std::filesystem::path(picture).parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the mail button is released. They need not be a real image, as the mail only attaches them.
    std::ofstream(picture, std::ios::binary) << "JPEG bytes";
    EXPECT_EQ("stays", ShareRelease(1));
    ASSERT_TRUE(Mirel::IsContactsScreenShown()) << "the composer is up";
    EXPECT_EQ("publish False mail True", CallText("ShareFixtures.Pending", {}));
    const Mirel::ContactsScreen screen = Mirel::GetContactsScreen(320, 480);
    // The tap lands one unit inside the button's corner. It must use the same 320 by 480 size as
    // the layout above, or the coordinates would not match.
    for (const Mirel::ContactsScreenButton& button : screen.buttons)
        if (button.label == "Send")
            Mirel::TapContactsScreen(button.x + 1, button.y + 1, 320, 480);
    // The result 3 stays readable until a panel frame takes it, so it is checked before the idle
    // frame and again after it.
    EXPECT_EQ(ShareNativeInt("CL_GetTriggerComposeMailResult"), 3);
    ShareCallVoid("ShareFixtures.Idle", {});
    EXPECT_EQ(ShareNativeInt("CL_GetTriggerComposeMailResult"), 0) << "the panel reads the result and acknowledges it";
    EXPECT_EQ("publish False mail False", CallText("ShareFixtures.Pending", {}));
    std::vector<std::filesystem::path> mails;
    for (const auto& entry : std::filesystem::directory_iterator(outbox.Path()))
        mails.push_back(entry.path());
    ASSERT_EQ(mails.size(), 1u);
    std::ifstream file(mails[0]);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Content-Type: image/jpeg; name=\"VexilTower.jpg\""), std::string::npos) << text;
    EXPECT_NE(text.find("Subject: My Vexil tower\r\n"), std::string::npos);
}

TEST_F(ScreenshotShare, APostWaitsForTheLogInAndGoesWithThePanel)
{
    EXPECT_EQ("stays", ShareRelease(2));
    EXPECT_EQ(logIns, 1) << "logged out: the log-in starts";
    loggingIn = true; // the module's log-in runs
    ShareCallVoid("ShareFixtures.Idle", {});
    EXPECT_TRUE(published.empty()) << "nothing before the log-in";
    loggedIn = true;
    loggingIn = false;
    ShareCallVoid("ShareFixtures.Idle", {});
    ASSERT_EQ(published.size(), 1u) << "the first panel frame after the log-in posts";
    EXPECT_EQ(published[0], ShareScreenshotPath());
    // A second frame shows that the request was used up by the first post and is not sent again.
    ShareCallVoid("ShareFixtures.Idle", {});
    EXPECT_EQ(published.size(), 1u);

    // A post still running: message 2, the running one left alone.
    publishing = true;
    EXPECT_EQ("stays", ShareRelease(2));
    EXPECT_EQ(ShareCallInt("ShareFixtures.MessageKind", {}), 2);
    EXPECT_EQ(published.size(), 1u);
    int none = 0;
    ShareCallVoid("ShareFixtures.ShowMessage", {&none});

    // Logged out again, the panel closed before the log-in: no post later.
    loggedIn = publishing = false;
    // This request is left waiting on purpose, so that closing the panel has something to drop.
    EXPECT_EQ("stays", ShareRelease(2));
    loggingIn = true;
    EXPECT_EQ("closed", ShareRelease(4)) << "the close button ends the share";
    EXPECT_EQ("publish False mail False", CallText("ShareFixtures.Pending", {}));
    loggedIn = true;
    ShareCallVoid("ShareFixtures.Open", {});
    ShareCallVoid("ShareFixtures.Idle", {});
    EXPECT_EQ(published.size(), 1u) << "the post asked for before the close is dropped";

    // A log-in that ends without a session (no social network): message 3,
    // the post dropped.
    loggedIn = loggingIn = false;
    // No log-in is marked as running after this release, so the next frame finds neither a session
    // nor a log-in under way and takes it as failed.
    EXPECT_EQ("stays", ShareRelease(2));
    ShareCallVoid("ShareFixtures.Idle", {});
    EXPECT_EQ(ShareCallInt("ShareFixtures.MessageKind", {}), 3);
    EXPECT_EQ("publish False mail False", CallText("ShareFixtures.Pending", {}));
    // A session that appears later would send the post if the request had only been hidden behind
    // the message.
    loggedIn = true;
    ShareCallVoid("ShareFixtures.Idle", {});
    EXPECT_EQ(published.size(), 1u) << "a failed log-in's post does not go later";
}

// The online game's share mail names the player by the public name alone:
// neither the stored account name with its tag nor the password (typed or
// as kept) goes into it.
TEST_F(ScreenshotShare, TheOnlineMailCarriesOnlyThePublicPlayerName)
{
    const std::string tag = CallText("ShareFixtures.AccountTag", {});
    // The kept form is made from the same password that the mail body gets, so the search below
    // looks for the exact text that could leak.
    const std::string digest = CallText("ShareFixtures.StoredPassword", {ToText("Secret-pass")});
    // The account name goes in with its tag, as it is stored, and the body must show only the
    // "Ann" after it.
    const std::string body = CallText("ShareFixtures.OnlineMailBody", {ToText(tag + "Ann"), ToText("Secret-pass")});
    EXPECT_NE(body.find("my name in Vexil is <b>Ann</b>"), std::string::npos) << body;
    for (const std::string& kept : {tag, std::string("Secret-pass"), digest})
        EXPECT_EQ(body.find(kept), std::string::npos) << kept << " in " << body;
}

TEST_F(ScreenshotShare, WithoutAReadablePictureTheThumbnailIsBlankAt480By960)
{
    EXPECT_EQ("480 x 960, 0.5, state 4", CallText("ShareFixtures.Thumbnail", {})) << "no screenshot file";
    const std::string picture = ShareScreenshotPath();
    std::filesystem::create_directories(std::filesystem::path(picture).parent_path());
    std::ofstream(picture, std::ios::binary) << "not a picture";
    // The capture starts after the first thumbnail, so the single line counted below belongs to
    // the damaged file alone.
    Mirel::LogCapture log;
    EXPECT_EQ("480 x 960, 0.5, state 4", CallText("ShareFixtures.Thumbnail", {})) << "a damaged screenshot file";
    EXPECT_EQ(log.All().size(), 1u) << "one log line";
}

} // namespace
