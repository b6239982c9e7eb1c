/*
 * Checks how the shell turns a platform orientation into a code and a mask bit, which rotations it
 * accepts, and how it applies a requested one to the view and the drawing surface. The shell asks
 * its questions through a table of callbacks that read the variables below, so a test steers it by
 * assigning to them and finds what was applied in gApplied. The fixture resets the variables and
 * installs the table before each test, and takes down the device, view and callbacks afterwards,
 * since they are shared by the whole process.
 */
#include "Classes/MirelViewController.h"
#include "Classes/PlatformGLView.h"
#include "Classes/ShellTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerGfxDevice.h"

#include <gtest/gtest.h>

using namespace Mirel;

namespace
{

int gRequested = kPortrait;
int gAllowedMask = 15;
bool gOSAutorotation = false;
std::vector<int> gApplied;

ShellOrientationQueries TestQueries()
{
    // The lambdas read the variables when called, so a value changed in mid-test counts without
    // installing the table again.
    ShellOrientationQueries queries;
    queries.getRequestedOrientation = [] { return gRequested; };
    queries.isOrientationAllowed = [](int bit) { return (gAllowedMask & bit) != 0; };
    queries.applyOrientationToScreenManager = [](int orientation) { gApplied.push_back(orientation); };
    queries.useOSAutorotation = [] { return gOSAutorotation; };
    return queries;
}

class OrientationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gRequested = kPortrait;
        gAllowedMask = 15;
        gOSAutorotation = false;
        gApplied.clear();
        SetShellOrientationQueries(TestQueries());
        SetPlayerEntryPoints(&m_Player);
    }
    void TearDown() override
    {
        // The device is deleted and its global pointer cleared before the view is released;
        // deleting a null pointer does nothing.
        delete GetGfxDevicePtr();
        SetGfxDevice(nullptr);
        ReleasePlatformGLView();
        SetPlatformGLViewFactory(nullptr);
        SetShellOrientationQueries(ShellOrientationQueries());
        SetPlayerEntryPoints(nullptr);
    }

    void StartHeadless()
    {
        OSGLContextConfig config;
        config.width = 320;
        config.height = 480;
        RegisterPlatformGLView(config);
        ASSERT_EQ(PlayerStartupGfxDevice(), 0);
    }

    FakePlayer m_Player;
};

} // namespace

TEST_F(OrientationTest, InterfaceOrientationsMapToCodesAndMaskBits)
{
    // Platform value, expected code, expected bit. The bit is 1 shifted left by code - 1, so code
    // 4 gives 8; values outside 1 to 4 fall back to code 1 and bit 1.
    const int cases[][3] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 4}, {4, 4, 8}, {0, 1, 1}, {5, 1, 1}, {-2, 1, 1}};
    for (const auto& c : cases)
    {
        int orientation = 0, bit = 0;
        ConvertInterfaceOrientation(c[0], orientation, bit);
        EXPECT_EQ(orientation, c[1]) << "platform value " << c[0];
        EXPECT_EQ(bit, c[2]) << "platform value " << c[0];
    }
}

TEST_F(OrientationTest, RotationOffersFollowTheRequestAndTheAllowedMask)
{
    gRequested = kPortrait;
    EXPECT_FALSE(MirelViewController::ShouldAutorotateToInterfaceOrientation(kLandscapeLeft))
        << "portrait requested: landscape refused";
    EXPECT_TRUE(MirelViewController::ShouldAutorotateToInterfaceOrientation(kPortrait));

    gRequested = kAutoRotation;
    gAllowedMask = 1 | 4;
    EXPECT_FALSE(MirelViewController::ShouldAutorotateToInterfaceOrientation(kLandscapeRight)) << "not allowed";
    EXPECT_FALSE(MirelViewController::ShouldAutorotateToInterfaceOrientation(kLandscapeLeft))
        << "allowed, but the engine rotates by itself";
    EXPECT_EQ(GetShellGLState().lastOfferedOrientation, kLandscapeLeft) << "the offer is remembered";
    // Only this flag differs from the refused offer above, which shows that the mask had already
    // let kLandscapeLeft through.
    gOSAutorotation = true;
    EXPECT_TRUE(MirelViewController::ShouldAutorotateToInterfaceOrientation(kLandscapeLeft));
}

TEST_F(OrientationTest, UpsideDownTurnsTheViewOnlyLandscapeRebuildsTheSurfaceWithTwoHiddenFrames)
{
    StartHeadless();
    const uint32_t portraitFramebuffer = GetShellGLState().surface.framebuffer;

    gRequested = kPortraitUpsideDown;
    UpdateOrientation();
    EXPECT_EQ(GetShellGLState().appliedOrientation, kPortraitUpsideDown);
    EXPECT_FLOAT_EQ(GetShellGLState().viewTransform, 3.14159265f);
    EXPECT_EQ(GetShellGLState().surface.framebuffer, portraitFramebuffer) << "same surface";
    EXPECT_EQ(m_Player.loopSteps, 0) << "no extra frames";
    EXPECT_EQ(gApplied, std::vector<int>{kPortraitUpsideDown});

    std::vector<bool> suppressedDuringFrames;
    // Sampled inside each loop step, because the flag is false again by the time UpdateOrientation
    // returns.
    m_Player.onLoopStep = [&] { suppressedDuringFrames.push_back(GetShellGLState().presentSuppressed); };
    gRequested = kLandscapeRight;
    UpdateOrientation();
    EXPECT_EQ(GetShellGLState().appliedOrientation, kLandscapeRight);
    EXPECT_EQ(GetSurfaceWidth(), 480) << "width and height swap";
    EXPECT_EQ(GetSurfaceHeight(), 320);
    EXPECT_EQ(suppressedDuringFrames, (std::vector<bool>{true, true})) << "two frames rendered, not presented";
    EXPECT_FALSE(GetShellGLState().presentSuppressed);

    // The count runs from the start of the test, so 2 means that this call added no frame to the
    // landscape turn's own two.
    UpdateOrientation();
    EXPECT_EQ(m_Player.loopSteps, 2) << "nothing to do once applied";
}
