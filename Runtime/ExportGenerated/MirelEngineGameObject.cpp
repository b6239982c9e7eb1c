/*
 * Implements the script calls of the game object class: creation, components, tags, lookup,
 * activation and messages. Instance calls mostly resolve the managed self first and return null,
 * zero or nothing when that fails, then hand the work to shared helpers. Tag calls translate the
 * name to a number before using it, and a negative number ends the call. Native results go back to
 * scripts as managed wrappers, strings or arrays.
 */
#include "Runtime/ExportGenerated/MirelEngineGameObject.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingState.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

// Looks the component up by its numeric class ID instead of a managed type or script name, and
// passes the query result straight on to be wrapped.
MonoObject* GameObject_ComponentOfClassID(MonoObject* self, int classID)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    if (!gameObject)
        return nullptr;
    return GetManagedWrapper(gameObject->QueryComponentByClassID(classID));
}

void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* self, MonoString* name)
{
    // Only a plain null check is possible here: the wrapper has no native object until it is bound
    // at the end, so resolving self as the other calls do would fail for a new object.
    if (!self)
    {
        RaiseNullException();
        return;
    }
    GameObject* gameObject = CreateGameObjectWithTransform(name);
    // Binding is what links the managed object to its native one. If creation gave nothing, self
    // is left unbound.
    if (gameObject)
        BindManagedWrapper(self, gameObject);
}

MonoObject* GameObject_CUSTOM_AddComponent(MonoObject* self, MonoString* className)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    if (!gameObject)
        return nullptr;
    return AddComponentByName(*gameObject, className);
}

MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self, MonoObject* componentType)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    if (!gameObject)
        return nullptr;
    return AddComponentByManagedType(*gameObject, componentType);
}

MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* tag)
{
    const int tagID = TagNameToID(tag);
    // The check has to come before the cast to 16 bits: -1 would turn into 65535 and be searched
    // for as if it were a real tag.
    if (tagID < 0)
        return nullptr;
    return GetManagedWrapper(FindGameObjectWithTag(uint16_t(tagID)));
}

MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* tag)
{
    const int tagID = TagNameToID(tag);
    // An undefined tag gives a null array, which is a different path from a defined tag that no
    // object carries; that one still goes through array creation.
    if (tagID < 0)
        return nullptr;
    // This is a reference to a vector kept in the scripting state, so it still holds the previous
    // call's results and has to be cleared first. Its pointers are only good for the duration of
    // this call.
    std::vector<GameObject*>& found = gScriptingState->taggedFound;
    found.clear();
    FindGameObjectsWithTag(uint16_t(tagID), found);
    // A vector of GameObject pointers cannot be passed as a vector of Object pointers, so the
    // elements are copied and converted one by one.
    std::vector<Object*> objects(found.begin(), found.end());
    return CreateManagedArrayOfWrappers(objects, GetMonoManager().GetClassForClassID(GameObject::kClassID));
}

MonoObject* GameObject_CUSTOM_Find(MonoString* path)
{
    const std::string utf8 = ConvertManagedString(path);
    Transform* found = FindGameObjectByPath(utf8.c_str());
    // The path search yields a transform, so the script is given the game object that owns it, or
    // null when nothing matched.
    return found ? GetManagedWrapper(found->GetGameObjectPtr()) : nullptr;
}

void GameObject_Set_Custom_PropActive(MonoObject* self, MonoBoolean value)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    if (!gameObject)
        return;
    if (value)
        gameObject->Activate();
    else
        gameObject->Deactivate(kNormalDeactivate);
}

MonoString* GameObject_Get_Custom_PropTag(MonoObject* self)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    if (!gameObject)
        return nullptr;
    const std::string name = TagToString(gameObject->GetTag());
    // An empty name means the stored tag number has no name. That raises an exception instead of
    // handing the script an empty string.
    if (name.empty())
    {
        RaiseMirelException("GameObject has undefined tag!");
        return nullptr;
    }
    return CreateManagedString(name);
}

void GameObject_Set_Custom_PropTag(MonoObject* self, MonoString* tag)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    if (!gameObject)
        return;
    const int tagID = TagNameToID(tag);
    // With an undefined tag the object keeps the tag it had.
    if (tagID < 0)
        return;
    gameObject->SetTag(uint16_t(tagID));
}

MonoBoolean GameObject_CUSTOM_CompareTag(MonoObject* self, MonoString* tag)
{
    // The name is checked before the object, so an undefined tag is reported
    // even for a dead game object.
    const int tagID = TagNameToID(tag);
    if (tagID < 0)
        return 0;
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    // tagID is known to be non-negative here, so it can be compared as an int without narrowing. A
    // failed lookup of the object gives 0, the same as a different tag.
    return gameObject && gameObject->GetTag() == tagID ? 1 : 0;
}

MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoObject* type)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    return gameObject ? GetComponentOfManagedType(*gameObject, type) : nullptr;
}

MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, MonoString* name)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    return gameObject ? GetComponentByScriptName(*gameObject, ConvertManagedString(name)) : nullptr;
}

MonoArray* GameObject_CUSTOM_GetComponents(MonoObject* self, MonoObject* type)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    return gameObject ? GetComponentsOfManagedType(*gameObject, type, false) : nullptr;
}

// Differs from the call above only in the final flag passed to the shared helper, true here and
// false there.
MonoArray* GameObject_CUSTOM_GetComponentsWithCorrectReturnType(MonoObject* self, MonoObject* type)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    return gameObject ? GetComponentsOfManagedType(*gameObject, type, true) : nullptr;
}

// The options are the managed side's business: it reports a missing
// receiver from the result.
MonoBoolean GameObject_CUSTOM_SendMessage(MonoObject* self, MonoString* name, MonoObject* value, int)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    // The short circuit keeps the message from being sent when self did not resolve; the result is
    // then 0, as it is when the send itself reports false.
    return gameObject && SendMessageWithManagedName(*gameObject, name, value) ? 1 : 0;
}

MonoBoolean GameObject_CUSTOM_SendMessageUpwards(MonoObject* self, MonoString* name, MonoObject* value, int)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    return gameObject && SendMessageUpwardsWithManagedName(*gameObject, name, value) ? 1 : 0;
}

MonoBoolean GameObject_CUSTOM_BroadcastMessage(MonoObject* self, MonoString* name, MonoObject* value, int)
{
    GameObject* gameObject = ScriptingObjectToObjectOrRaise<GameObject>(self);
    return gameObject && BroadcastMessageWithManagedName(*gameObject, name, value) ? 1 : 0;
}

void GameObject_CUSTOM_StopAnimation(MonoObject* self)
{
    // The object is resolved only so that a bad self raises as in the other calls. With a valid
    // one, an error is logged and no animation is touched.
    if (ScriptingObjectToObjectOrRaise<GameObject>(self))
        ErrorString("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
}

} // namespace Mirel
