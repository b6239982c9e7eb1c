#pragma once

// MirelEngine.AssetBundleCreateRequest: the managed handle of a bundle's
// creation, and the bundle it made.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

class AssetBundleCreateOperation;
class Object;

// A new managed AssetBundleCreateRequest holding one reference on the
// operation (its finalizer releases it); null when the engine's managed
// classes are not loaded, and then no reference is taken.
MonoObject* CreateManagedAssetBundleCreateRequest(AssetBundleCreateOperation* operation);

// The bundle of an instance ID that a creation operation holds: the object
// in memory, else loaded by instance ID; null for instance ID 0.
Object* ResolveAssetBundleReference(int instanceID);

MonoObject* AssetBundleCreateRequest_Get_Custom_PropAssetBundle(MonoObject* self);

} // namespace Mirel
