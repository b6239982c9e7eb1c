/*
 * Turns a native bundle-creation operation into a managed object and later answers which bundle it
 * produced. The managed object carries the operation in the first field of its AsyncOperation
 * base, so the property getter reads back the slot that creation filled, then goes from the
 * operation's instance ID to an object and its managed wrapper.
 */
#include "Runtime/ExportGenerated/MirelEngineAssetBundleCreateRequest.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace Mirel
{

MonoObject* CreateManagedAssetBundleCreateRequest(AssetBundleCreateOperation* operation)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (!manager || !operation)
        return nullptr;
    const auto& common = manager->GetCommonClasses();
    MonoObject* object =
        common.assetBundleCreateRequest ? CreateManagedObject(common.assetBundleCreateRequest) : nullptr;
    if (!object)
        return nullptr;
    // Taken only once the managed object exists, so the failing returns above have nothing to give
    // back.
    operation->Retain();
    // The handle is the AsyncOperation base's field.
    WriteFirstField<AsyncOperation*>(object, common.asyncOperation, operation);
    return object;
}

Object* ResolveAssetBundleReference(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::LookupInstanceID(instanceID))
        return object;
    return Object::LoadObjectByInstanceID(instanceID);
}

MonoObject* AssetBundleCreateRequest_Get_Custom_PropAssetBundle(MonoObject* self)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (!self || !manager)
    {
        RaiseNullException();
        return nullptr;
    }
    AsyncOperation* operation = ReadFirstField<AsyncOperation*>(self, manager->GetCommonClasses().asyncOperation);
    // The slot is typed as the base operation; when it holds null or another kind, the cast gives
    // null and the script gets a null bundle without an exception.
    AssetBundleCreateOperation* creation = dynamic_cast<AssetBundleCreateOperation*>(operation);
    if (!creation)
        return nullptr;
    return GetManagedWrapper(ResolveAssetBundleReference(creation->GetAssetBundleInstanceID()));
}

} // namespace Mirel
