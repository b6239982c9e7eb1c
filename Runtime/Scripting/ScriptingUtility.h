#pragma once

// The binding between engine objects and their managed wrappers.
//
// A wrapper is a managed object of a class derived from MirelEngine.Object;
// after the object header it holds the engine object's instance ID and the
// cached native pointer. It is bound when both are set and dead once the
// pointer is cleared. A bound wrapper is held by its engine object through a
// strong pinned handle, so it lives as long as the object does.

#include <cstddef>
#include <cstdint>
#include <vector>

struct _MonoArray;
struct _MonoClass;
struct _MonoObject;

namespace Mirel
{

class Object;

// Takes the wrapper layout from the engine assembly's MirelEngine.Object (the
// offsets of its two fields) and tells the object model where the native
// pointer lives. Called when the engine assembly's class tables are built.
void SetWrapperFieldOffsets(_MonoClass* engineObjectClass);
size_t GetWrapperInstanceIDOffset();

int GetWrapperInstanceID(_MonoObject* wrapper);
void* GetWrapperCachedPtr(_MonoObject* wrapper);
// The instance ID of a managed object whose class derives from
// MirelEngine.Object; 0 for null and for any other object.
int GetEngineObjectInstanceID(_MonoObject* object);

// Binds the wrapper to the object under the object map's lock, unless the
// object already has a wrapper: then that one is returned and the given one
// stays unbound.
_MonoObject* BindManagedWrapper(_MonoObject* wrapper, Object* object);
// A new, unbound managed object of the class ID's managed class; no
// constructor runs. Null when the class ID has none.
_MonoObject* CreateWrapperForClassID(int classID);
// The object's wrapper, made and bound on first use. Null for null and for a
// script component without a script instance (its instance is its only
// managed face).
_MonoObject* GetManagedWrapper(Object* object);
_MonoObject* GetManagedWrapperForInstanceID(int instanceID);
// With threaded set (reading on the loading thread): never loads through the
// main thread's path; the object from the map, else the persistent manager's
// threaded read.
_MonoObject* GetManagedWrapperForPPtr(int instanceID, bool threaded);
bool IsManagedInstanceAlive(_MonoObject* wrapper);

// The managed object of a native record that is not an engine object: the
// record keeps a handle to it in handleWord, the managed object keeps the
// record's address in its first field. Made (no constructor) on first use
// and again when the old one was collected.
_MonoObject* GetManagedWrapperForNativeRecord(void* record, uint32_t& handleWord, _MonoClass* klass);

// A new managed array of the element class with one wrapper per object
// (null entries stay null).
_MonoArray* CreateManagedArrayOfWrappers(const std::vector<Object*>& objects, _MonoClass* elementClass);

} // namespace Mirel
