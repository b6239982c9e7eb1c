#pragma once

// The GUI's input event record: what the immediate-mode GUI's handlers
// receive. Positions are in pixels with the origin at the top left. The
// record is shared with managed code: the managed MirelEngine.Event holds
// exactly these 48 bytes right after its object header (checked when the
// engine assembly loads), so the fields keep their order and widths.

#include "Runtime/Math/Vector2f.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Mirel
{

class InputEvent
{
public:
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kIgnore = 11,
        kUsed = 12,
    };

    InputEvent() {}
    InputEvent(const InputEvent& other) { *this = other; }
    InputEvent& operator=(const InputEvent& other)
    {
        if (this == &other)
            return *this;
        delete[] eventString;
        eventString = nullptr;
        type = other.type;
        mousePosition = other.mousePosition;
        delta = other.delta;
        button = other.button;
        modifiers = other.modifiers;
        pressure = other.pressure;
        clickCount = other.clickCount;
        keyCode = other.keyCode;
        character = other.character;
        if (other.eventString)
        {
            const size_t length = std::strlen(other.eventString);
            eventString = new char[length + 1];
            std::memcpy(eventString, other.eventString, length + 1);
        }
        return *this;
    }
    ~InputEvent() { delete[] eventString; }

    int32_t type = kIgnore;
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button = 0;
    // Bit 0 reverses the tab direction.
    int32_t modifiers = 0;
    float pressure = 0.0f;
    int32_t clickCount = 0;
    // 9 and 25 are the forward and backward tab keys.
    uint16_t keyCode = 0;
    uint16_t character = 0;
    // Owned, NUL-terminated; null in every event the engine makes.
    char* eventString = nullptr;
};

static_assert(offsetof(InputEvent, mousePosition) == 4 && offsetof(InputEvent, delta) == 12 &&
                  offsetof(InputEvent, button) == 20 && offsetof(InputEvent, modifiers) == 24 &&
                  offsetof(InputEvent, pressure) == 28 && offsetof(InputEvent, clickCount) == 32 &&
                  offsetof(InputEvent, keyCode) == 36 && offsetof(InputEvent, character) == 38 &&
                  offsetof(InputEvent, eventString) == 40,
              "the managed Event mirrors this layout");
static_assert(sizeof(void*) != 8 || sizeof(InputEvent) == 48, "the managed Event mirrors 48 bytes");

} // namespace Mirel
