#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/GameManager.h"

namespace Mirel
{

namespace
{
// Zero-filled by static initialisation.
ManagerContext gContext;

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
    return gContext;
}

GameManager* GetManagerPtrFromContext(int index)
{
    if (index < 0 || index >= kManagerCount)
        return nullptr;
    return gContext.m_Managers[index];
}

void SetManagerPtrInContext(int index, GameManager* manager)
{
    if (index < 0 || index >= kManagerCount)
        return;
    gContext.m_Managers[index] = manager;
}

void ResetManagerContextForTests()
{
    gContext = ManagerContext();
}

GameManager::~GameManager()
{
    for (int i = 0; i < kManagerCount; ++i)
    {
        if (gContext.m_Managers[i] == this)
            gContext.m_Managers[i] = nullptr;
    }
}

} // namespace Mirel
