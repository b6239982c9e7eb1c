/*
 * Finds sibling components by going from a managed component to its native one, then to its game
 * object, and searching there. Both lookups share one resolving step, which has already raised an
 * exception when it gives null, so they return null without raising a second one.
 */
#include "Runtime/ExportGenerated/MirelEngineComponent.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace Mirel
{

namespace
{

// The game object of the call's component. Raises (and gives null) when the
// component is dead or stands on no game object.
GameObject* ResolveAttachedGameObject(MonoObject* self)
{
    Component* component = ScriptingObjectToObjectOrRaise<Component>(self);
    if (!component)
        return nullptr;
    GameObject* gameObject = component->GetGameObjectPtr();
    // A live component can still lack a game object, so this failure has a message of its own; the
    // null then goes on to the caller.
    if (!gameObject)
        RaiseMirelException("The component is not attached to any game object!");
    return gameObject;
}

} // namespace

MonoObject* Component_SiblingOfClassID(MonoObject* self, int classID)
{
    GameObject* gameObject = ResolveAttachedGameObject(self);
    if (!gameObject)
        return nullptr;
    return GetManagedWrapper(gameObject->QueryComponentByClassID(classID));
}

MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoObject* managedType)
{
    GameObject* gameObject = ResolveAttachedGameObject(self);
    if (!gameObject)
        return nullptr;
    return GetComponentOfManagedType(*gameObject, managedType);
}

} // namespace Mirel
