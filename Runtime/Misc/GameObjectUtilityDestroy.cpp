// Destroying game objects and components: whether a component may go, the
// handlers told top down and the hierarchy destroyed bottom up.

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

#include <utility>
#include <vector>

namespace Mirel
{

namespace
{

// Whether the instance ID still gives the object (a handler may have destroyed it).
bool StillExists(int instanceID, const Object* object)
{
    return Object::LookupInstanceIDNoLock(instanceID) == object;
}

// Both walks below keep the path from the top game object in a vector
// rather than on the native stack, so that a hierarchy of any depth is
// destroyed.

// Top down, each game object before its children, in child order; the
// children are those a game object has after its own handlers ran.
void WillDestroyHierarchy(GameObject& top)
{
    // Per level of the path: the child IDs and the next one to visit.
    std::vector<std::pair<std::vector<int>, size_t>> path;
    auto visit = [&path](GameObject& gameObject)
    {
        const int instanceID = gameObject.GetInstanceID();
        gameObject.WillDestroyGameObject();
        if (StillExists(instanceID, &gameObject))
            path.emplace_back(ChildGameObjectIDs(gameObject), 0);
    };
    visit(top);
    while (!path.empty())
    {
        std::pair<std::vector<int>, size_t>& level = path.back();
        if (level.second >= level.first.size())
        {
            path.pop_back();
            continue;
        }
        const int childID = level.first[level.second++];
        if (GameObject* child = ObjectCast<GameObject>(Object::LookupInstanceIDNoLock(childID)))
            visit(*child);
    }
}

// A game object's components in list order, then the game object.
void DestroyGameObjectAndComponents(GameObject& gameObject)
{
    // By instance ID: a component's destruction may not take another with it,
    // but nothing is called through a pointer that could be stale.
    std::vector<int> componentIDs;
    for (const GameObject::ComponentPair& entry : gameObject.GetComponentContainer())
        componentIDs.push_back(entry.second.GetInstanceID());
    gameObject.GetComponentContainerInternal().clear();
    for (int componentID : componentIDs)
    {
        if (Object* component = Object::LookupInstanceIDNoLock(componentID))
            DestroySingleObject(component);
    }
    DestroySingleObject(&gameObject);
}

// Bottom up: each child's subtree in child order (the children a game object
// had when its turn came), then the game object itself.
void DestroyHierarchyBottomUp(GameObject& top)
{
    struct Level
    {
        GameObject* gameObject;
        std::vector<int> childIDs;
        size_t next;
    };
    std::vector<Level> path;
    path.push_back(Level{&top, ChildGameObjectIDs(top), 0});
    while (!path.empty())
    {
        Level& level = path.back();
        if (level.next < level.childIDs.size())
        {
            const int childID = level.childIDs[level.next++];
            if (GameObject* child = ObjectCast<GameObject>(Object::LookupInstanceIDNoLock(childID)))
                path.push_back(Level{child, ChildGameObjectIDs(*child), 0});
            continue;
        }
        GameObject* gameObject = level.gameObject;
        path.pop_back();
        DestroyGameObjectAndComponents(*gameObject);
    }
}

} // namespace

std::vector<int> ChildGameObjectIDs(GameObject& gameObject)
{
    std::vector<int> ids;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (!transform)
        return ids;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        if (child && child->GetGameObjectPtr())
            ids.push_back(child->GetGameObjectInstanceID());
    }
    return ids;
}

