#include "Classes/AppController.h"
#include "Classes/PlatformGLView.h"
#include "Classes/ShellTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Misc/PlayerGfxDevice.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "support/ConsoleCapture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace Mirel;

TEST(ShellWindow, OpensAWindowPresentsFramesAndQuitsWhenTheWindowCloses)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display (run through run-under-xvfb.sh)";

    ConsoleCapture console;
    FakePlayer player;
    SetPlayerEntryPoints(&player);
    OSGLContextConfig config;
    config.headless = false;
    config.width = 320;
    config.height = 480;
    RegisterPlatformGLView(config);

    int startupStatus = -1;
    SDL_Window* window = nullptr;
    player.onStartup = [&]
    {
        startupStatus = PlayerStartupGfxDevice();
        window = SDL_GL_GetCurrentWindow();
    };
    player.onLoopStep = [&]
    {
        GetGfxDevice().Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
        GetGfxDevice().PresentFrame();
        if (player.loopSteps == 6 && window)
        {
            // What the window manager sends when the user closes the window.
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            close.window.windowID = SDL_GetWindowID(window);
            SDL_PushEvent(&close);
        }
    };

    AppControllerSettings settings;
    settings.bundlePath = ".";
    {
        AppController app(player, settings, GetMonotonicClock());
        app.SetPutLine([](const char*) {});
        app.DidFinishLaunching();
        ASSERT_EQ(startupStatus, 0) << console.Text();
        ASSERT_NE(window, nullptr) << "a real window, not the off-screen fallback";
        EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) << "the window is shown";
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 480);

        OSEventPump pump(320, 480);
        EXPECT_EQ(app.RunMainLoop(&pump), 0) << "the main loop ends cleanly";
        EXPECT_TRUE(app.IsTerminated());
    }
    EXPECT_EQ(player.quits, 1) << "closing the window quits the player once";
    EXPECT_GE(player.loopSteps, 6) << "frames ran until the close";
    EXPECT_EQ(console.Text().find("failed to present renderbuffer"), std::string::npos) << "every present succeeded";
    delete GetGfxDevicePtr();
    SetGfxDevice(nullptr);
    SetPlayerEntryPoints(nullptr);
}
