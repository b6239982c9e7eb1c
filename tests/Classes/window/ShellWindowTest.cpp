#include "Classes/AppController.h"
#include "Classes/PlatformGLView.h"
#include "Classes/ShellTestSupport.h"
#include "Platform/os/SharedMemoryWindowPresenter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Misc/PlayerGfxDevice.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "support/ConsoleCapture.h"
#include "support/EngineTestReset.h"
#include "support/HeadlessGLTarget.h"

#include <GLES/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// Last: the X headers (SDL's window-manager header includes them) define
// short macros (None, Bool, Status) that other headers use as names.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace Mirel;

namespace
{

struct WindowPixel
{
    int r = -1, g = -1, b = -1;
};

// What the X server shows of an X window on the connection, once every
// request made on it so far is processed.
WindowPixel ReadWindowPixel(Display* display, Window window, int x, int y)
{
    WindowPixel pixel;
    XSync(display, False);
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixel;
    const unsigned long value = XGetPixel(image, 0, 0);
    pixel.r = int((value & image->red_mask) >> 16);
    pixel.g = int((value & image->green_mask) >> 8);
    pixel.b = int(value & image->blue_mask);
    XDestroyImage(image);
    return pixel;
}

// What the X server shows of the window: the composed frame, as a person
// would see it, once the frames presented so far have reached it (the
// shared-memory present shows them on a thread of its own).
WindowPixel ReadWindowPixel(SDL_Window* window, int x, int y)
{
    if (OSGLContext* context = GetShellGLState().context.get())
        context->FinishPresenting();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return WindowPixel();
    return ReadWindowPixel(info.info.x11.display, info.info.x11.window, x, y);
}

// The X server maps and resizes the window some time after it is asked to;
// what is drawn into a window not yet mapped is lost (the virtual display
// keeps no copy of hidden windows).
void WaitForWindow(SDL_Window* window, int width = 0, int height = 0)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    for (int i = 0; i < 300; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) &&
            attributes.map_state == IsViewable && (width == 0 || attributes.width == width) &&
            (height == 0 || attributes.height == height))
            return;
        SDL_PumpEvents();
        SDL_Delay(10);
    }
}

// The frame a test shows: cleared to one colour and presented.
void PresentColour(float r, float g, float b)
{
    GetGfxDevice().Clear(kGfxClearAll, ColorRGBAf(r, g, b, 1.0f), 1.0f, 0);
    GetGfxDevice().PresentFrame();
}

void ResizeWindow(SDL_Window* window, int width, int height)
{
    SDL_SetWindowSize(window, width, height);
    WaitForWindow(window, width, height);
}

class ShellWindowPresent : public ::testing::Test
{
protected:
    // Video stays initialised between the tests: starting it again on the
    // virtual display now and then falls back to SDL's off-screen driver.
    static void SetUpTestSuite()
    {
        if (HasDisplay())
            SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    static void TearDownTestSuite()
    {
        if (HasDisplay())
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void SetUp() override
    {
        if (!HasDisplay())
            GTEST_SKIP() << "no display (run through run-under-xvfb.sh)";
        OSGLContextConfig config;
        config.headless = false;
        config.width = 320;
        config.height = 480;
        RegisterPlatformGLView(config);
        testing::internal::CaptureStderr();
        const int status = PlayerStartupGfxDevice();
        startupErrors = testing::internal::GetCapturedStderr();
        ASSERT_EQ(status, 0) << console.Text() << startupErrors;
        window = SDL_GL_GetCurrentWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
        WaitForWindow(window);
    }
    void TearDown() override
    {
        delete GetGfxDevicePtr();
        SetGfxDevice(nullptr);
        ReleasePlatformGLView();
        SetPlatformGLViewFactory(nullptr);
    }

    static bool CopyingForced()
    {
        const char* overrides = std::getenv("MESA_EXTENSION_OVERRIDE");
        return overrides && std::string(overrides).find("-GL_OES_EGL_image") != std::string::npos;
    }

    ConsoleCapture console;
    std::string startupErrors;
    SDL_Window* window = nullptr;
};

} // namespace

TEST_F(ShellWindowPresent, TheFrameReachesTheWindowAndTheEngineContextKeepsItsState)
{
    if (!CopyingForced())
    {
        EXPECT_EQ(startupErrors, "") << "the frame is shown without copying it";
    }

    PresentColour(1.0f, 0.5f, 0.0f);
    const WindowPixel centre = ReadWindowPixel(window, 160, 240);
    EXPECT_EQ(centre.r, 255);
    EXPECT_NEAR(centre.g, 128, 1);
    EXPECT_EQ(centre.b, 0);

    // The compositor is a context of its own: what the engine's device
    // cached is still what its context has.
    EXPECT_TRUE(GetShellGLState().context->IsCurrent());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 480);

