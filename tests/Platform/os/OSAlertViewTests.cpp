// The alert on screen, kept in the OS platform's state, and that state's
// installation.

#include "Platform/os/OSAlertView.h"
#include "Platform/os/OSHttpTransfer.h"
#include "Platform/os/PlatformOSInstallation.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/LayerWiringTests.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Mirel;

namespace
{

// One alert at a time is on screen: the last shown, until a button is
// pressed or the alert goes; a reset of the platform's state leaves none.
TEST(OSAlertView, TheLastShownIsOnScreenUntilPressedDestroyedOrThePlatformStartsOver)
{
    int pressed = -1;
    auto first = std::make_unique<OSAlertView>("", "first", std::vector<std::string>{"Close"},
                                               [&](OSAlertView&, int button) { pressed = button; });
    OSAlertView second("", "second", {"Close", "Go"}, nullptr);
    first->Show();
    second.Show();
    EXPECT_EQ(OSAlertView::GetVisibleAlert(), &second);
    EXPECT_FALSE(first->IsVisible());
    first->PressButton(0);
    EXPECT_EQ(pressed, -1) << "an alert that is not on screen takes no press";

    first->Show();
    first->PressButton(0);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(OSAlertView::GetVisibleAlert(), nullptr);

    first->Show();
    first.reset();
    EXPECT_EQ(OSAlertView::GetVisibleAlert(), nullptr) << "a destroyed alert is not left on screen";

    second.Show();
    ResetLayerStateForTests("platform OS");
    EXPECT_EQ(OSAlertView::GetVisibleAlert(), nullptr);
    EXPECT_FALSE(second.IsVisible());
}

// The platform's state is made once; a second installation, or a reset or
// a use once it is cleaned up, is a wiring fault.
TEST(PlatformOSState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "platform OS", [] { InstallPlatformOS(); }, [] { CleanupPlatformOS(); },
        {{"SetHttpCertificateAuthorities", [] { SetHttpCertificateAuthorities(""); }}});
}

} // namespace
