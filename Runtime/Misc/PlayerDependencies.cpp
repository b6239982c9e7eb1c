#include "Runtime/Misc/PlayerDependencies.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>

namespace Mirel
{

namespace
{

PlayerDependencies gDefaultDependencies;
PlayerDependencies* gInstalledDependencies = nullptr;

// Every empty slot of [first, last] whose class is registered gets a
// default-made manager.
void CreateDefaultManagers(int first, int last)
{
    ManagerContext& context = GetManagerContext();
    for (int slot = first; slot <= last; ++slot)
    {
        if (context.m_Managers[slot] != nullptr || context.m_ManagerClassIDs[slot] < 0)
            continue;
        Object* object = Object::Produce(context.m_ManagerClassIDs[slot]);
        GameManager* manager = dynamic_cast<GameManager*>(object);
        if (manager == nullptr)
        {
            if (object)
                DestroySingleObject(object);
            continue;
        }
        manager->Reset();
        manager->CheckConsistency();
        SetManagerPtrInContext(slot, manager);
        manager->AwakeObject(kDidLoadFromDisk);
    }
}

} // namespace

PlayerDependencies& GetPlayerDependencies()
{
    return gInstalledDependencies ? *gInstalledDependencies : gDefaultDependencies;
}

PlayerDependencies* SetPlayerDependencies(PlayerDependencies* dependencies)
{
    PlayerDependencies* previous = gInstalledDependencies;
    gInstalledDependencies = dependencies;
    return previous;
}

std::string PlayerDependencies::PreloadGlobalManagers(const char* path)
{
    // Player settings, input manager, build settings, render manager, quality settings.
    for (int slot :
         {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kRenderManagerSlot, kQualitySettingsSlot})
        CreateDefaultManagers(slot, slot);
    return std::string();
}

std::string PlayerDependencies::PlayerLoadGlobalManagers(const char* path)
{
    CreateDefaultManagers(0, kGlobalManagerCount - 1);
    return std::string();
}

void PlayerDependencies::CreateEngineSingletons()
{
    if (GetGUIManagerPtr() == nullptr)
        SetGUIManager(new GUIManager());
}

void PlayerDependencies::DeleteEngineSingletons()
{
    delete GetGUIManagerPtr();
    SetGUIManager(nullptr);
}

void PlayerDependencies::DestroyObjectHighLevel(Object* object)
{
    GameObject* gameObject = dynamic_cast<GameObject*>(object);
    if (gameObject == nullptr)
    {
        DestroySingleObject(object);
        return;
    }
    gameObject->WillDestroyGameObject();
    std::vector<Object*> components;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (Component* component = gameObject->GetComponentPtrAtIndex(i))
            components.push_back(component);
    for (Object* component : components)
        DestroySingleObject(component);
    DestroySingleObject(gameObject);
}

void PlayerDependencies::SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data)
{
    std::vector<int> instanceIDs;
    Object::FindAllDerivedObjects(GameObject::kClassID, &instanceIDs);
    std::sort(instanceIDs.begin(), instanceIDs.end());
    for (int instanceID : instanceIDs)
        if (GameObject* gameObject = dynamic_cast<GameObject*>(Object::LookupInstanceID(instanceID)))
            gameObject->SendMessageAny(message, data);
}

void PlayerDependencies::ExitProcess(int status)
{
    FlushPendingConsoleOutput();
    std::fflush(stdout);
    std::exit(status);
}

} // namespace Mirel
