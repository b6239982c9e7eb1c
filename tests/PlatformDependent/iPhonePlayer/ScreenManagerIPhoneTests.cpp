/*
 * Sets a screen size, asks the iPhone screen manager for an orientation or a resolution, and
 * checks that the reported size, the window rectangle and the stored preferences agree. The
 * fixture sends the preferences to a scratch folder and collects the window rectangles through a
 * callback, and does both before InitScreenManager. The manager is one shared object, so a test
 * that needs a fresh one calls CleanupScreenManager and InitScreenManager again.
 */
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/UserDefaults.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Mirel;

namespace
{

// Filled by the callback from SetUp. It outlives a single test, so it is cleared before rectangles
// are counted.
std::vector<Rectf> gWindowRects;

class ScreenManagerIPhoneTest : public ::testing::Test
{
protected:
    ScopedLayerState m_PhonePlatform{"phone platform"};
    void SetUp() override
    {
        ASSERT_FALSE(m_Scratch.Path().empty());
        m_Folder = m_Scratch.Path();
        SetUserDefaultsFolder(m_Folder);
        gWindowRects.clear();
        SetScreenWindowRectFunction([](const Rectf& rect) { gWindowRects.push_back(rect); });
        InitScreenManager();
    }
    void TearDown() override
    {
        // The manager goes first, while the callback and the preferences folder it was set up with
        // are still in place.
        CleanupScreenManager();
        SetScreenWindowRectFunction(nullptr);
        SetIdleTimerDisabled(false);
        SetUserDefaultsFolder("");
    }
    // The three stored values, -1 where none is stored.
    static std::vector<int> StoredPreferences()
    {
        // A default of -1 tells a missing entry from a stored 0, which is what the fullscreen
        // entry holds in these tests.
        return {PlayerPrefsGetInt("Screenmanager Resolution Width", -1),
                PlayerPrefsGetInt("Screenmanager Resolution Height", -1),
                PlayerPrefsGetInt("Screenmanager Is Fullscreen mode", -1)};
    }

    ScratchFolder m_Scratch;
    std::string m_Folder;
};

TEST_F(ScreenManagerIPhoneTest, RequestsAreOrderedForTheOrientationAndStored)
{
    struct Case
    {
        int orientation;
        int requestWidth, requestHeight;
        int width, height;
    };
    // The sides of a request are swapped where they do not suit the orientation: 480 by 320 in
    // portrait becomes 320 by 480, and the same request in landscape would stay. Under automatic
    // rotation the requested 640 by 960 is not taken, and the size stays at 100 by 200.
    const Case cases[] = {
        {kPortrait, 480, 320, 320, 480},      {kPortraitUpsideDown, 480, 320, 320, 480},
        {kLandscapeLeft, 320, 480, 480, 320}, {kLandscapeRight, 320, 480, 480, 320},
        {kPortrait, 320, 480, 320, 480},      {kAutoRotation, 640, 960, 100, 200},
    };
    for (const Case& c : cases)
    {
        CleanupScreenManager();
        InitScreenManager();
        ScreenManager& screen = GetScreenManager();
        // This size differs from each request in the table, so a request that was not taken is
        // easy to tell from one that was.
        SetScreenSize(100, 200);
        screen.SetOrientation(c.orientation);
        // Changing the orientation can set the window rectangle by itself, and that one must not
        // be counted below.
        gWindowRects.clear();
        screen.RequestResolution(c.requestWidth, c.requestHeight, false, 60);
        screen.ApplyPendingRequests();
        EXPECT_EQ(c.width, screen.GetWidth()) << "orientation " << c.orientation;
        EXPECT_EQ(c.height, screen.GetHeight()) << "orientation " << c.orientation;
        // The rectangle is set exactly once in each row, even under automatic rotation, where the
        // size does not change.
        ASSERT_EQ(1u, gWindowRects.size()) << "orientation " << c.orientation;
        EXPECT_EQ(Rectf(0, 0, float(c.width), float(c.height)), gWindowRects[0]);
        EXPECT_EQ((std::vector<int>{c.width, c.height, 0}), StoredPreferences()) << "orientation " << c.orientation;
    }
}

TEST_F(ScreenManagerIPhoneTest, RotationSwapsTheSizeAndRefreshesTheWindowAndPreferences)
{
    ScreenManager& screen = GetScreenManager();
    SetScreenSize(320, 480);
    screen.SetOrientation(kLandscapeLeft);
    EXPECT_EQ(480, screen.GetWidth());
    EXPECT_EQ(320, screen.GetHeight());
    EXPECT_EQ((std::vector<int>{480, 320, 0}), StoredPreferences());

    // With the entry removed, only a new write can bring the 480 back, so the check below cannot
    // pass on the old value.
    GetStandardUserDefaults().Remove("Screenmanager Resolution Width");
    gWindowRects.clear();
    screen.SetOrientation(kLandscapeRight);
    EXPECT_EQ(480, screen.GetWidth()) << "the same parity keeps the size";
    EXPECT_EQ(1u, gWindowRects.size()) << "but the window rectangle is set again";
    EXPECT_EQ((std::vector<int>{480, 320, 0}), StoredPreferences()) << "and the preferences written again";

    gWindowRects.clear();
    screen.SetOrientation(kLandscapeRight);
    screen.SetOrientation(6);
    EXPECT_TRUE(gWindowRects.empty()) << "the same orientation and values above 5 are ignored";
    EXPECT_EQ(kLandscapeRight, screen.GetOrientation());

    screen.SetOrientation(kAutoRotation);
    EXPECT_EQ(kAutoRotation, screen.GetOrientation());
    EXPECT_EQ(480, screen.GetWidth()) << "automatic rotation leaves the size";
    EXPECT_EQ(320, screen.GetHeight());
}

TEST_F(ScreenManagerIPhoneTest, RefreshRateAndSleepTimeout)
{
    ScreenManager& screen = GetScreenManager();
    SetScreenSize(320, 480);
    Resolution expected;
    expected.width = 320;
    expected.height = 480;
    expected.refreshRate = 60;
    EXPECT_EQ(expected, screen.GetCurrentResolution());
    EXPECT_FALSE(screen.IsFullScreen());

    EXPECT_EQ(15.0f, screen.GetSleepTimeout()) << "the system idle timer runs";
    // The getter reports the state of the idle timer and not the number that was set: after -1 the
    // timer is off and it gives 0, and after 0 the timer runs and it gives 15.
    screen.SetSleepTimeout(-1.0f);
    EXPECT_TRUE(IsIdleTimerDisabled());
    EXPECT_EQ(0.0f, screen.GetSleepTimeout());
    screen.SetSleepTimeout(0.0f);
    EXPECT_FALSE(IsIdleTimerDisabled());
    EXPECT_EQ(15.0f, screen.GetSleepTimeout());
}

} // namespace
