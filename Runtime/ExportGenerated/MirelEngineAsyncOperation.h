#pragma once

// MirelEngine.AsyncOperation: the managed handle of a load operation.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

class AsyncOperation;

// A new managed AsyncOperation holding one reference on the operation (its
// finalizer releases it); null when the engine's managed classes are not
// loaded, and then no reference is taken.
MonoObject* CreateManagedAsyncOperation(AsyncOperation* operation);

void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self);

} // namespace Mirel
