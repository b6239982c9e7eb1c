/*
 * Finds data folder objects by path and type, and starts the unused-asset pass. A load lower-cases
 * the path, walks the entries stored under it in order and returns the first wrapper or component
 * that fits. The unload call wraps its queued operation for scripts.
 */
#include "Runtime/ExportGenerated/MirelEngineResources.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ExportGenerated/MirelEngineAsyncOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/StringUtility.h"

namespace Mirel
{

MonoObject* Resources_CUSTOM_Load(MonoString* path, MonoObject* systemTypeInstance)
{
    if (!systemTypeInstance)
    {
        RaiseNullException();
        return nullptr;
    }
    MonoClass* klass = GetClassFromManagedType(systemTypeInstance);
    // The lookup key is lower case, so Textures/Wall and textures/wall find the same range.
    const std::string lowerPath = ToLowerString(ConvertManagedString(path));
    ResourceManager* resources = static_cast<ResourceManager*>(GetManagerPtrFromContext(kResourceManagerSlot));
    if (!klass || !resources)
        return nullptr;
    ResourceManager::Range range = resources->GetPathRange(lowerPath);
    for (ResourceManager::Container::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        Object* object = entry->second;
        // An entry that gives no object is passed over and does not end the search.
        if (!object)
            continue;
        MonoObject* wrapper = GetManagedWrapper(object);
        if (wrapper)
        {
            MonoClass* wrapperClass = mono_object_get_class(wrapper);
            // Derived classes count too; the equality test just spares the second check for an
            // exact match.
            if (wrapperClass == klass || mono_class_is_assignable_from(klass, wrapperClass))
                return wrapper;
        }
        // Tried only after the object's own wrapper did not fit, so a request for the GameObject
        // type gives the object itself and not a component.
        if (GameObject* gameObject = ObjectCast<GameObject>(object))
        {
            if (MonoObject* component = GetComponentOfManagedType(*gameObject, systemTypeInstance))
                return component;
        }
    }
    return nullptr;
}

MonoObject* Resources_CUSTOM_UnloadUnusedAssets()
{
    UnloadUnusedAssetsOperation* operation = UnloadUnusedAssets();
    // The managed object takes a reference of its own; the queue keeps its.
    MonoObject* managed = CreateManagedAsyncOperation(operation);
    operation->Release();
    return managed;
}

} // namespace Mirel