    // A surface made again (the view turned) is shown, not the old one.
    ShellGLState& state = GetShellGLState();
    DestroyGLSurface(state.surface);
    state.view.SetBounds(480.0f, 320.0f);
    ASSERT_TRUE(CreateGLSurface(state.view, state.surface));
    ResizeWindow(window, 480, 320);
    PresentColour(0.0f, 0.0f, 1.0f);
    PresentColour(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(ReadWindowPixel(window, 240, 160).b, 255);
}

// A frame whose rows are not a whole number of 16-byte blocks (321 pixels:
// each row starts 4 bytes further out of step) keeps its colours to both
// edges of every row.
TEST_F(ShellWindowPresent, AFrameOfOddWidthKeepsItsColoursToItsEdges)
{
    ShellGLState& state = GetShellGLState();
    DestroyGLSurface(state.surface);
    state.view.SetBounds(321.0f, 480.0f);
    ASSERT_TRUE(CreateGLSurface(state.view, state.surface));
    ResizeWindow(window, 321, 480);
    PresentColour(1.0f, 0.5f, 0.0f);
    PresentColour(1.0f, 0.5f, 0.0f);
    for (int y : {0, 1, 2, 3, 240, 479})
    {
        for (int x : {0, 1, 2, 3, 160, 317, 318, 319, 320})
        {
            const WindowPixel pixel = ReadWindowPixel(window, x, y);
            EXPECT_EQ(pixel.r, 255) << x << ", " << y;
            EXPECT_NEAR(pixel.g, 128, 1) << x << ", " << y;
            EXPECT_EQ(pixel.b, 0) << x << ", " << y;
        }
    }
}

// The first present names the way frames take to the window, once: a
// software GL's frame goes through X shared memory where the server has it,
// else through the EGL image, else as a copy.
TEST_F(ShellWindowPresent, TheFirstPresentNamesItsPathOnce)
{
    const char* serverOptions = std::getenv("MIREL_XVFB_ARGS");
    const bool sharedMemory = !(serverOptions && std::string(serverOptions).find("MIT-SHM") != std::string::npos);
    const std::string path = sharedMemory      ? "X shared memory"
                             : CopyingForced() ? "a copy through the compositor's context"
                                               : "an EGL image and the compositor's context";
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3; ++frame)
        PresentColour(0.0f, 0.0f, 1.0f);
    ResizeWindow(window, 480, 320);
    PresentColour(0.0f, 0.0f, 1.0f);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output, "Window OpenGL ES: frames are presented through " + path + "\n");
    EXPECT_EQ(ReadWindowPixel(window, 160, 240).b, 255) << "and they are";
}

