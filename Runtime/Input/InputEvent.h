#pragma once

// The GUI's input event record: what the immediate-mode GUI's handlers
// receive. Positions are in pixels with the origin at the top left.

#include "Runtime/Math/Vector2f.h"

#include <cstdint>
#include <cstdlib>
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
        kIgnore = 11,
    };

    InputEvent() {}
    InputEvent(const InputEvent& other) { *this = other; }
    InputEvent& operator=(const InputEvent& other)
    {
        if (this == &other)
            return *this;
        std::free(commandName);
        type = other.type;
        mousePosition = other.mousePosition;
        delta = other.delta;
        button = other.button;
        modifiers = other.modifiers;
        pressure = other.pressure;
        clickCount = other.clickCount;
        character = other.character;
        keycode = other.keycode;
        commandName = other.commandName ? strdup(other.commandName) : nullptr;
        return *this;
    }
    ~InputEvent() { std::free(commandName); }

    int32_t type = kIgnore;
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keycode = 0;
    char* commandName = nullptr;
};

} // namespace Mirel
