#pragma once

// The global manager that holds the per-frame state of keys and the mouse.
// On the phone the touch layer drives the mouse keys, position and delta.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/DynamicBitset.h"

namespace Mirel
{

constexpr int kKeyCodeCount = 530;
constexpr int kMouseButton0Key = 323; // "mouse 0"; buttons 1 to 6 follow

class InputManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(InputManager, GlobalGameManager, 13)

    InputManager(BaseAllocator* allocator, ObjectCreationMode mode);

    // Held, or pressed during this frame.
    bool GetKey(int key) const;
    bool GetKeyDown(int key) const;
    bool GetKeyUp(int key) const;
    // Going down while not held marks the key pressed this frame; going up
    // while held marks it released this frame.
    void SetKeyState(int key, bool down);

    // Clears the keys pressed and released this frame and the mouse delta.
    void EndFrame();

    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    // x, y and the scroll wheel (z).
    const Vector3f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector3f& delta) { m_MouseDelta = delta; }

private:
    static bool IsValidKey(int key) { return key >= 0 && key < kKeyCodeCount; }

    DynamicBitset m_CurrentKeyState;
    DynamicBitset m_ThisFrameKeyDown;
    DynamicBitset m_ThisFrameKeyUp;
    Vector3f m_MouseDelta;
    Vector2f m_MousePosition;
};

// The manager in global manager slot 1, or null before it is loaded.
InputManager* GetInputManagerPtr();
InputManager& GetInputManager();

} // namespace Mirel
