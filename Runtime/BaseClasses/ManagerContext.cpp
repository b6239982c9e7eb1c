/*
 * Keeps one manager pointer per slot inside the core state and finds, from a parallel list of
 * class names, the class ID that belongs in each slot. Setting a slot stores the pointer and does
 * nothing to the manager that was there before. A manager's destructor takes it out again, so a
 * slot does not outlive its manager. The accessors expect the core state to exist.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/CoreState.h"
#include "Runtime/BaseClasses/GameManager.h"

namespace Mirel
{

namespace
{
// The position is the slot number, so the order must follow ManagerSlot: entry 7, TimeManager, is
// kTimeManagerSlot.
const char* const kSlotClassNames[kManagerCount] = {
    "PlayerSettings",      "InputManager",          "TagManager",
    "AudioManager",        "ScriptMapper",          "MonoManager",
    "RenderManager",       "TimeManager",           "AnimationManager",
    "DelayedCallManager",  "PhysicsManager",        "BuildSettings",
    "NotificationManager", "QualitySettings",       "ResourceManager",
    "NetworkManager",      "MasterServerInterface", "Scene",
    "RenderSettings",      "HaloManager",           "LightmapSettings",
};
} // namespace

void ManagerContext::InitializeClassIDs()
{
    for (int i = 0; i < kManagerCount; ++i)
        m_ManagerClassIDs[i] = -1;
    for (int i = 0; i < kManagerCount; ++i)
        m_ManagerClassIDs[i] = Object::CStringToClassID(kSlotClassNames[i]);
}

const char* ManagerContext::GetSlotClassName(int index)
{
    return (index >= 0 && index < kManagerCount) ? kSlotClassNames[index] : "";
}

ManagerContext& GetManagerContext()
{
    return gCoreState->managers;
}

GameManager* GetManagerPtrFromContext(int index)
{
    if (index < 0 || index >= kManagerCount)
        return nullptr;
    return gCoreState->managers.m_Managers[index];
}

void SetManagerPtrInContext(int index, GameManager* manager)
{
    if (index < 0 || index >= kManagerCount)
        return;
    gCoreState->managers.m_Managers[index] = manager;
}

GameManager::~GameManager()
{
    // A manager that outlives the core's state is in no slot.
    CoreState* state = gCoreState.TryGet();
    if (state == nullptr)
        return;
    // Runs on after a match, so a manager stored in several slots leaves none of them dangling.
    for (int i = 0; i < kManagerCount; ++i)
    {
        if (state->managers.m_Managers[i] == this)
            state->managers.m_Managers[i] = nullptr;
    }
}

} // namespace Mirel
