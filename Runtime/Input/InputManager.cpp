#include "Runtime/Input/InputManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"

namespace Mirel
{

InputManager::InputManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
{
    m_CurrentKeyState.resize(kKeyCodeCount);
    m_ThisFrameKeyDown.resize(kKeyCodeCount);
    m_ThisFrameKeyUp.resize(kKeyCodeCount);
}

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
    const bool held = m_CurrentKeyState.test(key);
    if (down && !held)
        m_ThisFrameKeyDown.set(key);
    if (!down && held)
        m_ThisFrameKeyUp.set(key);
    m_CurrentKeyState.set(key, down);
}

void InputManager::EndFrame()
{
    for (int key = 0; key < kKeyCodeCount; ++key)
    {
        m_ThisFrameKeyDown.set(key, false);
        m_ThisFrameKeyUp.set(key, false);
    }
    m_MouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(kInputManagerSlot));
}

InputManager& GetInputManager()
{
    return *GetInputManagerPtr();
}

} // namespace Mirel
