#pragma once

// The phone's screen manager: width and height follow the orientation
// (portrait: width <= height; landscape: width >= height), every applied
// resolution goes to the renderer's window rectangle and to the player
// preferences, and the sleep timeout drives the system idle timer.

#include "Runtime/Misc/ScreenManager.h"

namespace Mirel
{

struct Rectf;

class ScreenManagerIPhone : public ScreenManager
{
public:
    // Orders width and height for the orientation (an orientation other
    // than 1..4 keeps them), sets the window rectangle and stores the size
    // in the player preferences. The full-screen flag and the refresh rate
    // are not used. Always true.
    bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override;
    // The size, at 60 Hz.
    Resolution GetCurrentResolution() const override;
    // 15 while the system idle timer runs, 0 while it is disabled.
    float GetSleepTimeout() const override;
    // A non-zero value disables the system idle timer, 0 enables it.
    void SetSleepTimeout(float timeout) override;
    // The same orientation and values above 5 are ignored; otherwise the
    // orientation is stored and the size applied again for it.
    void SetOrientation(int orientation) override;
};

// Creates the phone's screen manager (engine start).
void InitScreenManager();

// The renderer's window rectangle is set through this (installed by the
// renderer; nothing is called while it is not).
typedef void SetWindowRectFunction(const Rectf& rect);
void SetScreenWindowRectFunction(SetWindowRectFunction* function);

// The system idle timer: while disabled the screen does not dim or lock.
// The application shell reads it to keep the display awake.
void SetIdleTimerDisabled(bool disabled);
bool IsIdleTimerDisabled();

} // namespace Mirel
