#include "Runtime/ExportGenerated/MirelEngineGameObject.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* self, MonoString* name)
{
    if (!self)
    {
        RaiseNullException();
        return;
    }
    GameObject* gameObject = CreateGameObjectWithTransform(name);
    if (gameObject)
        BindManagedWrapper(self, gameObject);
}

MonoObject* GameObject_CUSTOM_CreatePrimitive(int type)
{
    return GetManagedWrapper(CreatePrimitive(type));
}

MonoObject* GameObject_CUSTOM_AddComponent(MonoObject* self, MonoString* className)
{
    GameObject* gameObject = ScriptingObjectToObject<GameObject>(self);
    if (!gameObject)
    {
        RaiseNullException();
        return nullptr;
    }
    return AddComponentByName(*gameObject, className);
}

MonoObject* GameObject_CUSTOM_Internal_AddComponentWithType(MonoObject* self, MonoObject* componentType)
{
    GameObject* gameObject = ScriptingObjectToObject<GameObject>(self);
    if (!gameObject)
    {
        RaiseNullException();
        return nullptr;
    }
    return AddComponentByManagedType(*gameObject, componentType);
}

MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* tag)
{
    const int tagID = TagNameToID(tag);
    if (tagID < 0)
        return nullptr;
    return GetManagedWrapper(FindGameObjectWithTag(uint16_t(tagID)));
}

MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* tag)
{
    const int tagID = TagNameToID(tag);
    if (tagID < 0)
        return nullptr;
    // Kept between calls so that a search allocates only when it finds more
    // than any before it; main thread only.
    static std::vector<GameObject*> found;
    found.clear();
    FindGameObjectsWithTag(uint16_t(tagID), found);
    std::vector<Object*> objects(found.begin(), found.end());
    return CreateManagedArrayOfWrappers(objects, GetMonoManager().GetClassForClassID(GameObject::kClassID));
}

} // namespace Mirel
