/*
 * Keeps the registry of engine classes and carries objects from production to destruction, with
 * the link to their managed wrappers. Classes first store callbacks under their IDs;
 * InitializeAllClasses runs these to fill the RTTI records, then builds a bit matrix that answers
 * derivation tests without walking base pointers. Production looks up a record's factory and gives
 * the object its instance ID. Destruction takes the object out of the instance map and releases
 * its wrapper handle, so it has to happen under the map lock.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include "Runtime/BaseClasses/CoreState.h"
#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/BaseClasses/ScriptingHandleBridge.h"
#include "Runtime/Utilities/DynamicBitset.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <atomic>
#include <cstring>
#include <map>

namespace Mirel
{

namespace
{

// Orders names by their characters, not their addresses, so a lookup with a caller's own buffer
// finds the registered name.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};

// One slot of the callback table, which is indexed by class ID. IDs nobody registered leave empty
// slots, which is why the loops test each pointer before calling it.
struct ClassCallbacks
{
    ClassCallback* registerClass = nullptr;
    ClassCallback* postInitialize = nullptr;
    ClassCallback* cleanup = nullptr;
    bool IsEmpty() const { return !registerClass && !postInitialize && !cleanup; }
};

// The registry lives for the whole process (never destroyed, so objects
// destroyed during static destruction can still ask for their class names).
struct Registry
{
    std::map<int, RTTI> rtti; // ascending class ID
    // The keys point into the className strings of the rtti records. Map nodes do not move, so a
    // key stays good as long as its record exists and its name is unchanged.
    std::map<const char*, int, CStringLess> nameToClassID;
    // Null until the first class registers its callbacks, and again after cleanup.
    std::vector<ClassCallbacks>* callbacks = nullptr;
    DynamicBitset isDerivedFrom;
    DynamicBitset registered;
};

Registry& GetRegistry()
{
    static Registry* registry = new Registry();
    return *registry;
}

} // namespace

unsigned Object::ms_MaxClassID = 0;
// Points into the registry's isDerivedFrom bits, so it must be fetched again whenever that bitset
// is resized. Null means the matrix has not been built.
const uint32_t* Object::ms_IsDerivedFromWords = nullptr;

Object::Object(BaseAllocator* allocator)
    : m_Allocator(allocator)
    , m_InstanceID(0)
    , m_Flags(0)
    , m_ScriptingGCHandle(0)
    , m_CachedScriptingObject(nullptr)
{
}

void Object::RegisterClassInfo()
{
    // The base ID -1 finds no record, so the base pointer is null and walks up the hierarchy end
    // here. Without a factory, Produce returns null for this class.
    RegisterClass(kClassID, -1, GetClassStringStatic(), int(sizeof(Object)), nullptr, true);
}

void Object::SetIsPersistent(Object* object, bool persistent)
{
    if (persistent)
        object->m_Flags |= kPersistentBit;
    else
        object->m_Flags &= ~kPersistentBit;
}

// --- class registry ---

void Object::RegisterClassCallbacks(int classID, ClassCallback* registerClass, ClassCallback* postInitialize,
                                    ClassCallback* cleanup)
{
    if (classID < 0)
        return;
    Registry& registry = GetRegistry();
    if (!registry.callbacks)
        registry.callbacks = new std::vector<ClassCallbacks>();
    std::vector<ClassCallbacks>& table = *registry.callbacks;
    // The table grows to reach the ID: registering 114 in an empty table makes 115 slots.
    if (table.size() <= size_t(classID))
        table.resize(size_t(classID) + 1);
    if (!table[classID].IsEmpty())
    {
        ReportLogMessageString(Format("ClassID: %d is already registered. ClassID's have to be unique", classID), 0,
                               MIREL_SOURCE_FILE, __LINE__, kLogModeFatal, 0, 0);
    }
    table[classID].registerClass = registerClass;
    table[classID].postInitialize = postInitialize;
    table[classID].cleanup = cleanup;
}

// The base must already be registered, because its record is looked up here and a missing one is
// stored as null. That would cut the class off from its ancestors in the matrix.
void Object::RegisterClass(int classID, int baseClassID, const std::string& name, int size, ObjectFactory* factory,
                           bool isAbstract)
{
    Registry& registry = GetRegistry();
    // A class can come up again as the base of several others; the first registration stands.
    if (registry.rtti.count(classID))
        return;
    RTTI& record = registry.rtti[classID];
    record.base = ClassIDToRTTI(baseClassID);
    record.factory = factory;
    record.classID = classID;
    record.className = name;
    record.size = size;
    record.isAbstract = isAbstract;
    registry.nameToClassID[record.className.c_str()] = classID;
}

// Must run after the callbacks are stored and before derivation tests are used. Classes registered
// later have no correct row or column in the matrix until this runs again.
void Object::InitializeAllClasses()
{
    Registry& registry = GetRegistry();
    if (!registry.callbacks)
        return;
    for (const ClassCallbacks& entry : *registry.callbacks)
    {
        if (entry.registerClass)
            entry.registerClass();
    }
    if (registry.rtti.empty())
        return;

    // The map is ascending, so its last key is the highest ID. If that is 114, the bound must be
    // at least 115.
    const unsigned needed = unsigned(registry.rtti.rbegin()->first) + 1;
    // A bound set beforehand through SetMaxClassID is kept when it is large enough; zero means
    // none was set.
    if (ms_MaxClassID == 0)
    {
        ms_MaxClassID = needed;
    }
    else if (ms_MaxClassID < needed)
    {
        ReportLogMessage("ms_MaxClassID < (--gRTTI.end ())->first + 1", 0, MIREL_SOURCE_FILE, __LINE__, kLogModeError,
                         0, 0);
        // Grow the bound so that no registered class ID indexes past the matrix.
        ms_MaxClassID = needed;
    }

    const unsigned bound = ms_MaxClassID;
    registry.isDerivedFrom.resize(0);
    registry.isDerivedFrom.resize(bound * bound, false);
    registry.registered.resize(0);
    registry.registered.resize(bound, false);
    ms_IsDerivedFromWords = registry.isDerivedFrom.words();

    // Row c, column b holds whether class c derives from class b, at bit c * bound + b. With a
    // bound of 100, class 4 against base 2 is bit 402, which IsClassIDDerivedFrom reads as word
    // 12, bit 18. IDs without a record keep a row of zeros.
    for (unsigned c = 0; c < bound; ++c)
    {
        auto found = registry.rtti.find(int(c));
        registry.registered.set(c, found != registry.rtti.end());
        if (found == registry.rtti.end())
            continue;
        for (auto& [b, baseRecord] : registry.rtti)
        {
            if (unsigned(b) >= bound)
                break;
            bool derives = false;
            // The walk starts at the class itself, so a class counts as derived from itself.
            for (const RTTI* walk = &found->second; walk; walk = walk->base)
            {
                if (walk == &baseRecord)
                {
                    derives = true;
                    break;
                }
            }
            registry.isDerivedFrom.set(c * bound + unsigned(b), derives);
        }
    }
}

// Runs in ascending class ID, whatever the hierarchy, so a callback cannot count on a class with a
// higher ID having had its turn.
void Object::CallPostInitializeForAllClasses()
{
    Registry& registry = GetRegistry();
    if (!registry.callbacks)
        return;
    for (const ClassCallbacks& entry : *registry.callbacks)
    {
        if (entry.postInitialize)
            entry.postInitialize();
    }
}

// Also runs in ascending class ID. The table is dropped afterwards, so a second call does nothing,
// while the RTTI records stay for name lookups.
void Object::CallCleanupForAllClasses()
{
    Registry& registry = GetRegistry();
    if (!registry.callbacks)
        return;
    for (const ClassCallbacks& entry : *registry.callbacks)
    {
        if (entry.cleanup)
            entry.cleanup();
    }
    delete registry.callbacks;
    registry.callbacks = nullptr;
}

void Object::ResetClassRegistryForTests()
{
    Registry& registry = GetRegistry();
    registry.rtti.clear();
    registry.nameToClassID.clear();
    delete registry.callbacks;
    registry.callbacks = nullptr;
    registry.isDerivedFrom.resize(0);
    registry.registered.resize(0);
    ms_MaxClassID = 0;
    ms_IsDerivedFromWords = nullptr;
}

RTTI* Object::ClassIDToRTTI(int classID)
{
    Registry& registry = GetRegistry();
    auto found = registry.rtti.find(classID);
    return found == registry.rtti.end() ? nullptr : &found->second;
}

const std::string& Object::ClassIDToString(int classID)
{
    // Allocated once and never freed, so the returned reference stays valid even during static
    // destruction.
    static const std::string* empty = new std::string();
    RTTI* record = ClassIDToRTTI(classID);
    return record ? record->className : *empty;
}

int Object::StringToClassID(const std::string& name)
{
    return CStringToClassID(name.c_str());
}

int Object::CStringToClassID(const char* name)
{
    if (!name)
        return -1;
    Registry& registry = GetRegistry();
    auto found = registry.nameToClassID.find(name);
    return found == registry.nameToClassID.end() ? -1 : found->second;
}

// Returns 0 both for an unregistered class and for one without a base.
int Object::GetSuperClassID(int classID)
{
    RTTI* record = ClassIDToRTTI(classID);
    return record && record->base ? record->base->classID : 0;
}

bool Object::IsClassIDDerivedFromChecked(int classID, int baseClassID)
{
    // The bit test indexes the matrix directly, so an ID at or above the bound would read another
    // class's bits or run past the end.
    if (classID < 0 || baseClassID < 0 || unsigned(classID) >= ms_MaxClassID ||
        unsigned(baseClassID) >= ms_MaxClassID || !ms_IsDerivedFromWords)
        return false;
    return IsClassIDDerivedFrom(classID, baseClassID);
}

// Appends to out without clearing it, in ascending class ID. The class itself is included, unless
// it is abstract and onlyNonAbstract is set.
void Object::FindAllDerivedClasses(int classID, std::vector<int>& out, bool onlyNonAbstract)
{
    if (classID < 0 || unsigned(classID) >= ms_MaxClassID || !ms_IsDerivedFromWords)
        return;
    for (auto& [id, record] : GetRegistry().rtti)
    {
        if (unsigned(id) >= ms_MaxClassID)
            break;
        if (!IsClassIDDerivedFrom(id, classID))
            continue;
        if (onlyNonAbstract && record.isAbstract)
            continue;
        out.push_back(id);
    }
}

// --- objects ---

Object* Object::Produce(int classID, int instanceID, BaseAllocator* allocator, ObjectCreationMode mode)
{
    RTTI* record = ClassIDToRTTI(classID);
    if (!record || !record->factory)
        return nullptr;
    if (!allocator)
        allocator = &GetDefaultAllocator();
    Object* object = record->factory(allocator, mode);
    if (!object)
        return nullptr;

    // A given ID is kept and 0 asks for a new one. With a given ID, the loading-thread mode leaves
    // the object out of the map, so the main thread must insert it later.
    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        if (mode == kCreateObjectDefault)
            InsertInstanceID(object);
        else if (mode == kCreateObjectDefaultNoLock)
            InsertInstanceIDNoLock(object);
    }
    else if (mode == kCreateObjectDefaultNoLock)
    {
        AllocateAndAssignInstanceIDNoLock(object);
    }
    else
    {
        AllocateAndAssignInstanceID(object);
    }
    return object;
}

// The caller must hold the map lock, since the destructor edits the map without taking it. The
// allocator is read first because the member is gone once the destructor has run.
void Object::DeleteWithAllocator(Object* object)
{
    if (!object)
        return;
    BaseAllocator* allocator = object->m_Allocator;
    object->~Object();
    allocator->Deallocate(object);
}

void DestroySingleObject(Object* object)
{
    if (!object)
        return;
    // This comes before deletion because it needs the object's instance ID, which the destructor
    // clears.
    if (object->IsPersistent())
    {
        if (ObjectPersistence* persistence = GetObjectPersistence())
            persistence->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    }
    Object::LockObjectMap();
    Object::DeleteWithAllocator(object);
    Object::UnlockObjectMap();
}

void SetDisableImmediateDestruction(bool disable)
{
    gCoreState->disableImmediateDestruction = disable;
}

bool GetDisableImmediateDestruction()
{
    return gCoreState->disableImmediateDestruction;
}

bool IsGamePlaying()
{
    // Relaxed access makes the flag itself readable across threads but orders no other data, so it
    // cannot signal that something else is ready.
    return gCoreState->isGamePlaying.load(std::memory_order_relaxed);
}

void SetIsGamePlaying(bool playing)
{
    gCoreState->isGamePlaying.store(playing, std::memory_order_relaxed);
}

// --- managed wrapper ---

namespace
{
// A managed Object wrapper starts with the instance ID after the object
// header, then the native pointer, aligned as a pointer.
// The managed object header is two words (the class table and the lock word).
const size_t kManagedObjectHeaderSize = 2 * sizeof(void*);
// Rounds the end of the instance ID up to pointer alignment: with 8-byte pointers, 16 + 4 = 20
// becomes 24; with 4-byte pointers, 8 + 4 = 12 stays 12.
size_t gNativePointerOffset = (kManagedObjectHeaderSize + sizeof(int32_t) + alignof(void*) - 1) & ~(alignof(void*) - 1);

ScriptingHandleBridge& Handles()
{
    // A wrapper exists only once the scripting bridge has installed itself.
    return *GetScriptingHandleBridge();
}
} // namespace

void Object::SetScriptingNativePointerOffset(size_t offset)
{
    gNativePointerOffset = offset;
}

size_t Object::GetScriptingNativePointerOffset()
{
    return gNativePointerOffset;
}

// A wrapper is attached with a strong handle, which keeps it from being collected. Null detaches
// the current one: its native pointer is cleared first, so that script code still holding the
// wrapper does not reach a dead object. With no wrapper cached, null changes nothing and leaves a
// weak handle in place.
void Object::SetCachedScriptingObject(Object* object, ScriptingObjectPtr wrapper)
{
    if (wrapper)
    {
        object->m_ScriptingGCHandle = Handles().NewStrongHandle(wrapper);
        object->m_CachedScriptingObject = wrapper;
        return;
    }
    if (!object->m_CachedScriptingObject)
        return;
    char* base = reinterpret_cast<char*>(object->m_CachedScriptingObject);
    *reinterpret_cast<void**>(base + gNativePointerOffset) = nullptr;
    Handles().FreeHandle(object->m_ScriptingGCHandle);
    object->m_ScriptingGCHandle = 0;
    object->m_CachedScriptingObject = nullptr;
}

void Object::MakeScriptingHandleWeak(Object* object)
{
    if (object->m_ScriptingGCHandle == 0)
        return;
    ScriptingObjectPtr target = Handles().GetHandleTarget(object->m_ScriptingGCHandle);
    // The weak handle is made while the strong one still holds the wrapper. It is stored only
    // after the detach, which sets the handle field to 0.
    uint32_t weak = Handles().NewWeakHandle(target);
    SetCachedScriptingObject(object, nullptr);
    object->m_ScriptingGCHandle = weak;
}

bool Object::MakeScriptingHandleStrong(Object* object)
{
    if (object->m_ScriptingGCHandle == 0)
        return false;
    // The target is fetched before its handle is freed. It is null if the wrapper has been
    // collected meanwhile; the object then ends with no handle and the caller gets false.
    ScriptingObjectPtr target = Handles().GetHandleTarget(object->m_ScriptingGCHandle);
    Handles().FreeHandle(object->m_ScriptingGCHandle);
    object->m_ScriptingGCHandle = 0;
    if (!target)
        return false;
    SetCachedScriptingObject(object, target);
    return true;
}

Object::~Object()
{
    // The map entry goes first, while m_InstanceID still holds the object's ID.
    RemoveInstanceIDFromMapNoLock(this);
    if (m_ScriptingGCHandle != 0)
    {
        if (m_CachedScriptingObject)
        {
            SetCachedScriptingObject(this, nullptr);
        }
        else
        {
            // A weak handle left by MakeScriptingHandleWeak: the wrapper is
            // already detached, only the handle remains to be freed.
            Handles().FreeHandle(m_ScriptingGCHandle);
            m_ScriptingGCHandle = 0;
        }
    }
    m_InstanceID = 0;
}

} // namespace Mirel
