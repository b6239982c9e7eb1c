/*
 * Answers script queries about keys, mouse buttons, axes, touches and acceleration without
 * changing any input state. Key and mouse queries end in the same three InputManager tests, chosen
 * by a member pointer, since mouse buttons are key codes too. Where the manager is missing, its
 * queries read as no input: false, 0 or a zero vector. Touches and acceleration come from free
 * functions and do not need the manager.
 */
#include "Runtime/ExportGenerated/MirelEngineInput.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoUtility.h"

namespace Mirel
{

namespace
{

// The key code of a name; 0, with the exception raised, for a name that
// names no key.
int KeyCodeOrRaise(MonoString* name)
{
    const std::string text = ConvertManagedString(name);
    const int code = InputManager::GetKeyCodeByName(text);
    if (code == 0)
        RaiseMirelException("Input Key named: %s is unknown", text.c_str());
    return code;
}

// The key of mouse button n, 323 + n; 0 when that is no key code (the key
// bits hold only the codes below 530).
int MouseButtonKey(int button)
{
    // Widened before adding, so that a huge button number cannot overflow int. Button 0 gives 323
    // and button 206 gives 529, the last key code; button 207 gives 530 and is turned into 0.
    const long long key = kMouseButton0Key + static_cast<long long>(button);
    return key >= 1 && key < kKeyCodeCount ? int(key) : 0;
}

// The name is looked up before the manager is fetched, so an unknown name raises even when there
// is no manager. The code is tested again afterwards because the failed lookup still returns, with
// 0.
template <bool (InputManager::*Query)(int) const>
MonoBoolean KeyByName(MonoString* name)
{
    const int code = KeyCodeOrRaise(name);
    const InputManager* input = GetInputManagerPtr();
    return code != 0 && input && (input->*Query)(code);
}

// Unlike an unknown key name, a button without a key code raises nothing and reads as false.
template <bool (InputManager::*Query)(int) const>
MonoBoolean MouseButton(int button)
{
    const int key = MouseButtonKey(button);
    const InputManager* input = GetInputManagerPtr();
    return key != 0 && input && (input->*Query)(key);
}

} // namespace

MonoBoolean Input_CUSTOM_GetKeyString(MonoString* name)
{
    return KeyByName<&InputManager::GetKey>(name);
}

MonoBoolean Input_CUSTOM_GetKeyDownString(MonoString* name)
{
    return KeyByName<&InputManager::GetKeyDown>(name);
}

MonoBoolean Input_CUSTOM_GetKeyUpString(MonoString* name)
{
    return KeyByName<&InputManager::GetKeyUp>(name);
}

MonoBoolean Input_CUSTOM_GetKeyUpInt(int key)
{
    // Tested before the range check, so code 0 answers false without raising and without asking
    // the manager.
    if (key == 0)
        return false;
    if (key < 0 || key >= kKeyCodeCount)
    {
        RaiseMirelException("Invalid KeyCode enum.");
        return false;
    }
    const InputManager* input = GetInputManagerPtr();
    return input && input->GetKeyUp(key);
}

float Input_CUSTOM_GetAxis(MonoString* name)
{
    const InputManager* input = GetInputManagerPtr();
    return input ? input->GetAxis(ConvertManagedString(name)) : 0.0f;
}

MonoBoolean Input_CUSTOM_GetMouseButton(int button)
{
    return MouseButton<&InputManager::GetKey>(button);
}

MonoBoolean Input_CUSTOM_GetMouseButtonDown(int button)
{
    return MouseButton<&InputManager::GetKeyDown>(button);
}

MonoBoolean Input_CUSTOM_GetMouseButtonUp(int button)
{
    return MouseButton<&InputManager::GetKeyUp>(button);
}

Vector3f Input_Get_Custom_PropMousePosition()
{
    const InputManager* input = GetInputManagerPtr();
    if (!input)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Vector2f& position = input->GetMousePosition();
    // The position is two-dimensional; z is filled with 0 for the script's vector.
    return Vector3f(position.x, position.y, 0.0f);
}

Vector3f Input_Get_Custom_PropAcceleration()
{
    return GetAcceleration();
}

TouchRecord Input_CUSTOM_GetTouch(int index)
{
    // Zeroed first, so that the paths that raise still return a defined record.
    TouchRecord touch{};
    if (index < 0 || index >= GetTouchCount())
    {
        RaiseMirelException("Index out of bounds.");
        return touch;
    }
    // The index has passed the range check, so a failure here is reported as an internal error and
    // not as a bad index.
    if (!GetTouch(index, touch))
        RaiseMirelException("Internal error.");
    return touch;
}

} // namespace Mirel
