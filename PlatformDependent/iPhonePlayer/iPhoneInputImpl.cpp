/*
 * Turns the platform's touch events into one settled picture per frame and drives an emulated
 * mouse from it. The callbacks run through ProcessTouches into TakeTouch, which stamps each slot
 * it fills with the open frame's number. UpdateTouches then settles waiting ends and resting
 * fingers, advances the frame and emulates the mouse. GetTouchCount and GetTouch look at the frame
 * just closed, so a touch reaches them only after UpdateTouches has run.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Platform/os/OSTouch.h"
#include "PlatformDependent/iPhonePlayer/PhonePlatformSeams.h"
#include "PlatformDependent/iPhonePlayer/PhonePlatformState.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <algorithm>
#include <utility>

namespace Mirel
{

namespace
{

// The platform state must exist before any function that reaches the slots is called.
TouchInputState& Touches()
{
    return gPhonePlatformState->touches;
}

float ContentScale()
{
    return gPhonePlatformSeams.contentScale ? gPhonePlatformSeams.contentScale() : 1.0f;
}
int ScreenHeight()
{
    return gPhonePlatformSeams.screenHeight ? gPhonePlatformSeams.screenHeight() : 0;
}

bool IsEndedOrCancelled(int32_t phase)
{
    return phase == kTouchEnded || phase == kTouchCancelled;
}

// A touch that began and ended within one frame still counts, because its end waits in
// pendingPhase. A quick tap thus holds the emulated button for one frame.
bool IsActive(const TouchSlot& slot)
{
    return slot.platformTouch != nullptr && !IsEndedOrCancelled(slot.phase);
}

// Readers come after UpdateTouches has advanced the frame: with frame at 6, the slots stamped 5
// are current.
bool IsCurrent(const TouchSlot& slot)
{
    return slot.platformTouch != nullptr && slot.touchFrame == Touches().frame - 1;
}

void ResetSlot(TouchSlot& slot, int32_t phase)
{
    slot.tapCount = 0;
    slot.deltaPosition = Vector2f(0.0f, 0.0f);
    slot.deltaTime = 0.0f;
    slot.phase = phase;
    // Zero equals kTouchBegan, which in this field means that no end is waiting.
    slot.pendingPhase = 0;
}

// Finds the slot that already follows this touch, or claims a free one; null when all are taken.
// The pointer is only a key here: it is compared, not read.
TouchSlot* FindSlot(const OSTouch* touch)
{
    for (TouchSlot& slot : Touches().slots)
    {
        if (slot.platformTouch != touch)
            continue;
        // If the same pointer comes back for a new touch while the old one's end is still to be
        // shown, the old slot is passed over and the new touch gets another.
        const bool open = slot.touchFrame < Touches().frame
                              ? !IsEndedOrCancelled(slot.pendingPhase)
                              : !IsEndedOrCancelled(slot.phase) && !IsEndedOrCancelled(slot.pendingPhase);
        if (open)
            return &slot;
    }
    for (TouchSlot& slot : Touches().slots)
    {
        if (slot.platformTouch == nullptr)
        {
            slot.platformTouch = touch;
            return &slot;
        }
    }
    return nullptr;
}

// Scales before flipping, as the screen height is in pixels: at scale 2 and height 960, view point
// (10, 100) becomes (20, 760).
Vector2f ViewToScreen(float x, float y)
{
    const float scale = ContentScale();
    return ScreenYFlip(x * scale, y * scale);
}

void TakeTouch(const OSTouch& touch)
{
    TouchSlot* slot = FindSlot(&touch);
    if (slot == nullptr)
        return; // more touches than slots: ignored until one frees up

    const int32_t phase = touch.phase;
    if (phase == kTouchBegan)
    {
        slot->timeStamp = float(touch.timestamp);
        ResetSlot(*slot, phase);
    }
    else if (slot->touchFrame < Touches().frame)
    {
        ResetSlot(*slot, phase);
    }
    else if (IsEndedOrCancelled(phase))
    {
        // An end in the frame of Began is held back, so that scripts see Began in one frame and
        // the end in the next.
        if (slot->phase == kTouchBegan)
            slot->pendingPhase = phase;
        else
            slot->phase = phase;
    }
    else if (phase == kTouchMoved && slot->phase == kTouchStationary)
    {
        slot->phase = kTouchMoved;
    }

    const Vector2f position = ViewToScreen(touch.x, touch.y);
    const Vector2f previous = ViewToScreen(touch.previousX, touch.previousY);
    slot->position = position;
    // Events within one frame add up: moves of 3 and 4 pixels give a delta of 7.
    slot->deltaPosition.x += position.x - previous.x;
    slot->deltaPosition.y += position.y - previous.y;
    slot->tapCount = touch.tapCount;

    // The stored stamp is a float and may have been rounded above the exact time; the slightly
    // negative difference then counts as zero.
    const float elapsed = float(touch.timestamp - double(slot->timeStamp));
    slot->deltaTime += elapsed < 0.0f ? 0.0f : elapsed;
    slot->touchFrame = Touches().frame;
    slot->timeStamp = float(touch.timestamp);
    if (slot->deltaTime < 0.0f)
        slot->deltaTime = 0.0f;
    if (slot->timeStamp < 0.0f)
        slot->timeStamp = 0.0f;
}

void QueueGUIEvent(const InputEvent& event)
{
    if (GUIManager* gui = GetGUIManagerPtr())
        gui->QueueEvent(event);
}

void ClearTouchSlots()
{
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        Touches().slots[i].fingerId = i;
        Touches().slots[i].platformTouch = nullptr;
        Touches().slots[i].touchFrame = 0;
        Touches().slots[i].phase = kTouchCancelled;
        Touches().slots[i].pendingPhase = 0;
    }
}

} // namespace

void ResetTouchInput()
{
    // Frame 1 is ahead of the 0 stamped on cleared slots, so the first event of a slot counts as
    // new in its frame.
    Touches().frame = 1;
    ClearTouchSlots();
    Touches().acceleration = Vector3f(0.0f, 0.0f, 0.0f);
    // Start-up runs once per process, so this only matters to a second run in
    // the same process (tests): the mouse starts with no fingers down.
    Touches().previousActiveCount = 0;
    Touches().previousCentre = Vector2f(0.0f, 0.0f);
    Touches().reportedButtonHeld[0] = Touches().reportedButtonHeld[1] = false;
}

void ShutdownTouchInput()
{
    // Desktop systems have no orientation notifications to stop.
    ClearTouchSlots();
    Touches().acceleration = Vector3f(0.0f, 0.0f, 0.0f);
}

void ProcessTouches(const std::vector<const OSTouch*>& touches, const std::vector<const OSTouch*>& allTouches)
{
    for (TouchSlot& slot : Touches().slots)
    {
        // An ended slot keeps its key until the frame it ended in has been closed, so readers can
        // still see the end.
        if (slot.touchFrame < Touches().frame && (slot.platformTouch == nullptr || IsEndedOrCancelled(slot.phase)))
            slot.platformTouch = nullptr;
    }

    for (const OSTouch* touch : touches)
    {
        if (touch != nullptr)
            TakeTouch(*touch);
    }

    for (TouchSlot& slot : Touches().slots)
    {
        // A touch whose end is waiting has rightly left the platform's list, so it is not stale.
        if (!IsActive(slot) || IsEndedOrCancelled(slot.pendingPhase))
            continue;
        if (std::find(allTouches.begin(), allTouches.end(), slot.platformTouch) != allTouches.end())
            continue;
        slot.phase = kTouchCancelled;
        // The line is part of the message's identity.
        ReportLogMessage("Stale touch detected!", 0, "PlatformDependent/iPhonePlayer/iPhoneInputImpl", 235,
                         kLogModeError, 0, 0);
    }
}

void UpdateTouches()
{
    // Waiting ends go first: stamping the slot here keeps the next loop from making it Stationary.
    // A tap begun and ended in frame 5 shows Began after one update and its end after the next.
    for (TouchSlot& slot : Touches().slots)
    {
        if (slot.touchFrame < Touches().frame && slot.platformTouch != nullptr && !IsEndedOrCancelled(slot.phase) &&
            IsEndedOrCancelled(slot.pendingPhase))
        {
            slot.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
            slot.deltaPosition = Vector2f(0.0f, 0.0f);
            slot.touchFrame = Touches().frame;
        }
    }
    // Slots without an event are stamped too, or a resting finger would drop out of GetTouchCount.
    for (TouchSlot& slot : Touches().slots)
    {
        if (slot.touchFrame < Touches().frame && slot.platformTouch != nullptr && !IsEndedOrCancelled(slot.phase))
        {
            slot.phase = kTouchStationary;
            slot.deltaPosition = Vector2f(0.0f, 0.0f);
            slot.touchFrame = Touches().frame;
        }
    }
    // The frame must advance first, since the mouse is worked out from the frame just closed.
    ++Touches().frame;
    EmulateMouseFromTouches();
}

int GetTouchCount()
{
    int count = 0;
    for (const TouchSlot& slot : Touches().slots)
        count += IsCurrent(slot) ? 1 : 0;
    return count;
}

bool GetTouch(int index, TouchRecord& touch)
{
    if (index < 0)
        return false;
    for (const TouchSlot& slot : Touches().slots)
    {
        if (!IsCurrent(slot))
            continue;
        // Only current slots count the index down, so indices have no gaps even when slots in
        // between are free.
        if (index-- == 0)
        {
            touch = slot;
            return true;
        }
    }
    return false;
}

int GetActiveTouchCount()
{
    int count = 0;
    for (const TouchSlot& slot : Touches().slots)
        count += IsActive(slot) ? 1 : 0;
    return count;
}

void StoreAccelerationSample(const Vector3f& acceleration)
{
    Touches().acceleration = acceleration;
}

Vector3f GetAcceleration()
{
    return Touches().acceleration;
}

Vector2f ScreenYFlip(float x, float y)
{
    return Vector2f(x, float(ScreenHeight()) - y);
}

void EmulateMouseFromTouches()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const int active = GetActiveTouchCount();
    // Button k is down while more than k fingers are: going from two fingers to one releases
    // button 1 and keeps button 0. Only buttons that touches held before are released, so key
    // states set elsewhere are not cleared each frame.
    for (int k = 0; k < 3; ++k)
    {
        if (active > k)
            input->SetKeyState(kMouseButton0Key + k, true);
        else if (Touches().previousActiveCount > k)
            input->SetKeyState(kMouseButton0Key + k, false);
    }
    Touches().previousActiveCount = active;

    const int count = GetTouchCount();
    // The mouse sits at the mean of the current touches: (100, 200) and (300, 400) give (200,
    // 300). With no touches the position is left as it was.
    if (count > 0)
    {
        Vector2f sum;
        for (int i = 0; i < count; ++i)
        {
            TouchRecord touch;
            GetTouch(i, touch);
            sum.x += touch.position.x;
            sum.y += touch.position.y;
        }
        const float inverse = 1.0f / float(count);
        const Vector2f centre(sum.x * inverse, sum.y * inverse);
        input->SetMousePosition(centre);
        input->SetMouseDelta(
            Vector3f(centre.x - Touches().previousCentre.x, centre.y - Touches().previousCentre.y, 0.0f));
        Touches().previousCentre = centre;
    }
    SendEmulatedMouseEvents();
}

void SendEmulatedMouseEvents()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const Vector3f& delta = input->GetMouseDelta();
    const float squared = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
    if (double(squared) > 0.000001)
    {
        InputEvent event;
        MakeEmulatedMouseEvent(event);
        event.type = InputEvent::kMouseMove;
        event.button = 0;
        if (input->GetKey(kMouseButton0Key))
            event.type = InputEvent::kMouseDrag;
        if (input->GetKey(kMouseButton0Key + 1))
        {
            event.type = InputEvent::kMouseDrag;
            event.button |= 1;
        }
        QueueGUIEvent(event);
    }
    for (int button = 0; button < 2; ++button)
    {
        const bool held = input->GetKey(kMouseButton0Key + button);
        // Only changes against the last reported state become events, so a held button gives a
        // single down.
        if (held == Touches().reportedButtonHeld[button])
            continue;
        InputEvent event;
        MakeEmulatedMouseEvent(event);
        event.button = button;
        event.type = held ? InputEvent::kMouseDown : InputEvent::kMouseUp;
        QueueGUIEvent(event);
        Touches().reportedButtonHeld[button] = held;
    }
}

void MakeEmulatedMouseEvent(InputEvent& event)
{
    event = InputEvent();
    Vector2f position;
    if (InputManager* input = GetInputManagerPtr())
        position = input->GetMousePosition();
    // The event measures y from the top, so the flip made for the screen position is undone here.
    event.mousePosition = Vector2f(position.x, float(ScreenHeight()) - position.y);
    event.pressure = 1.0f;
    int clicks = 1;
    const int active = GetActiveTouchCount();
    for (int i = 0; i < active; ++i)
    {
        TouchRecord touch;
        // Between updates, a slot with fresh events is active but not current, so the list can end
        // early.
        if (!GetTouch(i, touch))
            break;
        clicks = std::max(clicks, int(touch.tapCount));
    }
    event.clickCount = clicks;
}

const TouchSlot* GetTouchSlots()
{
    return Touches().slots;
}

uint32_t GetTouchFrame()
{
    return Touches().frame;
}

void SetTouchScreenQueries(TouchContentScaleQuery contentScale, TouchScreenHeightQuery screenHeight)
{
    gPhonePlatformSeams.contentScale = contentScale;
    gPhonePlatformSeams.screenHeight = screenHeight;
    SeamRegistry::Note("SetTouchScreenQueries", std::make_pair(contentScale, screenHeight));
}

// The four callbacks share one path because each touch carries its own phase, which TakeTouch
// reads.
void PlayerTouchesBegan(const OSTouchEvent& event)
{
    ProcessTouches(event.touches, event.allTouches);
}

void PlayerTouchesMoved(const OSTouchEvent& event)
{
    ProcessTouches(event.touches, event.allTouches);
}

void PlayerTouchesEnded(const OSTouchEvent& event)
{
    ProcessTouches(event.touches, event.allTouches);
}

void PlayerTouchesCancelled(const OSTouchEvent& event)
{
    ProcessTouches(event.touches, event.allTouches);
}

void PlayerKeyChanged(int keyCode, bool down)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(keyCode, down);
}

void PlayerAccelerometerSample(float x, float y, float z, double timestamp)
{
    StoreAccelerationSample(Vector3f(x, y, z));
}

} // namespace Mirel