// Mesa's OpenGL ES 1.1 in a window names no multisample framebuffer
// extension (the window's own default framebuffer may be multisampled, but
// the engine draws into a framebuffer object): the surface asks for 4
// samples and draws with 0, and frames are shown as before.
TEST_F(ShellWindowPresent, SurfaceDrawsMultisampledOnlyWhereTheWindowsGLNamesTheExtension)
{
    ShellGLState& state = GetShellGLState();
    state.wantedSampleCount = WantedSampleCountForPlatform(8);
    ProbeGLESExtensions();
    const bool offered = QueryGLExtension("GL_APPLE_framebuffer_multisample");
    EXPECT_EQ(state.multisampleSupported, offered);
    PresentColour(0.0f, 1.0f, 0.0f);
    PresentColour(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(state.surface.sampleCount, offered ? 4 : 0);
    EXPECT_EQ(state.surface.msaaFramebuffer != 0, offered);
    const WindowPixel centre = ReadWindowPixel(window, 160, 240);
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(centre.g, 255);
    EXPECT_EQ(centre.b, 0);
}

// GL counts rows from the bottom, X from the top: a frame red above and
// blue below is shown so, pixel for pixel and scaled.
TEST_F(ShellWindowPresent, TheFrameIsShownUpright)
{
    for (int scaled = 0; scaled < 2; ++scaled)
    {
        if (scaled)
            ResizeWindow(window, 400, 600); // still wholly on the screen
        for (int frame = 0; frame < 2; ++frame)
        {
            GetGfxDevice().Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
            // The upper half red, behind the device's back; the clear colour
            // is put back to what the device last set.
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 240, 320, 240);
            glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
            GetGfxDevice().PresentFrame();
        }
        const double factor = scaled ? 1.25 : 1.0;
        const WindowPixel top = ReadWindowPixel(window, int(160 * factor), int(20 * factor));
        const WindowPixel bottom = ReadWindowPixel(window, int(160 * factor), int(460 * factor));
        EXPECT_EQ(top.r, 255) << "scaled " << scaled;
        EXPECT_EQ(top.b, 0) << "scaled " << scaled;
        EXPECT_EQ(bottom.r, 0) << "scaled " << scaled;
        EXPECT_EQ(bottom.b, 255) << "scaled " << scaled;
    }
}

