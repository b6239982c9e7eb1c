#include "Runtime/Export/GameObjectExport.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>
#include <vector>

namespace Mirel
{

namespace
{

// Disables every behaviour of the game object. Disabling runs scripts, which
// may add, remove or destroy components: the count is read again each time
// and the game object looked up again by its instance ID.
void DisableBehavioursOf(int gameObjectID)
{
    for (int i = 0;; ++i)
    {
        GameObject* gameObject = ObjectCast<GameObject>(PPtrToObject(gameObjectID));
        if (!gameObject || i >= gameObject->GetComponentCount())
            return;
        if (Behaviour* behaviour = ObjectCast<Behaviour>(gameObject->GetComponentPtrAtIndex(i)))
            behaviour->SetEnabled(false);
    }
}

} // namespace

MonoObject* AddComponentByName(GameObject& gameObject, MonoString* name)
{
    const std::string className = ConvertManagedString(name);
    std::string error;
    Component* component = AddComponentByClassName(gameObject, className.c_str(), &error);
    if (!component)
    {
        // A refused requirement was logged by the add already and leaves no text.
        if (!error.empty())
            ReportLogMessageString(error, 0, MIREL_SOURCE_FILE, __LINE__, kLogModeInfo, gameObject.GetInstanceID(), 0);
        return nullptr;
    }
    return GetManagedWrapper(component);
}

GameObject* CreateGameObjectWithTransform(MonoString* name)
{
    const std::string objectName = name ? ConvertManagedString(name) : std::string("New Game Object");
    return CreateGameObjectWithComponents(objectName.c_str(), "Transform", nullptr);
}

void DestroyObjectFromScript(int instanceID, float delay)
{
    if (!IsGamePlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                    "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = instanceID != 0 ? PPtrToObject(instanceID) : nullptr;
    if (!object)
        return;

    if (!(delay > 0.0f))
    {
        if (Behaviour* behaviour = ObjectCast<Behaviour>(object))
        {
            behaviour->SetEnabled(false);
        }
        else if (ObjectCast<GameObject>(object))
        {
            DisableBehavioursOf(instanceID);
            // The children as they are after the object's own OnDisable
            // calls, which may have moved them or destroyed the object.
            if (GameObject* gameObject = ObjectCast<GameObject>(PPtrToObject(instanceID)))
                for (int child : ChildGameObjectIDs(*gameObject))
                    DisableBehavioursOf(child);
        }
        // A script run by the disabling may have destroyed it already.
        object = PPtrToObject(instanceID);
    }
    DestroyObjectDelayed(object, delay);
}

} // namespace Mirel
