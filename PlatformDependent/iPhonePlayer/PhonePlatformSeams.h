#pragma once

// What the shell installs into the phone platform, in one record. Wiring
// rather than run state: installed once at start-up and noted in the seam
// registry, so a test's reset of the platform's state leaves it alone.

#include "PlatformDependent/iPhonePlayer/FullScreenMovie.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/URLOpener.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

namespace Mirel
{

struct PhonePlatformSeams
{
    // Application.OpenURL's opener on a desktop, and the page view in the
    // player's window without one; null for the platform's own.
    URLOpenerFunction urlOpener = nullptr;
    URLOpenerFunction webPageView = nullptr;
    // Where the screen's new size goes.
    SetWindowRectFunction* setWindowRect = nullptr;
    // The view's content scale and height for touch positions; null for a
    // scale of one and a height of zero.
    TouchContentScaleQuery contentScale = nullptr;
    TouchScreenHeightQuery screenHeight = nullptr;
    // Scripts' full-screen movies.
    FullScreenMoviePlayer moviePlayer;
};

extern PhonePlatformSeams gPhonePlatformSeams;

} // namespace Mirel
