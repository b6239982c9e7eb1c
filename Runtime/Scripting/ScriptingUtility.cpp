/*
 * Links engine objects to managed wrappers by writing the instance ID and native pointer into the
 * wrapper and caching the wrapper in the object. The field offsets live in
 * gScriptingState->domain, so SetWrapperFieldOffsets must run before wrappers are read or bound.
 * Lookups by object, instance ID or reference end in GetManagedWrapper, which returns the cached
 * wrapper or creates one by class ID and binds it. Native records that are not engine objects use
 * a garbage collector handle instead.
 */
#include "Runtime/Scripting/ScriptingUtility.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingState.h"

#include <cstring>

namespace Mirel
{

namespace
{

char* Bytes(MonoObject* object)
{
    return reinterpret_cast<char*>(object);
}

void SetWrapperFields(MonoObject* wrapper, int instanceID, void* pointer)
{
    const ManagedDomainLookups& domain = gScriptingState->domain;
    // Neither field is a managed reference, so plain memory copies do, with no write barrier for
    // the collector.
    std::memcpy(Bytes(wrapper) + domain.instanceIDOffset, &instanceID, sizeof(instanceID));
    std::memcpy(Bytes(wrapper) + domain.cachedPtrOffset, &pointer, sizeof(pointer));
}

} // namespace

void SetWrapperFieldOffsets(MonoClass* engineObjectClass)
{
    ManagedDomainLookups& domain = gScriptingState->domain;
    domain.engineObjectClass = engineObjectClass;
    MonoClassField* instanceID = mono_class_get_field_from_name(engineObjectClass, "m_InstanceID");
    MonoClassField* cachedPtr = mono_class_get_field_from_name(engineObjectClass, "m_CachedPtr");
    // A field that is not found leaves the offset in the domain as it was.
    if (instanceID)
        domain.instanceIDOffset = mono_field_get_offset(instanceID);
    if (cachedPtr)
        domain.cachedPtrOffset = mono_field_get_offset(cachedPtr);
    Object::SetScriptingNativePointerOffset(domain.cachedPtrOffset);
}

size_t GetWrapperInstanceIDOffset()
{
    return gScriptingState->domain.instanceIDOffset;
}

// Does not check the class: for an object that may not be a wrapper, use
// GetEngineObjectInstanceID.
int GetWrapperInstanceID(MonoObject* wrapper)
{
    int instanceID = 0;
    if (wrapper)
        std::memcpy(&instanceID, Bytes(wrapper) + gScriptingState->domain.instanceIDOffset, sizeof(instanceID));
    return instanceID;
}

void* GetWrapperCachedPtr(MonoObject* wrapper)
{
    void* pointer = nullptr;
    if (wrapper)
        std::memcpy(&pointer, Bytes(wrapper) + gScriptingState->domain.cachedPtrOffset, sizeof(pointer));
    return pointer;
}

int GetEngineObjectInstanceID(MonoObject* object)
{
    if (!object)
        return 0;
    MonoClass* engineObjectClass = gScriptingState->domain.engineObjectClass;
    if (!engineObjectClass)
        return 0;
    MonoClass* klass = mono_object_get_class(object);
    // Without this test, bytes of an unrelated object would be taken for an ID. The last argument
    // leaves interfaces out of the check.
    if (klass != engineObjectClass && !mono_class_is_subclass_of(klass, engineObjectClass, false))
        return 0;
    return GetWrapperInstanceID(object);
}

MonoObject* BindManagedWrapper(MonoObject* wrapper, Object* object)
{
    // Test and binding share one lock, so two threads that each made a wrapper for the same object
    // end up with the same one.
    Object::LockObjectMap();
    if (MonoObject* existing = object->GetCachedScriptingObject())
    {
        Object::UnlockObjectMap();
        return existing;
    }
    // The fields are filled before caching, because GetManagedWrapper reads the cache without
    // taking the lock and could otherwise hand out a wrapper with no pointer.
    SetWrapperFields(wrapper, object->GetInstanceID(), object);
    Object::SetCachedScriptingObject(object, wrapper);
    Object::UnlockObjectMap();
    return wrapper;
}

MonoObject* CreateWrapperForClassID(int classID)
{
    const ManagedDomainLookups& domain = gScriptingState->domain;
    // With a table of 100 entries, IDs 0 to 99 pass; an empty slot also gives null.
    if (classID < 0 || size_t(classID) >= domain.classIDToManagedTableSize || !domain.classIDToManagedVTable)
        return nullptr;
    MonoVTable* vtable = domain.classIDToManagedVTable[classID];
    return vtable ? mono_object_new_specific(vtable) : nullptr;
}

MonoObject* GetManagedWrapper(Object* object)
{
    if (!object)
        return nullptr;
    if (MonoObject* wrapper = object->GetCachedScriptingObject())
        return wrapper;
    const int classID = object->GetClassIDVirtual();
    // Comes after the cache test, so a script component that has its instance cached was already
    // answered above.
    if (classID == kMonoBehaviourClassID)
        return nullptr;
    MonoObject* wrapper = CreateWrapperForClassID(classID);
    if (!wrapper)
        return nullptr;
    // Returns what the binding chose, which is another thread's wrapper if that one was bound
    // first.
    return BindManagedWrapper(wrapper, object);
}

MonoObject* GetManagedWrapperForInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetManagedWrapper(PPtrToObject(instanceID));
}

