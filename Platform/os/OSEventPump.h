#pragma once

// Turns the window system's events into the application's: life-cycle events
// and touches. The mouse is one finger; touch-screen fingers are real
// touches.

#include "Platform/os/OSTouch.h"

#include <cstdint>
#include <map>
#include <memory>

union SDL_Event;

namespace Mirel
{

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

private:
    enum Change
    {
        kDown,
        kMove,
        kUp
    };
    void Touch(int64_t key, Change change, float x, float y, double timestamp, int taps, OSApplicationEvents& events);

    int m_ViewWidth, m_ViewHeight;
    std::map<int64_t, std::unique_ptr<OSTouch>> m_Live;
    bool m_Terminated = false;
    bool m_Active = true;
};

} // namespace Mirel
