#pragma once

namespace Mirel
{

class GameManager;

// The manager slots: one per manager kind, filled as managers are loaded or created.
enum ManagerSlot
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kRenderManagerSlot = 6,
    kTimeManagerSlot = 7,
    kAnimationManagerSlot = 8,
    kDelayedCallManagerSlot = 9,
    kPhysicsManagerSlot = 10,
    kBuildSettingsSlot = 11,
    kNotificationManagerSlot = 12,
    kQualitySettingsSlot = 13,
    kResourceManagerSlot = 14,
    kNetworkManagerSlot = 15,
    kMasterServerInterfaceSlot = 16,
    kSceneSlot = 17,
    kRenderSettingsSlot = 18,
    kHaloManagerSlot = 19,
    kLightmapSettingsSlot = 20,
    kManagerCount = 21,
    kGlobalManagerCount = 17,
};

struct ManagerContext
{
    GameManager* m_Managers[kManagerCount];
    // The class ID expected in each slot, -1 when that class is not registered.
    int m_ManagerClassIDs[kManagerCount];

    // Sets every slot's class ID from its class name; run once after the
    // classes are registered.
    void InitializeClassIDs();
    static const char* GetSlotClassName(int index);
};

ManagerContext& GetManagerContext();
// The manager in a slot (0 to 20), or null; out-of-range indexes give null.
GameManager* GetManagerPtrFromContext(int index);
inline GameManager* GetManagerFromContext(int index)
{
    return GetManagerPtrFromContext(index);
}
inline GameManager* GetGameManagerIfExists(int index)
{
    return GetManagerPtrFromContext(index);
}
void SetManagerPtrInContext(int index, GameManager* manager);
inline void SetManagerInContext(int index, GameManager* manager)
{
    SetManagerPtrInContext(index, manager);
}

} // namespace Mirel
