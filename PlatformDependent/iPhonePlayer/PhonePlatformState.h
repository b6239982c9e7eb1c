#pragma once

// The phone platform layer's process-wide state, in one record: made by
// InstallPhonePlatform, destroyed by CleanupPhonePlatform, started over by
// tests through ResetLayerStateForTests("phone platform").

#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Utilities/LayerState.h"

#include <atomic>

namespace Mirel
{

// The touch input: the platform's start-up (ResetTouchInput) sets it up and
// its clean-up (ShutdownTouchInput) releases the fingers.
struct TouchInputState
{
    TouchSlot slots[kMaxTouchCount] = {};
    uint32_t frame = 0;
    Vector3f acceleration;
    // The emulated mouse: the fingers down and their centre last frame, and
    // the buttons it reported held.
    int previousActiveCount = 0;
    Vector2f previousCentre;
    bool reportedButtonHeld[2] = {false, false};
};

struct PhonePlatformState
{
    TouchInputState touches;
    // A script switched the system's idle timer off (the screen never
    // darkens).
    std::atomic<bool> idleTimerDisabled{false};
};

extern LayerState<PhonePlatformState> gPhonePlatformState;

} // namespace Mirel
