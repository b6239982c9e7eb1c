#pragma once

// The global manager that holds the configured input axes and the per-frame
// state of keys and the mouse. On the phone the touch layer drives the mouse
// keys, position and delta; keyboard, joystick and window-movement input never
// arrive, so the axes that read them stay at 0.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/DynamicBitset.h"

#include <string>
#include <vector>

namespace Mirel
{

constexpr int kKeyCodeCount = 530;
constexpr int kMouseButton0Key = 323;    // "mouse 0"; buttons 1 to 6 follow
constexpr int kJoystickButton0Key = 330; // joystick J button B is 330 + 20 J + B
constexpr int kJoystickCount = 10;
constexpr int kJoystickAxisCount = 20;

class InputManager;

// One configured axis. Several axes may share a name; InputManager::GetAxis
// answers the one of largest magnitude.
class InputAxis
{
public:
    enum Type
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
        kWindowMovement = 3,
    };

    InputAxis() = default;
    explicit InputAxis(const std::string& name)
        : m_Name(name)
    {
    }

    // Moves the value by one frame of dt seconds (the frame's scaled step).
    void Update(const InputManager& input, float dt);

    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::string m_Name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int positiveButton = 0;
    int negativeButton = 0;
    int altPositiveButton = 0;
    int altNegativeButton = 0;
    int joyNum = 0;
    int type = kKeyOrMouseButton;
    // Scripts read value; it is kept un-inverted while updating.
    float value = 0.0f;
    float rawValue = 0.0f;
    int axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;
};

class InputManager : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(InputManager, GlobalGameManager, kInputManagerClassID)
    MIREL_DECLARE_TRANSFER()

    InputManager(BaseAllocator* allocator, ObjectCreationMode mode);

    // Removes every axis, empties the composition string and adds the
    // seventeen default axes.
    void Reset() override;
    void CheckConsistency() override { ResetInputState(); }

    // Held, or pressed during this frame.
    bool GetKey(int key) const;
    bool GetKeyDown(int key) const;
    bool GetKeyUp(int key) const;
    // Going down while not held marks the key pressed this frame; going up
    // while held marks it released this frame.
    void SetKeyState(int key, bool down);

    // The key code of a name; 0 for a name not in the table (or empty).
    static int GetKeyCodeByName(const std::string& name);
    // The name of a key code; "" for an unnamed or out-of-range code.
    static std::string GetKeyName(int key);

    // The value of largest magnitude among the axes of that name (exact,
    // case-sensitive; the earlier axis wins a tie); 0 when none has it.
    float GetAxis(const std::string& name) const;
    // Every axis moves by the frame's scaled delta time of the time manager.
    void ProcessAxes();
    void ProcessAxes(float dt);
    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

    // The stored value; 0 when either index is out of range.
    float GetJoystickValue(int joystick, int axis) const;
    void SetJoystickValue(int joystick, int axis, float value);

    // Clears the keys pressed and released this frame, the mouse delta, the
    // window movement and the input string.
    void EndFrame();
    // Every axis and key state, the joysticks, mouse delta and window
    // movement to 0; the mouse position stays.
    void ResetInputState();

    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    // x, y and the scroll wheel (z).
    const Vector3f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector3f& delta) { m_MouseDelta = delta; }
    float GetWindowMovement(int axis) const { return m_WindowMovement[axis == 0 ? 0 : 1]; }
    void SetWindowMovement(float x, float y)
    {
        m_WindowMovement[0] = x;
        m_WindowMovement[1] = y;
    }

    const std::string& GetInputString() const { return m_InputString; }
    void SetInputString(const std::string& text) { m_InputString = text; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    const Vector2f& GetTextFieldCursorPos() const { return m_TextFieldCursorPos; }
    void SetTextFieldCursorPos(const Vector2f& position) { m_TextFieldCursorPos = position; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    // Set by the script call that asks the application to quit, cleared by
    // the one that cancels it; the player reads it after each frame.
    bool ShouldQuit() const { return m_ShouldQuit; }
    void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }

private:
    static bool IsValidKey(int key) { return key >= 0 && key < kKeyCodeCount; }
    void MakeDefaultAxes();

    std::vector<InputAxis> m_Axes;
    DynamicBitset m_CurrentKeyState;
    DynamicBitset m_ThisFrameKeyDown;
    DynamicBitset m_ThisFrameKeyUp;
    Vector3f m_MouseDelta;
    Vector2f m_MousePosition;
    float m_WindowMovement[2];
    std::vector<std::vector<float>> m_JoystickPos;
    std::string m_InputString;
    std::string m_CompositionString;
    Vector2f m_TextFieldCursorPos;
    bool m_TextFieldInput;
    bool m_ShouldQuit;
};

// A button field: stored as its key name, held as its key code.
template <class TransferFunction>
void TransferKeyButton(TransferFunction& transfer, int& code, const char* name, int metaFlags)
{
    std::string keyName;
    if constexpr (!TransferFunction::IsReading())
        keyName = InputManager::GetKeyName(code);
    transfer.Transfer(keyName, name, metaFlags);
    if constexpr (TransferFunction::IsReading())
        code = InputManager::GetKeyCodeByName(keyName);
}

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKeyButton(transfer, negativeButton, "negativeButton", 2048);
    TransferKeyButton(transfer, positiveButton, "positiveButton", 2048);
    TransferKeyButton(transfer, altNegativeButton, "altNegativeButton", 0);
    TransferKeyButton(transfer, altPositiveButton, "altPositiveButton", 0);
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", 2048);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", 2048);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

// The manager in global manager slot 1, or null before it is loaded.
InputManager* GetInputManagerPtr();
InputManager& GetInputManager();

} // namespace Mirel
