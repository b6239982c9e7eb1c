#include "Runtime/ExportGenerated/MirelEngineComponent.h"

#include "Runtime/BaseClasses/Behaviour.h"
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
    if (!gameObject)
        RaiseMirelException("The component is not attached to any game object!");
    return gameObject;
}

MonoObject* SiblingOfClass(MonoObject* self, int classID)
{
    GameObject* gameObject = ResolveAttachedGameObject(self);
    if (!gameObject)
        return nullptr;
    return GetManagedWrapper(gameObject->QueryComponentByClassID(classID));
}

} // namespace

MonoObject* Component_Get_Custom_PropGameObject(MonoObject* self)
{
    Component* component = ScriptingObjectToObjectOrRaise<Component>(self);
    if (!component)
        return nullptr;
    return GetManagedWrapper(component->GetGameObjectPtr());
}

MonoObject* Component_Get_Custom_PropTransform(MonoObject* self)
{
    return SiblingOfClass(self, Transform::kClassID);
}

MonoObject* Component_Get_Custom_PropCamera(MonoObject* self)
{
    return SiblingOfClass(self, kCameraClassID);
}

MonoObject* Component_Get_Custom_PropRigidbody(MonoObject* self)
{
    return SiblingOfClass(self, kRigidbodyClassID);
}

MonoObject* Component_Get_Custom_PropRenderer(MonoObject* self)
{
    return SiblingOfClass(self, kRendererClassID);
}

MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoObject* managedType)
{
    GameObject* gameObject = ResolveAttachedGameObject(self);
    if (!gameObject)
        return nullptr;
    return GetComponentOfManagedType(*gameObject, managedType);
}

MonoBoolean Behaviour_Get_Custom_PropEnabled(MonoObject* self)
{
    Behaviour* behaviour = ScriptingObjectToObjectOrRaise<Behaviour>(self);
    if (!behaviour)
        return 0;
    return behaviour->GetEnabled() ? 1 : 0;
}

void Behaviour_Set_Custom_PropEnabled(MonoObject* self, MonoBoolean value)
{
    Behaviour* behaviour = ScriptingObjectToObjectOrRaise<Behaviour>(self);
    if (!behaviour)
        return;
    behaviour->SetEnabled(value != 0);
}

} // namespace Mirel
