#pragma once

// Turns the window system's events into the application's: life-cycle events,
// touches, keys and text. The mouse is one finger; touch-screen fingers are
// real touches. Keys reach the player by the engine's key codes; text and the
// keys that work an on-screen keyboard (Return, the Done key Ctrl+Return,
// Backspace) reach the keyboard too.

#include "Platform/os/OSTouchTracker.h"

#include <cstdint>
#include <string>

union SDL_Event;

namespace Mirel
{

// What the user does to an open on-screen keyboard besides typing.
enum OSKeyboardAction
{
    kOSKeyboardReturn,    // the return key
    kOSKeyboardDone,      // the keyboard's Done button
    kOSKeyboardBackspace, // deletes the character before the cursor
    kOSKeyboardHide,      // the system took the keyboard away (focus lost)
};

class OSApplicationEvents
{
public:
    virtual ~OSApplicationEvents() {}
    virtual void TouchesBegan(const OSTouchEvent& event) = 0;
    virtual void TouchesMoved(const OSTouchEvent& event) = 0;
    virtual void TouchesEnded(const OSTouchEvent& event) = 0;
    virtual void TouchesCancelled(const OSTouchEvent& event) = 0;
    virtual void WillResignActive() = 0;
    virtual void DidBecomeActive() = 0;
    // The window was closed or the process was asked to quit.
    virtual void WillTerminate() = 0;
    // A key went down or up; keyCode is the engine's key code (1..529).
    virtual void KeyChanged(int /*keyCode*/, bool /*down*/) {}
    // Text typed into the open on-screen keyboard, as the platform gave it.
    virtual void TextInput(const std::string& /*text*/) {}
    virtual void KeyboardAction(OSKeyboardAction /*action*/) {}
    // An accelerometer reading (in g) that holds until the next one.
    virtual void Accelerated(float /*x*/, float /*y*/, float /*z*/) {}
    // The device's attitude (a unit quaternion x, y, z, w) that holds until
    // the next one.
    virtual void AttitudeChanged(float /*x*/, float /*y*/, float /*z*/, float /*w*/) {}
};

class OSEventPump
{
public:
    // width and height: the view in points, used to place touch-screen
    // fingers, which arrive normalised.
    OSEventPump(int viewWidth, int viewHeight);
    ~OSEventPump();

    // Delivers every pending window-system event; false once the application
    // was asked to terminate.
    bool Pump(OSApplicationEvents& events);
    void Handle(const SDL_Event& event, OSApplicationEvents& events);

    // The engine's key code of a window-system key; 0 for keys the engine
    // has no code for.
    static int KeyCodeOf(int sdlKeycode);

private:
    void Key(const SDL_Event& event, OSApplicationEvents& events);

    int m_ViewWidth, m_ViewHeight;
    OSTouchTracker m_Touches;
    bool m_Terminated = false;
    bool m_Active = true;
};

} // namespace Mirel
