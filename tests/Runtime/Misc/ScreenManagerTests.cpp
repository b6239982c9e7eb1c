/*
 * Drives the screen manager's shared logic through a subclass that logs each platform call as text
 * instead of carrying it out. The tests make requests, end a frame with ApplyPendingRequests and
 * compare the log, in which both the text and the order count. All but the last test use a local
 * object; the last one works on the global instance and leaves it null, as it found it.
 */
#include "Runtime/Misc/ScreenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// Records what the base class asks of the platform.
class RecordingScreenManager : public ScreenManager
{
public:
    // Reports success but leaves fullScreen as it was, so IsFullScreen still answers false after a
    // switch to full screen has been logged.
    bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override
    {
        calls.push_back("SetResolutionImmediate(" + std::to_string(width) + "," + std::to_string(height) + "," +
                        (fullScreen ? "true" : "false") + "," + std::to_string(refreshRate) + ")");
        return true;
    }
    bool IsFullScreen() const override { return fullScreen; }
    void SetShowCursor(bool show) override { calls.push_back(show ? "SetShowCursor(true)" : "SetShowCursor(false)"); }
    void SetLockCursor(bool lock) override { calls.push_back(lock ? "SetLockCursor(true)" : "SetLockCursor(false)"); }

    bool fullScreen = false;
    std::vector<std::string> calls;
};

// The extra parentheses around Calls{...} in the checks keep the commas between its elements from
// splitting the macro's arguments.
typedef std::vector<std::string> Calls;

TEST(ScreenManagerTest, RequestsWaitForTheEndOfTheFrameAndTheLastOneWins)
{
    RecordingScreenManager screen;
    screen.SetSize(320, 480);
    screen.RequestResolution(100, 200, false, 30);
    screen.RequestResolution(640, 960, true, 60);
    EXPECT_TRUE(screen.calls.empty()) << "nothing is applied before the end of the frame";
    screen.ApplyPendingRequests();
    EXPECT_EQ((Calls{"SetResolutionImmediate(640,960,true,60)"}), screen.calls);
    screen.ApplyPendingRequests();
    EXPECT_EQ(1u, screen.calls.size()) << "an applied request is not applied again";

    screen.calls.clear();
    // Each half request gets its own frame end. If the dropped halves were remembered, height 200
    // from the first and width 100 from the second could join into a full 100 by 200 request.
    screen.RequestResolution(-1, 200, false, 0);
    screen.ApplyPendingRequests();
    screen.RequestResolution(100, -1, false, 0);
    screen.ApplyPendingRequests();
    EXPECT_TRUE(screen.calls.empty()) << "a request with one dimension missing is dropped";
    screen.ApplyPendingRequests();
    EXPECT_TRUE(screen.calls.empty()) << "and not kept for a later frame";
}

TEST(ScreenManagerTest, AFullScreenRequestAppliesOnlyAChange)
{
    RecordingScreenManager screen;
    screen.SetSize(320, 480);
    screen.RequestSetFullscreen(false);
    screen.ApplyPendingRequests();
    EXPECT_TRUE(screen.calls.empty()) << "already not full screen";
    screen.RequestSetFullscreen(true);
    screen.ApplyPendingRequests();
    // The recorder still says it is not full screen, so a request left pending would be logged a
    // second time here. The single entry proves it was consumed; its 320 by 480 comes from
    // SetSize, since the request names no size.
    screen.ApplyPendingRequests();
    EXPECT_EQ((Calls{"SetResolutionImmediate(320,480,true,0)"}), screen.calls);
}

TEST(ScreenManagerTest, InitialStateCursorsAndAllowedOrientations)
{
    RecordingScreenManager screen;
    EXPECT_EQ(0, screen.GetWidth());
    EXPECT_EQ(0, screen.GetHeight());
    EXPECT_EQ(kPortrait, screen.GetOrientation());
    EXPECT_EQ(0, screen.GetRequestedOrientation());
    EXPECT_TRUE(screen.GetCursorLockAllowed());
    EXPECT_TRUE(screen.GetResolutions().empty());
    EXPECT_EQ(0.0f, screen.GetSleepTimeout());

    screen.SetMouseInsideScreen(true);
    // Allowing the lock when it is already allowed logs nothing, which is why three calls leave
    // two entries.
    screen.SetCursorLockAllowed(true);
    screen.SetCursorLockAllowed(false);
    EXPECT_EQ((Calls{"SetShowCursor(true)", "SetLockCursor(false)"}), screen.calls)
        << "entering the screen re-applies the cursor; forbidding the lock releases it";

    // The mask keeps orientation n at bit n - 1. Left and right go in, left comes out, and the
    // remaining 8 is 1 << 3, the bit of orientation 4.
    screen.SetOrientationAllowed(1 << (kLandscapeLeft - 1), true);
    screen.SetOrientationAllowed(1 << (kLandscapeRight - 1), true);
    screen.SetOrientationAllowed(1 << (kLandscapeLeft - 1), false);
    EXPECT_EQ(8, screen.GetAllowedOrientations());
    EXPECT_TRUE(screen.IsOrientationAllowed(kLandscapeRight));
    EXPECT_FALSE(screen.IsOrientationAllowed(kLandscapeLeft));
    // This query takes the orientation itself, not a mask. Orientation 0 would mean a shift by -1,
    // which C++ leaves undefined, so it has to be answered without shifting.
    EXPECT_FALSE(screen.IsOrientationAllowed(0));
    EXPECT_FALSE(screen.IsOrientationAllowed(-3)) << "no shift by a negative count";

    Resolution expected;
    expected.width = 0;
    expected.height = 0;
    expected.refreshRate = 0;
    EXPECT_EQ(expected, screen.GetCurrentResolution());
}

TEST(ScreenManagerTest, TheOneInstanceIsInstalledAndDeleted)
{
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
    // The test hands this object over and does not delete it; CleanupScreenManager ends its life
    // and empties the global pointer.
    SetScreenManager(new RecordingScreenManager());
    SetScreenSize(10, 20);
    EXPECT_EQ(10, GetScreenManager().GetWidth());
    EXPECT_EQ(20, GetScreenManager().GetHeight());
    CleanupScreenManager();
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
    SetScreenSize(1, 1); // nothing to set: no crash
}

} // namespace
