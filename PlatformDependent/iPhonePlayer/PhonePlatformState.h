#pragma once

// The phone platform layer's process-wide state, in one record: made by
// InstallPhonePlatform, destroyed by CleanupPhonePlatform, started over by
// tests through ResetLayerStateForTests("phone platform").

#include "PlatformDependent/iPhonePlayer/KeyboardDelegate.h"
#include "PlatformDependent/iPhonePlayer/ScriptMessageQueue.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LayerState.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

// The on-screen keyboard: the shell's view (InitKeyboard) and the delegate
// over it, until ShutdownKeyboard.
struct KeyboardState
{
    OSKeyboardView* view = nullptr;
    std::unique_ptr<KeyboardDelegate> delegate;
    // Indexed by orientation 0..4; nothing in the player reads them.
    bool autorotation[5] = {true, false, false, false, false};
    // Records that a managed finalizer gave up: freed on the main thread,
    // where every reader of records runs, and with the state at the latest.
    Mutex pendingMutex;
    std::vector<std::unique_ptr<KeyboardRecord>> pendingRecords;
};

struct PhonePlatformState
{
    TouchInputState touches;
    KeyboardState keyboard;
    // Messages from native code to scripts, delivered once a frame.
    ScriptMessageQueue messages;
    // The GUI's copy buffer.
    std::mutex copyBufferMutex;
    std::string copyBuffer;
    // A script switched the system's idle timer off (the screen never
    // darkens).
    std::atomic<bool> idleTimerDisabled{false};
    // The system language as first asked (-1 until then), and the
    // reachability a script or test set in place of the interfaces' (-1 for
    // none). Read from any thread.
    std::atomic<int> systemLanguage{-1};
    std::atomic<int> reachabilityOverride{-1};
};

extern LayerState<PhonePlatformState> gPhonePlatformState;

} // namespace Mirel
