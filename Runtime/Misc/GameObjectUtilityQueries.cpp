// Finding game objects and components: by tag, the main camera, a script by
// class; messages to every game object, and descriptions for reports.

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GameObjectUtilityImpl.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"
#include "Runtime/Utilities/StringUtility.h"

#include <vector>

namespace Mirel
{

// Lookups by tag and for the main camera walk the tagged list of GetActiveGameObjectLists() in its
// order, so a game object outside that list is not found whatever its tag. Message delivery starts
// from the loaded game objects instead and works by instance ID, because a receiver may destroy
// others. Script lookups and descriptions ask the script component bridge; without one, a script
// lookup gives null and a description falls back to the class name.
GameObject* FindGameObjectWithTag(uint16_t tag)
{
    for (ListNode<GameObject>& node : GetActiveGameObjectLists().tagged)
    {
        if (node.GetData()->GetTag() == tag)
            return node.GetData();
    }
    return nullptr;
}

// Matches are appended in list order and out is not cleared, so a caller that reuses a vector
// keeps its earlier entries.
void FindGameObjectsWithTag(uint16_t tag, std::vector<GameObject*>& out)
{
    for (ListNode<GameObject>& node : GetActiveGameObjectLists().tagged)
    {
        if (node.GetData()->GetTag() == tag)
            out.push_back(node.GetData());
    }
}

Component* FindMainCamera()
{
    const int cameraClassID = Object::CStringToClassID("Camera");
    // A negative ID means the name gave no class, so the search ends before the ID reaches the
    // derivation check.
    if (cameraClassID < 0)
        return nullptr;
    for (ListNode<GameObject>& node : GetActiveGameObjectLists().tagged)
    {
        GameObject* gameObject = node.GetData();
        if (gameObject->GetTag() != kMainCameraTag)
            continue;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (!Object::IsClassIDDerivedFromChecked(gameObject->GetComponentClassIDAtIndex(i), cameraClassID))
                continue;
            Component* camera = gameObject->GetComponentPtrAtIndex(i);
            // A disabled camera does not end the search: later components, then later game objects
            // with the tag, are still tried.
            if (camera && IsComponentEnabled(*camera))
                return camera;
        }
    }
    return nullptr;
}

void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data)
{
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(GameObject::kClassID, &gameObjects);
    // The set fixes the receivers before the first delivery and sorts them: IDs 30, -4 and 12 are
    // served as -4, 12, 30. A game object that a receiver creates or activates is not added.
    std::set<int> active;
    for (Object* object : gameObjects)
    {
        if (static_cast<GameObject*>(object)->IsActive())
            active.insert(object->GetInstanceID());
    }
    for (int instanceID : active)
    {
        GameObject* gameObject = ObjectCast<GameObject>(Object::LookupInstanceIDNoLock(instanceID));
        if (gameObject && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}

Component* FindScriptComponentByClass(GameObject& gameObject, int classID, Object* script)
{
    // For other classes the script argument is ignored.
    if (classID != kMonoBehaviourClassID)
        return gameObject.QueryComponentByClassID(classID);
    ScriptComponentBridge* bridge = GetScriptComponentBridge();
    if (!script || !bridge)
        return nullptr;
    const ScriptingClassPtr scriptClass = bridge->DescribeScript(*script).managedClass;
    if (!scriptClass)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsClassIDDerivedFromChecked(gameObject.GetComponentClassIDAtIndex(i), kMonoBehaviourClassID))
            continue;
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (!component)
            continue;
        // The instance's own class is compared, so a script derived from the requested one matches
        // too; the first match in component order wins.
        const ScriptingClassPtr instanceClass = bridge->GetBehaviourInstanceClass(*component);
        if (instanceClass && bridge->IsSubclassOf(instanceClass, scriptClass))
            return component;
    }
    return nullptr;
}

std::string GetComponentDescription(Component& component)
{
    if (IsScriptComponent(component))
    {
        if (ScriptComponentBridge* bridge = GetScriptComponentBridge())
        {
            if (Object* script = bridge->GetBehaviourScript(component))
                return std::string(script->GetName()) + " (Script)";
        }
    }
    return Object::GetClassName(&component);
}

std::string GetObjectDescription(Object* object)
{
    if (!object)
        return "null";
    std::string typeName;
    ScriptComponentBridge* bridge = GetScriptComponentBridge();
    // The class ID test comes first because it is what makes the downcast to Component valid.
    if (bridge && IsScriptComponent(*object))
        typeName = bridge->GetScriptFullName(static_cast<Component&>(*object));
    else
        typeName = "MirelEngine." + Object::GetClassName(object);
    return Format("%s (%s)", object->GetName(), typeName.c_str());
}

} // namespace Mirel