bool CanRemoveComponent(Component& component, std::string* text)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (!gameObject || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const int classID = component.GetClassIDVirtual();
    if (classID == kTransformClassID)
    {
        if (text)
        {
            *text = "Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' "
                    "on the game object instead. Destroying the transform component is not allowed.";
        }
        return false;
    }

    ScriptComponentBridge* bridge = GetScriptComponentBridge();
    const ScriptingClassPtr ownScriptClass =
        bridge && IsScriptComponent(component) ? bridge->GetBehaviourScriptClass(component) : nullptr;

    std::string dependents;
    auto addDependent = [&dependents](const std::string& name)
    {
        if (!dependents.empty())
            dependents += ", ";
        dependents += name;
    };
    int sameKind = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int entryClassID = gameObject->GetComponentClassIDAtIndex(i);
        if (GetRequiredComponents(entryClassID).count(classID))
            addDependent(Object::ClassIDToString(entryClassID));

        Component* entry = gameObject->GetComponentPtrAtIndex(i);
        const ScriptingClassPtr scriptClass = bridge && entry && entryClassID == kMonoBehaviourClassID
                                                  ? bridge->GetBehaviourScriptClass(*entry)
                                                  : nullptr;
        if (scriptClass)
        {
            for (const ScriptRequiredType& type : bridge->GetRequiredComponents(scriptClass))
            {
                if (IsComponentOfManagedClass(component, type.managedClass))
                    addDependent(bridge->GetClassName(scriptClass) + " (Script)");
            }
            if (ownScriptClass == scriptClass)
                ++sameKind;
        }
        else if (entryClassID == classID)
        {
            ++sameKind;
        }
    }

    if (dependents.empty() || sameKind > 1)
    {
        if (text)
            text->clear();
        return true;
    }
    if (text)
    {
        *text = Format("Can't remove %s because %s depends on it", GetComponentDescription(component).c_str(),
                       dependents.c_str());
    }
    return false;
}

void DestroyObjectHighLevel(Object* object, bool skipDependencyCheck)
{
    const int instanceID = object ? object->GetInstanceID() : 0;
    if (GetDisableImmediateDestruction())
    {
        ReportError("Destroying object immediately is not permitted during physics trigger and contact callbacks. "
                    "You must use Destroy instead.",
                    kImmediateDestructionDisabledLine, instanceID);
        return;
    }
    if (!object)
        return;

    if (Component* component = ObjectCast<Component>(object))
    {
        ScriptComponentBridge* bridge = GetScriptComponentBridge();
        if (bridge && IsScriptComponent(*component) && bridge->IsBehaviourBeingDestroyed(*component))
        {
            ReportError(kDestroyedTwiceMessage, kBehaviourDestroyedTwiceLine, instanceID);
            return;
        }
        GameObject* gameObject = component->GetGameObjectPtr();
        if (!gameObject)
        {
            component->WillDestroyComponent();
            if (StillExists(instanceID, component))
                DestroySingleObject(component);
            return;
        }
        if (gameObject->IsDestroying())
        {
            ReportError(kDestroyedTwiceMessage, kComponentOfDestroyedGameObjectLine, instanceID);
            return;
        }
        if (!skipDependencyCheck)
        {
            std::string text;
            if (!CanRemoveComponent(*component, &text))
            {
                ReportError(text, kCannotRemoveComponentLine, instanceID);
                return;
            }
        }
        if (gameObject->IsActive())
        {
            component->Deactivate(2);
            if (!StillExists(instanceID, component))
                return;
        }
        component->WillDestroyComponent();
        if (!StillExists(instanceID, component))
            return;
        // The handlers may have moved the component; it is looked for anew.
        GameObject* owner = component->GetGameObjectPtr();
        const int index = owner ? owner->GetComponentIndex(component) : -1;
        if (index < 0)
            ReportError("Component Removing internal failure", kComponentRemovingFailureLine, instanceID);
        else
            owner->RemoveComponentAtIndex(index);
        DestroySingleObject(component);
        return;
    }

    if (GameObject* gameObject = ObjectCast<GameObject>(object))
    {
        if (gameObject->IsDestroying())
        {
            ReportError(kDestroyedTwiceMessage, kGameObjectDestroyedTwiceLine, instanceID);
            return;
        }
        DestroyGameObjectImmediate(*gameObject);
        return;
    }

    DestroySingleObject(object);
}

void DestroyGameObjectImmediate(GameObject& gameObject)
{
    const int instanceID = gameObject.GetInstanceID();
    WillDestroyHierarchy(gameObject);
    if (!StillExists(instanceID, &gameObject))
        return;
    if (Transform* transform = gameObject.QueryComponent<Transform>())
        transform->RemoveFromParent();
    DestroyHierarchyBottomUp(gameObject);
}

} // namespace Mirel
