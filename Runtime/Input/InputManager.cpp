/*
 * Turns raw key, mouse and joystick state into named axis values that scripts can poll. Input
 * arrives through setters such as SetKeyState, ProcessAxes lets each axis read that state back
 * through the manager, and GetAxis picks among the results by name. EndFrame then drops what
 * belongs to one frame only, so the order within a frame is setters, ProcessAxes, readers,
 * EndFrame. Key codes index both the state bitsets and a shared name table, through which axes are
 * configured and stored by key name.
 */
#include "Runtime/Input/InputManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Mirel
{

namespace
{

// Code -> name and name -> code, built once per process.
struct KeyNameTable
{
    // Indexed by key code; an empty string marks a code without a name, such as 0 or 297 to 299.
    std::string names[kKeyCodeCount];
    std::map<std::string, int> codes;

    KeyNameTable()
    {
        names[8] = "backspace";
        names[9] = "tab";
        names[12] = "clear";
        names[13] = "return";
        names[19] = "pause";
        names[27] = "escape";
        names[32] = "space";
        names[127] = "delete";
        // Printable characters are named by themselves; upper-case letters
        // and '%' have no key of their own.
        for (int c = 33; c <= 64; ++c)
            if (c != 37)
                names[c] = std::string(1, char(c));
        for (int c = 91; c <= 122; ++c)
            names[c] = std::string(1, char(c));
        for (int i = 0; i < 96; ++i)
            names[160 + i] = "world " + std::to_string(i);
        // The blocks from here on must not overlap: 256 to 265 for these digits, 266 to 272 for
        // the rest of the keypad, 273 to 281 for navigation, 282 to 296 for f1 to f15, 300 to 322
        // for the list after that, and 323 to 329 for the mouse.
        for (int i = 0; i < 10; ++i)
            names[256 + i] = "[" + std::to_string(i) + "]";
        const char* const keypad[] = {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"};
        for (int i = 0; i < 7; ++i)
            names[266 + i] = keypad[i];
        const char* const navigation[] = {"up",   "down", "right",   "left",     "insert",
                                          "home", "end",  "page up", "page down"};
        for (int i = 0; i < 9; ++i)
            names[273 + i] = navigation[i];
        for (int i = 0; i < 15; ++i)
            names[282 + i] = "f" + std::to_string(i + 1);
        const char* const modifiers[] = {"numlock",    "caps lock",    "scroll lock", "right shift", "left shift",
                                         "right ctrl", "left ctrl",    "right alt",   "left alt",    "right cmd",
                                         "left cmd",   "left super",   "right super", "alt gr",      "compose",
                                         "help",       "print screen", "sys req",     "break",       "menu",
                                         "power",      "euro",         "undo"};
        for (int i = 0; i < 23; ++i)
            names[300 + i] = modifiers[i];
        for (int i = 0; i < 7; ++i)
            names[kMouseButton0Key + i] = "mouse " + std::to_string(i);
        // Joystick 2 button 5 lands at 330 + 40 + 5 = 375. The last entry, joystick 9 button 19,
        // is 529, exactly the end of the array, so more joysticks or buttons need a larger
        // kKeyCodeCount.
        for (int joystick = 0; joystick < kJoystickCount; ++joystick)
            for (int button = 0; button < 20; ++button)
                names[kJoystickButton0Key + 20 * joystick + button] =
                    joystick == 0 ? "joystick button " + std::to_string(button)
                                  : "joystick " + std::to_string(joystick) + " button " + std::to_string(button);

        // Unnamed codes stay out of the map, so looking up an empty name fails and gives 0 instead
        // of some arbitrary unnamed key.
        for (int code = 0; code < kKeyCodeCount; ++code)
            if (!names[code].empty())
                codes.emplace(names[code], code);
    }
};

const KeyNameTable& GetKeyNameTable()
{
    static const KeyNameTable table;
    return table;
}

} // namespace

void InputAxis::Update(const InputManager& input, float dt)
{
    // The stored value carries the sign flipped at the end of the previous update. Undoing that
    // first lets snap, gravity and the limits below work in the direction of the buttons: a stored
    // -0.5 becomes 0.5, grows to 0.56 while positive is held, and is stored as -0.56.
    if (invert)
        value = -value;

    switch (type)
    {
    case kKeyOrMouseButton:
    {
        const bool pos = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool neg = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        // Opposite buttons cancel in rawValue only; value stays where it was, with no pull towards
        // 0.
        if (pos && neg)
        {
            rawValue = 0.0f;
        }
        else if (!pos && !neg)
        {
            rawValue = 0.0f;
            // Gravity pulls a released axis back to 0, and the clamp stops it from crossing over:
            // 0.02 with gravity 3 and dt 0.02 would otherwise become -0.04 and swing around 0.
            // With gravity 0 the value stays put.
            if (gravity != 0.0f)
            {
                if (value > 0.0f)
                    value = std::max(0.0f, value - gravity * dt);
                else if (value < 0.0f)
                    value = std::min(0.0f, value + gravity * dt);
            }
        }
        else if (pos)
        {
            rawValue = 1.0f;
            // Snapping spends this frame on the jump to 0; the climb towards 1 starts with the
            // next update.
            if (snap && value < 0.0f)
            {
                value = 0.0f;
            }
            else
            {
                // While value is still on the opposite side, gravity adds to sensitivity. With
                // both at 3 and dt 0.02, -0.5 goes to -0.44 and then to -0.38.
                value += dt * sensitivity;
                if (value < 0.0f)
                    value += dt * gravity;
                value = std::min(value, 1.0f);
            }
        }
        else
        {
            rawValue = -1.0f;
            if (snap && value > 0.0f)
            {
                value = 0.0f;
            }
            else
            {
                value -= dt * sensitivity;
                if (value > 0.0f)
                    value -= dt * gravity;
                value = std::max(value, -1.0f);
            }
        }
        break;
    }
    case kMouseMovement:
    {
        // Mouse movement is already a per-frame amount, so it is not multiplied by dt, and the
        // result is not limited to -1..1.
        const Vector3f& delta = input.GetMouseDelta();
        rawValue = axis == 0 ? delta.x : axis == 1 ? delta.y : delta.z;
        value = rawValue * sensitivity;
        break;
    }
    case kJoystickAxis:
    {
        rawValue = input.GetJoystickValue(joyNum, axis);
        // Sensitivity applies before the limits and the dead zone. Outside the dead zone the rest
        // is stretched so that the value starts at 0 at its edge and still reaches 1: with dead
        // 0.19, 0.595 gives 0.405 / 0.81 = 0.5.
        const float v = rawValue * sensitivity;
        if (v > 1.0f)
            value = 1.0f;
        else if (v < -1.0f)
            value = -1.0f;
        else if (v > -dead && v < dead)
            value = 0.0f;
        else if (v > 0.0f)
            value = (v - dead) / (1.0f - dead);
        else
            value = -((-v - dead) / (1.0f - dead));
        break;
    }
    case kWindowMovement:
        rawValue = input.GetWindowMovement(axis);
        value = rawValue * sensitivity;
        break;
    default:
        break;
    }

    // rawValue was computed afresh from the input, so it needs only this one flip, unlike value.
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

InputManager::InputManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
    , m_MouseDelta(0.0f, 0.0f, 0.0f)
    , m_MousePosition(0.0f, 0.0f)
    , m_WindowMovement{0.0f, 0.0f}
    , m_JoystickPos(kJoystickCount, std::vector<float>(kJoystickAxisCount, 0.0f))
    , m_TextFieldCursorPos(0.0f, 0.0f)
    , m_TextFieldInput(false)
    , m_ShouldQuit(false)
{
    GetKeyNameTable();
    // The bitsets must cover every code IsValidKey accepts, because the key methods test and set
    // bits after that check alone.
    m_CurrentKeyState.resize(kKeyCodeCount);
    m_ThisFrameKeyDown.resize(kKeyCodeCount);
    m_ThisFrameKeyUp.resize(kKeyCodeCount);
    MakeDefaultAxes();
}

void InputManager::Reset()
{
    GlobalGameManager::Reset();
    MakeDefaultAxes();
}

void InputManager::MakeDefaultAxes()
{
    m_Axes.clear();
    m_CompositionString.clear();

    // An empty button name becomes code 0, so unused buttons rely on key 0 staying up. The shared
    // rate sets the response time: 3 takes a third of a second from 0 to 1, while 1000 gets there
    // in one frame for any dt of at least 0.001.
    auto keys = [this](const char* name, const char* positive, const char* negative, const char* altPositive,
                       const char* altNegative, float gravitySensitivity, bool snap)
    {
        InputAxis axis(name);
        axis.positiveButton = GetKeyCodeByName(positive);
        axis.negativeButton = GetKeyCodeByName(negative);
        axis.altPositiveButton = GetKeyCodeByName(altPositive);
        axis.altNegativeButton = GetKeyCodeByName(altNegative);
        axis.gravity = gravitySensitivity;
        axis.sensitivity = gravitySensitivity;
        axis.snap = snap;
        m_Axes.push_back(axis);
    };
    auto movement = [this](const char* name, int type, int component, float sensitivity, float dead, bool invert)
    {
        InputAxis axis(name);
        axis.type = type;
        axis.axis = component;
        axis.sensitivity = sensitivity;
        axis.dead = dead;
        axis.invert = invert;
        m_Axes.push_back(axis);
    };

    keys("Horizontal", "right", "left", "d", "a", 3.0f, true);
    keys("Vertical", "up", "down", "w", "s", 3.0f, true);
    keys("Fire1", "left ctrl", "", "mouse 0", "", 1000.0f, false);
    keys("Fire2", "left alt", "", "mouse 1", "", 1000.0f, false);
    keys("Fire3", "left cmd", "", "mouse 2", "", 1000.0f, false);
    keys("Jump", "space", "", "", "", 1000.0f, false);
    movement("Mouse X", InputAxis::kMouseMovement, 0, 0.1f, 0.0f, false);
    movement("Mouse Y", InputAxis::kMouseMovement, 1, 0.1f, 0.0f, false);
    movement("Mouse ScrollWheel", InputAxis::kMouseMovement, 2, 0.1f, 0.0f, false);
    movement("Window Shake X", InputAxis::kWindowMovement, 0, 0.1f, 0.0f, false);
    movement("Window Shake Y", InputAxis::kWindowMovement, 1, 0.1f, 0.0f, false);
    // These repeat names used above, so GetAxis merges keyboard and joystick. joyNum keeps its
    // default, 0.
    movement("Horizontal", InputAxis::kJoystickAxis, 0, 1.0f, 0.19f, false);
    movement("Vertical", InputAxis::kJoystickAxis, 1, 1.0f, 0.19f, true);
    keys("Fire1", "joystick button 0", "", "", "", 1000.0f, false);
    keys("Fire2", "joystick button 1", "", "", "", 1000.0f, false);
    keys("Fire3", "joystick button 2", "", "", "", 1000.0f, false);
    keys("Jump", "joystick button 3", "", "", "", 1000.0f, false);
}

// Testing the pressed bit as well keeps a tap visible: a key that goes down and up between two
// frames is no longer held, yet axes and scripts still see it until EndFrame.
bool InputManager::GetKey(int key) const
{
    return IsValidKey(key) && (m_CurrentKeyState.test(key) || m_ThisFrameKeyDown.test(key));
}

bool InputManager::GetKeyDown(int key) const
{
    return IsValidKey(key) && m_ThisFrameKeyDown.test(key);
}

bool InputManager::GetKeyUp(int key) const
{
    return IsValidKey(key) && m_ThisFrameKeyUp.test(key);
}

void InputManager::SetKeyState(int key, bool down)
{
    if (!IsValidKey(key))
        return;
    // Read before the held bit changes below, so a repeated down call for a held key does not
    // count as a new press. Down and up within one frame leave both the pressed and the released
    // mark set.
    const bool held = m_CurrentKeyState.test(key);
    if (down && !held)
        m_ThisFrameKeyDown.set(key);
    if (!down && held)
        m_ThisFrameKeyUp.set(key);
    m_CurrentKeyState.set(key, down);
}

int InputManager::GetKeyCodeByName(const std::string& name)
{
    const KeyNameTable& table = GetKeyNameTable();
    auto found = table.codes.find(name);
    return found == table.codes.end() ? 0 : found->second;
}

std::string InputManager::GetKeyName(int key)
{
    return IsValidKey(key) ? GetKeyNameTable().names[key] : std::string();
}

float InputManager::GetAxis(const std::string& name) const
{
    float result = 0.0f;
    // Magnitudes are compared but the signed value is returned: 0.4 from the keyboard and -0.7
    // from the joystick give -0.7.
    for (const InputAxis& axis : m_Axes)
        if (axis.m_Name == name && std::fabs(axis.value) > std::fabs(result))
            result = axis.value;
    return result;
}

void InputManager::ProcessAxes()
{
    const TimeManager* time = GetTimeManager();
    // Without a time manager the step is 0: button axes neither climb nor fall, though snapping,
    // mouse and joystick axes still respond.
    ProcessAxes(time ? time->GetDeltaTime() : 0.0f);
}

// Call once per frame, since button axes accumulate and a second call would move them twice.
void InputManager::ProcessAxes(float dt)
{
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, dt);
}

float InputManager::GetJoystickValue(int joystick, int axis) const
{
    if (joystick < 0 || joystick >= kJoystickCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0.0f;
    return m_JoystickPos[joystick][axis];
}

void InputManager::SetJoystickValue(int joystick, int axis, float value)
{
    if (joystick < 0 || joystick >= kJoystickCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    m_JoystickPos[joystick][axis] = value;
}

// Must run after the frame's readers and before new input arrives; otherwise a press would be
// reported again in the next frame. Held keys and joystick positions are lasting states and
// remain.
void InputManager::EndFrame()
{
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    m_MouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
    m_WindowMovement[0] = m_WindowMovement[1] = 0.0f;
    m_InputString.clear();
}

void InputManager::ResetInputState()
{
    for (InputAxis& axis : m_Axes)
        axis.value = axis.rawValue = 0.0f;
    // Held keys are dropped without a released mark, so GetKeyUp does not report them. A later
    // down call for such a key counts as a new press.
    m_CurrentKeyState.reset();
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    for (std::vector<float>& joystick : m_JoystickPos)
        for (float& value : joystick)
            value = 0.0f;
    m_MouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
    m_WindowMovement[0] = m_WindowMovement[1] = 0.0f;
}

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the axis configuration is stored; key, mouse and joystick state is not.
    transfer.Transfer(m_Axes, "m_Axes", 2048);
}
MIREL_IMPLEMENT_TRANSFER(InputManager)

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(kInputManagerSlot));
}

InputManager& GetInputManager()
{
    // There is no null check, so callers must be sure the manager is loaded, or use
    // GetInputManagerPtr and test the result.
    return *GetInputManagerPtr();
}

} // namespace Mirel
