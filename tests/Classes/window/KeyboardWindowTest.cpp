// Keys and text from the window system, under a virtual X display: events in
// SDL's queue reach the player's key bits and the on-screen keyboard a script
// opened, through the application's event pump and main loop, and the
// window's text input runs only while a keyboard is open.

#include "Classes/AppController.h"
#include "Classes/PlatformGLView.h"
#include "Classes/ShellTestSupport.h"
#include "Platform/os/OSEventPump.h"
#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerGfxDevice.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "support/ClassRegistration.h"
#include "support/ConsoleCapture.h"
#include "support/EngineTestReset.h"
#include "support/ManagerFixture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// The event carries only a key symbol, modifiers and a state; the scancode and window id stay zero
// from the initialiser. Any type other than SDL_KEYDOWN is marked released. SDL copies the event
// into its queue, so the local may go out of scope.
void PushKey(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

// Queues text directly, so it arrives even while SDL's text input is off. The event's buffer is a
// small fixed array and longer text is cut by bytes, so keep each piece short.
void PushText(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof(event.text.text), "%s", text);
    SDL_PushEvent(&event);
}

bool KeyDown(const char* name)
{
    return GetInputManager().GetKeyDown(InputManager::GetKeyCodeByName(name));
}

// The loop callback acts as a script keyed on the step number: each step records what the previous
// step's events did, then queues events for the next one. The readings are compared as one list
// after the loop ends.
TEST(KeyboardWindow, KeysAndTextFromTheWindowReachTheKeyBitsAndTheOpenKeyboard)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display (run through run-under-xvfb.sh)";

    RegisterClassesForTest<InputManager>();
    InputManager* input = CreateManagerInSlot<InputManager>(kInputManagerSlot);
    ConsoleCapture console;
    FakePlayer player;
    SetPlayerEntryPoints(&player);
    OSGLContextConfig config;
    config.headless = false;
    config.width = 320;
    config.height = 480;
    RegisterPlatformGLView(config);

    KeyboardRecord record;
    std::vector<std::string> seen;
    player.onStartup = [&] { PlayerStartupGfxDevice(); };
    player.onLoopStep = [&]
    {
        const int frame = player.loopSteps;
        // Each frame's events arrive before it; a frame's key presses are
        // cleared at its end.
        if (frame == 3)
        {
            seen.push_back(std::string("text input before ") + (SDL_IsTextInputActive() ? "on" : "off"));
            PushKey(SDL_KEYDOWN, SDLK_a);
            // Step 4 must still read an empty text, since no keyboard is open when this is
            // delivered.
            PushText("lost");
        }
        else if (frame == 4)
        {
            seen.push_back(std::string("a down ") + (KeyDown("a") ? "yes" : "no"));
            seen.push_back("text '" + GetKeyboardText(record) + "'");
            PushKey(SDL_KEYUP, SDLK_a);
            OpenKeyboard(record, "", 0, false, false, false, false, "");
            seen.push_back(std::string("text input open ") + (SDL_IsTextInputActive() ? "on" : "off"));
            PushText("Vex");
            // One character in two UTF-8 bytes. The backspace queued next must remove both: "Vex"
            // plus this character, minus it, plus the last piece gives the text expected in step
            // 5. Removing a single byte would leave a stray \xC3.
            PushText("\xC3\xA9");
            PushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
            PushText("\xC3\xAFl");
        }
        else if (frame == 5)
        {
            seen.push_back(std::string("a down ") + (KeyDown("a") ? "yes" : "no") + ", up " +
                           (input->GetKeyUp(97) ? "yes" : "no"));
            seen.push_back("text '" + GetKeyboardText(record) + "' " + (IsKeyboardDone() ? "done" : "open"));
            PushKey(SDL_KEYDOWN, SDLK_RETURN);
        }
        else if (frame == 6)
        {
            seen.push_back("text '" + GetKeyboardText(record) + "' " + (IsKeyboardDone() ? "done" : "open"));
            seen.push_back(std::string("return down ") + (KeyDown("return") ? "yes" : "no"));
            seen.push_back(std::string("text input closed ") + (SDL_IsTextInputActive() ? "on" : "off"));
            // The quit event ends the main loop, which is expected to return 0.
            SDL_Event close{};
            close.type = SDL_QUIT;
            SDL_PushEvent(&close);
        }
        // Runs after the step's readings, because it clears the key presses they look for; the
        // press of "a" seen in step 4 is therefore gone in step 5.
        input->EndFrame();
    };

    AppControllerSettings settings;
    // This scope destroys the pump and the application before the graphics device and input
    // manager below are torn down.
    settings.bundlePath = ".";
    {
        AppController app(player, settings, GetMonotonicClock());
        app.SetPutLine([](const char*) {});
        app.DidFinishLaunching();
        ASSERT_NE(nullptr, SDL_GL_GetCurrentWindow()) << "a real window: " << console.Text();
        OSEventPump pump(320, 480);
        EXPECT_EQ(app.RunMainLoop(&pump), 0);
    }
    const std::vector<std::string> expected = {
        "text input before off",
        "a down yes",
        "text ''", // typing with no keyboard open goes nowhere
        "text input open on",
        "a down no, up yes",
        "text 'Vex\xC3\xAFl' open",
        "text 'Vex\xC3\xAFl' done",
        "return down yes",
        "text input closed off",
    };
    EXPECT_EQ(expected, seen);
    delete GetGfxDevicePtr();
    SetGfxDevice(nullptr);
    SetPlayerEntryPoints(nullptr);
    // The slot is emptied before the manager is destroyed, so the context never holds a dangling
    // pointer.
    SetManagerPtrInContext(kInputManagerSlot, nullptr);
    DestroySingleObject(input);
}

} // namespace