MonoObject* GetManagedWrapperForPPtr(int instanceID, bool threaded)
{
    if (!threaded)
        return GetManagedWrapperForInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    // The loading thread makes managed objects here: the runtime must know it.
    mono_thread_attach(mono_get_root_domain());
    Object::LockObjectMap();
    Object* object = Object::LookupInstanceIDNoLock(instanceID);
    if (object)
    {
        // The lock stays held so that the object found remains in the map while it is wrapped.
        // Binding takes the lock again on this thread, so it has to be recursive.
        MonoObject* wrapper = GetManagedWrapper(object);
        Object::UnlockObjectMap();
        return wrapper;
    }
    // Released before the read, so other threads can use the map meanwhile.
    Object::UnlockObjectMap();
    ObjectPersistence* persistence = GetObjectPersistence();
    object = persistence ? persistence->ReadObjectThreaded(instanceID) : nullptr;
    return GetManagedWrapper(object);
}

bool IsManagedInstanceAlive(MonoObject* wrapper)
{
    // Looks at the managed field alone and never follows the pointer, so it can be asked after the
    // engine object is gone.
    return wrapper && GetWrapperCachedPtr(wrapper) != nullptr;
}

MonoObject* GetManagedWrapperForNativeRecord(void* record, uint32_t& handleWord, MonoClass* klass)
{
    if (handleWord != 0)
    {
        if (MonoObject* target = mono_gchandle_get_target(handleWord))
            return target;
        // The old handle is freed before its word is reused, or its slot would leak.
        mono_gchandle_free(handleWord);
        handleWord = 0;
    }
    MonoObject* object = CreateManagedObject(klass);
    if (!object)
        return nullptr;
    WriteFirstField(object, klass, record);
    // The handle is pinned: the object neither moves nor is collected while the handle exists.
    handleWord = mono_gchandle_new(object, true);
    return object;
}

MonoArray* CreateManagedArrayOfWrappers(const std::vector<Object*>& objects, MonoClass* elementClass)
{
    if (!elementClass)
        return nullptr;
    MonoArray* array = mono_array_new(GetManagedDomain(), elementClass, objects.size());
    // An object without a wrapper leaves a null element, so indices still match the input.
    for (size_t i = 0; i < objects.size(); ++i)
        mono_array_setref(array, i, GetManagedWrapper(objects[i]));
    return array;
}

} // namespace Mirel
