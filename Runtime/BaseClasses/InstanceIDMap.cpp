// Instance IDs and the process-wide map from instance ID to object.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/LiveObjects.h"
#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadID.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <sparsehash/dense_hash_map>
#include <sparsehash/dense_hash_set>

namespace Mirel
{

namespace
{

// Robert Jenkins' 32-bit integer hash.
struct InstanceIDHash
{
    size_t operator()(int key) const
    {
        uint32_t a = uint32_t(key);
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return a;
    }
};

// -1 and -2 mark empty and deleted buckets, so they are never instance IDs;
// every ID the engine gives out is even.
typedef google::dense_hash_map<int, Object*, InstanceIDHash> InstanceIDMap;
// Sized for a level's objects, not for the most a run may ever hold: every
// bucket is written when the table is made, before main, and on the phone
// and this machine alike a 4 MB table for 131,072 objects cost tens of
// milliseconds of page faults at start-up. It doubles as objects come.
constexpr int kExpectedObjectCount = 8192;

struct ObjectPointerHash
{
    size_t operator()(const Object* object) const { return std::hash<const Object*>()(object); }
};

struct ObjectMap
{
    InstanceIDMap map{kExpectedObjectCount};
    // The objects the map holds, to answer "is this pointer still an
    // object" without a walk of the map (a component whose game object
    // went away without unlinking it, in damaged data, asks it as it is
    // destroyed).
    google::dense_hash_set<const Object*, ObjectPointerHash> live{kExpectedObjectCount};
    Mutex lock;
    ObjectMap()
    {
        map.set_empty_key(-1);
        map.set_deleted_key(-2);
        live.set_empty_key(nullptr);
        live.set_deleted_key(reinterpret_cast<const Object*>(uintptr_t(1)));
    }

    void Insert(Object* object)
    {
        Object*& slot = map[object->GetInstanceID()];
        if (slot != nullptr && slot != object)
            live.erase(slot);
        slot = object;
        live.insert(object);
    }
};

// Lives for the whole process: objects may be destroyed during static destruction.
ObjectMap& GetObjectMap()
{
    static ObjectMap* objectMap = new ObjectMap();
    return *objectMap;
}
ObjectMap& gObjectMapInit = GetObjectMap();

// Runtime IDs count down from here by 2: -12, -14, ...
constexpr int kFirstLowestRuntimeInstanceID = -10;
int gLowestRuntimeInstanceID = kFirstLowestRuntimeInstanceID;

ObjectPersistence* gPersistence = nullptr;

} // namespace

void SetObjectPersistence(ObjectPersistence* persistence)
{
    gPersistence = persistence;
    SeamRegistry::Note("SetObjectPersistence", persistence);
}

ObjectPersistence* GetObjectPersistence()
{
    return gPersistence;
}

int InstanceIDFromFileAndPathID(int fileID, int pathID)
{
    return gPersistence ? gPersistence->ResolveFileAndPathID(fileID, pathID) : fileID;
}

void FileAndPathIDFromInstanceID(int instanceID, int& fileID, int& pathID)
{
    if (gPersistence)
    {
        gPersistence->MakeFileAndPathID(instanceID, fileID, pathID);
        return;
    }
    fileID = instanceID;
    pathID = 0;
}

void Object::AllocateAndAssignInstanceIDNoLock(Object* object)
{
    gLowestRuntimeInstanceID -= 2;
    object->m_InstanceID = gLowestRuntimeInstanceID;
    GetObjectMap().Insert(object);
}

void Object::AllocateAndAssignInstanceID(Object* object)
{
    MutexLock lock(GetObjectMap().lock);
    AllocateAndAssignInstanceIDNoLock(object);
}

void Object::InsertInstanceIDNoLock(Object* object)
{
    GetObjectMap().Insert(object);
}

void Object::InsertInstanceID(Object* object)
{
    MutexLock lock(GetObjectMap().lock);
    InsertInstanceIDNoLock(object);
}

void Object::RemoveInstanceIDFromMapNoLock(Object* object)
{
    int id = object->m_InstanceID;
    if (id == 0 || id == -1 || id == -2)
        return;
    InstanceIDMap& map = GetObjectMap().map;
    auto found = map.find(id);
    // Only the object itself leaves the map: an object produced unregistered
    // must not remove another one that carries its ID.
    if (found != map.end() && found->second == object)
    {
        map.erase(found);
        GetObjectMap().live.erase(object);
    }
}

void Object::SkipLowRuntimeInstanceIDs()
{
    if (gLowestRuntimeInstanceID > -10000)
        gLowestRuntimeInstanceID = -10000;
}

int Object::PeekNextRuntimeInstanceID()
{
    return gLowestRuntimeInstanceID - 2;
}

bool Object::ResetRuntimeInstanceIDsForTests()
{
    MutexLock lock(GetObjectMap().lock);
    if (!GetObjectMap().map.empty())
        return false;
    gLowestRuntimeInstanceID = kFirstLowestRuntimeInstanceID;
    return true;
}

void Object::LockObjectMap()
{
    GetObjectMap().lock.Lock();
}

void Object::UnlockObjectMap()
{
    GetObjectMap().lock.Unlock();
}

Object* Object::LookupInstanceIDNoLock(int instanceID)
{
    if (instanceID == -1 || instanceID == -2)
        return nullptr;
    InstanceIDMap& map = GetObjectMap().map;
    auto found = map.find(instanceID);
    return found == map.end() ? nullptr : found->second;
}

bool IsLiveObjectNoLock(const Object* object)
{
    return object != nullptr && GetObjectMap().live.count(object) != 0;
}

Object* Object::LookupInstanceID(int instanceID)
{
    MutexLock lock(GetObjectMap().lock);
    return LookupInstanceIDNoLock(instanceID);
}

Object* Object::InstanceIDToObject(int instanceID)
{
    if (CurrentThreadIsMainThread())
    {
        if (instanceID == 0)
            return nullptr;
        if (Object* object = LookupInstanceIDNoLock(instanceID))
            return object;
        return LoadObjectByInstanceID(instanceID);
    }
    if (Object* object = LookupInstanceID(instanceID))
        return object;
    if (instanceID == 0 || !gPersistence)
        return nullptr;
    return gPersistence->ReadObjectThreaded(instanceID);
}

Object* Object::LoadObjectByInstanceID(int instanceID)
{
    if (instanceID <= 0 || !gPersistence)
        return nullptr;
    return gPersistence->ReadAndActivateObject(instanceID);
}

bool Object::IsInstanceIDAvailable(int instanceID)
{
    if (LookupInstanceIDNoLock(instanceID))
        return true;
    return gPersistence && instanceID > 0 && gPersistence->CanLoadObject(instanceID);
}

void Object::ExcludeLoadedInstanceIDs(int* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (LookupInstanceIDNoLock(instanceIDs[i]))
            instanceIDs[i] = 0;
    }
}

int Object::FindAllDerivedObjects(int classID, std::vector<int>* out)
{
    int count = 0;
    for (auto& entry : GetObjectMap().map)
    {
        if (IsClassIDDerivedFromChecked(entry.second->GetClassIDVirtual(), classID))
        {
            ++count;
            if (out)
                out->push_back(entry.first);
        }
    }
    return count;
}

int Object::FindAllDerivedObjectPointers(int classID, std::vector<Object*>* out)
{
    int count = 0;
    for (auto& entry : GetObjectMap().map)
    {
        if (IsClassIDDerivedFromChecked(entry.second->GetClassIDVirtual(), classID))
        {
            ++count;
            if (out)
                out->push_back(entry.second);
        }
    }
    return count;
}

} // namespace Mirel
