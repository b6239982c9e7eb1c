#include "Runtime/ExportGenerated/MirelEngineAsyncOperation.h"

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"

#include <cstring>

namespace Mirel
{

namespace
{

MonoClass* AsyncOperationClass()
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager ? manager->GetCommonClasses().asyncOperation : nullptr;
}

} // namespace

MonoObject* CreateManagedAsyncOperation(AsyncOperation* operation)
{
    MonoClass* klass = AsyncOperationClass();
    MonoObject* object = klass && operation ? CreateManagedObject(klass) : nullptr;
    if (!object)
        return nullptr;
    operation->Retain();
    WriteFirstField(object, klass, operation);
    return object;
}

// Runs on the runtime's finalizer thread, possibly after the script manager
// is gone at shutdown: the class is found from the object itself. The
// reference count is locked, and deleting an operation frees only its own
// memory.
void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self)
{
    MonoClass* klass = self ? mono_object_get_class(self) : nullptr;
    while (klass && std::strcmp(mono_class_get_name(klass), "AsyncOperation") != 0)
        klass = mono_class_get_parent(klass);
    if (!klass)
        return;
    AsyncOperation* operation = ReadFirstField<AsyncOperation*>(self, klass);
    if (!operation)
        return;
    WriteFirstField<AsyncOperation*>(self, klass, nullptr);
    operation->Release();
}

} // namespace Mirel
