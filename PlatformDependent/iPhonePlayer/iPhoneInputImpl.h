#pragma once

// Touch input: up to 16 simultaneous touches kept in fixed slots, turned into
// one consistent picture per frame, the latest accelerometer reading, and a
// mouse emulated from the touches for mouse-driven code and the GUI.

#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>
#include <vector>

namespace Mirel
{

class InputEvent;
struct OSTouch;
struct OSTouchEvent;

constexpr int kMaxTouchCount = 16;

enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCancelled = 4,
};

// One touch as scripts receive it (the layout of the managed Touch value).
struct TouchRecord
{
    int32_t fingerId;
    Vector2f position;
    Vector2f deltaPosition;
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
};

struct TouchSlot : TouchRecord
{
    const OSTouch* platformTouch; // the key of the slot; null when free
    uint32_t touchFrame;
    float timeStamp;
    int32_t pendingPhase; // Ended or Cancelled that arrived in the frame of Began
};

void ResetTouchInput();
void ShutdownTouchInput();
// Takes one platform event into the slots: the touches it is about and all
// touches of the event.
void ProcessTouches(const std::vector<const OSTouch*>& touches, const std::vector<const OSTouch*>& allTouches);
// Closes the touch frame (once per frame, before the player loop) and
// emulates the mouse.
void UpdateTouches();
// The touches scripts see this frame, in slot order.
int GetTouchCount();
bool GetTouch(int index, TouchRecord& touch);
// Touches that have neither ended nor been cancelled.
int GetActiveTouchCount();
void StoreAccelerationSample(const Vector3f& acceleration);
Vector3f GetAcceleration();
Vector2f ScreenYFlip(float x, float y);
void EmulateMouseFromTouches();
void SendEmulatedMouseEvents();
void MakeEmulatedMouseEvent(InputEvent& event);
// The slot table, for inspection.
const TouchSlot* GetTouchSlots();
uint32_t GetTouchFrame();

// Where the view's content scale (pixels per point) and the screen height in
// pixels come from: the application shell and the screen manager.
typedef float (*TouchContentScaleQuery)();
typedef int (*TouchScreenHeightQuery)();
void SetTouchScreenQueries(TouchContentScaleQuery contentScale, TouchScreenHeightQuery screenHeight);

// The view's touch callbacks.
void PlayerTouchesBegan(const OSTouchEvent& event);
void PlayerTouchesMoved(const OSTouchEvent& event);
void PlayerTouchesEnded(const OSTouchEvent& event);
void PlayerTouchesCancelled(const OSTouchEvent& event);
// A key of the platform went down or up (an engine key code, 1..529): the
// input manager's key bits.
void PlayerKeyChanged(int keyCode, bool down);
// An accelerometer sample (in g) with its time stamp.
void PlayerAccelerometerSample(float x, float y, float z, double timestamp);

} // namespace Mirel