// Every row of the frame lands on its own row of the window, turned over,
// also where the frame's height is no multiple of anything round: single
// red rows on blue, at the bottom, the top and rows between, with their
// neighbours still blue.
TEST_F(ShellWindowPresent, EveryRowOfTheFrameLandsOnItsOwnWindowRow)
{
    constexpr int kWidth = 300, kHeight = 470;
    ShellGLState& state = GetShellGLState();
    DestroyGLSurface(state.surface);
    state.view.SetBounds(float(kWidth), float(kHeight));
    ASSERT_TRUE(CreateGLSurface(state.view, state.surface));
    ResizeWindow(window, kWidth, kHeight);
    // GL's rows, counted from the bottom.
    const int redRows[] = {0, 31, 32, 33, 63, 64, 200, 447, 448, 449, kHeight - 1};
    for (int frame = 0; frame < 2; ++frame)
    {
        GetGfxDevice().Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        for (int row : redRows)
        {
            glScissor(0, row, kWidth, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        GetGfxDevice().PresentFrame();
    }
    for (int row : redRows)
    {
        const WindowPixel red = ReadWindowPixel(window, kWidth / 2, kHeight - 1 - row);
        EXPECT_EQ(red.r, 255) << "GL row " << row;
        EXPECT_EQ(red.b, 0) << "GL row " << row;
    }
    for (int row : {1, 30, 34, 62, 65, 199, 201, 446, 450, kHeight - 2})
    {
        const WindowPixel blue = ReadWindowPixel(window, kWidth / 2, kHeight - 1 - row);
        EXPECT_EQ(blue.r, 0) << "GL row " << row;
        EXPECT_EQ(blue.b, 255) << "GL row " << row;
    }
}

TEST_F(ShellWindowPresent, AWindowOfAnotherShapeLetterboxesTheFrameAndTinyOrHugeWindowsDoNotFail)
{
    // The window's buffers take a new size at the swap after the resize:
    // the second frame shows it.
    ResizeWindow(window, 640, 480);
    PresentColour(0.0f, 0.0f, 1.0f);
    PresentColour(0.0f, 0.0f, 1.0f);
    const WindowPixel centre = ReadWindowPixel(window, 320, 240);
    const WindowPixel bar = ReadWindowPixel(window, 10, 240);
    EXPECT_EQ(centre.b, 255) << "the frame fills the middle";
    EXPECT_EQ(bar.r + bar.g + bar.b, 0) << "black bars left and right";

    GLint maxViewport[2] = {};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    ASSERT_GT(maxViewport[0], 0);
    const int sizes[][2] = {{1, 1}, {maxViewport[0], 4}, {4, maxViewport[1]}, {320, 480}};
    for (const auto& size : sizes)
    {
        ResizeWindow(window, size[0], size[1]);
        PresentColour(0.0f, 1.0f, 0.0f);
        PresentColour(0.0f, 1.0f, 0.0f);
    }
    EXPECT_EQ(ReadWindowPixel(window, 160, 240).g, 255);
    EXPECT_EQ(console.Text().find("failed to present renderbuffer"), std::string::npos) << console.Text();
}

// Run a second time with the GL's EGL-image extension taken away
// (MESA_EXTENSION_OVERRIDE=-GL_OES_EGL_image): the window copies its frames.
TEST_F(ShellWindowPresent, WithoutEGLImagesFramesAreCopiedAfterOneWarning)
{
    if (!CopyingForced())
        GTEST_SKIP() << "run with MESA_EXTENSION_OVERRIDE=-GL_OES_EGL_image";
    // One line, naming what is missing.
    const std::string line = "Window OpenGL ES: the GL cannot make a texture of an EGL image; frames are copied to "
                             "the window, which is slow\n";
    EXPECT_NE(startupErrors.find(line), std::string::npos) << startupErrors;
    EXPECT_EQ(startupErrors.find("copied"), startupErrors.rfind("copied")) << startupErrors;
    for (int frame = 0; frame < 2; ++frame)
        PresentColour(0.0f, 1.0f, 1.0f);
    const WindowPixel centre = ReadWindowPixel(window, 160, 240);
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(centre.g, 255);
    EXPECT_EQ(centre.b, 255);
}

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

// A mapped X window of the test's own, on a connection of the test's own,
// and a shared-memory presenter for it.
class SharedMemoryPresent : public testing::Test
{
protected:
    void OpenWindow(int width, int height)
    {
        if (!HasDisplay())
            GTEST_SKIP() << "no display (run through run-under-xvfb.sh)";
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(width), unsigned(height), 0, 0, 0);
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, window);
        XEvent event;
        do
            XWindowEvent(display, window, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        std::string reason;
        presenter = SharedMemoryWindowPresenter::Create(display, window, reason);
        if (presenter == nullptr)
            GTEST_SKIP() << "no shared-memory present here: " << reason;
    }

    void TearDown() override
    {
        presenter.reset();
        if (window != 0)
            XDestroyWindow(display, window);
        if (display != nullptr)
            XCloseDisplay(display);
    }

    WindowPixel WindowPixelAt(int x, int y) const { return ReadWindowPixel(display, window, x, y); }

    Display* display = nullptr;
    Window window = 0;
    std::unique_ptr<SharedMemoryWindowPresenter> presenter;
};

// The shared-memory present turns the frame over where it was read: with an
// odd number of rows the middle one stays in place, and an odd width leaves
// pixels past the last group of four; every row keeps its colours, red and
// blue not mixed up, and lands on its own window row.
TEST_F(SharedMemoryPresent, AFrameOfOddSizeLandsRowForRowWithItsColours)
{
    const int kWidth = 67, kHeight = 49;
    OpenWindow(kWidth, kHeight);
    if (IsSkipped() || HasFatalFailure())
        return;

    HeadlessGLTarget target;
    ASSERT_TRUE(target.Create(kWidth, kHeight));
    // GL's rows from the bottom, each its own colour, over blue.
    struct Row
    {
        int row;
        unsigned char r, g, b;
    };
    const Row rows[] = {{0, 255, 0, 0},
                        {1, 255, 255, 0},
                        {kHeight / 2, 255, 128, 0},
                        {kHeight - 2, 255, 0, 255},
                        {kHeight - 1, 255, 255, 255}};
    const LetterboxRect all{0, 0, kWidth, kHeight};
    // More frames than the presenter has buffers: each buffer is turned
    // over once and then read into afresh.
    for (int frame = 0; frame < 4; ++frame)
    {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        for (const Row& row : rows)
        {
            glScissor(0, row.row, kWidth, 1);
            glClearColor(row.r / 255.0f, row.g / 255.0f, row.b / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        ASSERT_TRUE(presenter->Present(kWidth, kHeight, all, kWidth, kHeight));
    }
    presenter->Finish();
    for (const Row& row : rows)
        for (int x : {0, 3, 4, kWidth / 2, kWidth - 4, kWidth - 1})
        {
            const WindowPixel pixel = WindowPixelAt(x, kHeight - 1 - row.row);
            EXPECT_EQ(pixel.r, row.r) << "GL row " << row.row << ", x " << x;
            EXPECT_EQ(pixel.g, row.g) << "GL row " << row.row << ", x " << x;
            EXPECT_EQ(pixel.b, row.b) << "GL row " << row.row << ", x " << x;
        }
    for (int row : {2, kHeight / 2 - 1, kHeight / 2 + 1, kHeight - 3})
    {
        const WindowPixel pixel = WindowPixelAt(kWidth / 2, kHeight - 1 - row);
        EXPECT_EQ(pixel.r + pixel.g, 0) << "GL row " << row;
        EXPECT_EQ(pixel.b, 255) << "GL row " << row;
    }
}

// The shared-memory present on a window of the test's own: frames are shown
// on the presenter's thread, a frame of another size goes into images made
// anew with black around it, and the frame handed over last is in the
// window once the presenter ends, without a wait for it.
TEST_F(SharedMemoryPresent, AFrameOfANewSizeIsLetterboxedAndTheLastFrameIsShownWhenThePresenterEnds)
{
    const int kWidth = 64, kHeight = 48;
    OpenWindow(kWidth, kHeight);
    if (IsSkipped() || HasFatalFailure())
        return;
    auto clear = [](float r, float g, float b)
    {
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    {
        HeadlessGLTarget small;
        ASSERT_TRUE(small.Create(kWidth / 2, kHeight / 2));
        clear(0.0f, 0.0f, 1.0f);
        // Placed in the middle of the window (rows from the bottom).
        const LetterboxRect middle{kWidth / 4, kHeight / 4, kWidth / 2, kHeight / 2};
        ASSERT_TRUE(presenter->Present(kWidth / 2, kHeight / 2, middle, kWidth, kHeight));
        presenter->Finish();
        EXPECT_EQ(WindowPixelAt(kWidth / 2, kHeight / 2).b, 255) << "the frame in the middle";
        const WindowPixel corner = WindowPixelAt(1, 1);
        EXPECT_EQ(corner.r + corner.g + corner.b, 0) << "black around it";
    }
    HeadlessGLTarget whole;
    ASSERT_TRUE(whole.Create(kWidth, kHeight));
    const LetterboxRect all{0, 0, kWidth, kHeight};
    clear(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(presenter->Present(kWidth, kHeight, all, kWidth, kHeight));
    clear(0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(presenter->Present(kWidth, kHeight, all, kWidth, kHeight));
    // A scaled frame is refused once the frames before it are in the
    // window: whoever draws it next, on another connection, draws over them.
    EXPECT_FALSE(presenter->Present(kWidth, kHeight, LetterboxRect{0, 0, kWidth / 2, kHeight / 2}, kWidth, kHeight));
    EXPECT_EQ(WindowPixelAt(1, 1).g, 255) << "the frames before the refused one, in order";
    clear(1.0f, 1.0f, 0.0f);
    ASSERT_TRUE(presenter->Present(kWidth, kHeight, all, kWidth, kHeight));
    presenter.reset();
    const WindowPixel last = WindowPixelAt(kWidth / 2, 1);
    EXPECT_EQ(last.r, 255);
    EXPECT_EQ(last.g, 255);
    EXPECT_EQ(last.b, 0) << "the last frame, shown as the presenter ended";
}
