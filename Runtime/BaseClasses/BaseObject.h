#pragma once

// Object: the root of every engine class whose instances are referenced by
// instance ID, serialized or wrapped for scripts; and the class registry.

#include "Runtime/BaseClasses/ObjectDefines.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

struct _MonoObject;

namespace Mirel
{

class BaseAllocator;
class Object;
class TypeTreeTransfer;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;

typedef _MonoObject* ScriptingObjectPtr;

// How Object::Produce enters the new object in the instance-ID map.
enum ObjectCreationMode
{
    kCreateObjectDefault = 0,           // registered under the map lock
    kCreateObjectFromLoadingThread = 1, // not registered; the main thread does that later
    kCreateObjectDefaultNoLock = 2,     // registered by a caller that already holds the lock
};

// Modes passed to AwakeObject.
enum AwakeMode
{
    kDidLoadFromDisk = 1,
    kDidLoadThreaded = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
};

// Object-flags value carried by objects the engine makes for its own use.
constexpr int kHideAndDontSaveFlags = 13;
// Object-flags bit that keeps an object from being unloaded as unused.
constexpr int kDontUnloadUnusedAssetFlag = 4;

typedef Object* ObjectFactory(BaseAllocator* allocator, ObjectCreationMode mode);
typedef void ClassCallback();

// One registered class.
struct RTTI
{
    RTTI* base;
    ObjectFactory* factory;
    int classID;
    std::string className;
    int size;
    bool isAbstract;
};

class Object
{
public:
    typedef Object ThisType;
    static constexpr int kClassID = kObjectClassID;
    static constexpr bool kIsAbstract = true;
    static const char* GetClassStringStatic() { return "Object"; }
    static void RegisterClassInfo();

    explicit Object(BaseAllocator* allocator);
    Object(BaseAllocator* allocator, ObjectCreationMode)
        : Object(allocator)
    {
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Removes the object from the instance-ID map (the caller holds the map
    // lock, see DestroySingleObject) and detaches its managed wrapper.
    virtual ~Object();

    // Called after an object is loaded, produced or activated (AwakeMode).
    virtual void AwakeObject(int mode) {}
    // Work done on the loading thread after a threaded read.
    virtual void AwakeOnLoadingThread() {}
    // Repairs an object after loading.
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void ResetFromContext() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) {}
    virtual void ClearFlagsAndReferences() { SetObjectFlagsBits(0); }
    // True for classes whose references the unused-asset collector does not follow.
    virtual bool SkipsReferenceCollection() const { return false; }
    virtual int GetClassIDVirtual() const { return kClassID; }
    virtual void SetObjectFlags(int value) { SetObjectFlagsBits(value); }
    virtual int GetMemoryFootprint() const { return 0; }
    virtual bool IsPrefab() const { return false; }
    virtual void VirtualTransferTypeTree(TypeTreeTransfer& transfer) {}
    virtual void VirtualTransferWrite(BinaryWriteTransfer& transfer) {}
    virtual void VirtualTransferRead(BinaryReadTransfer& transfer) {}
    virtual void VirtualTransferRemap(PPtrRemapTransfer& transfer) {}
    // Object has no serialized fields; every class's Transfer runs its base's
    // first (see Runtime/Serialize/TransferUtility.h).
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    BaseAllocator* GetAllocator() const { return m_Allocator; }

    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    static void SetIsPersistent(Object* object, bool persistent);
    int GetObjectFlags() const { return (m_Flags >> kObjectFlagsShift) & 15; }
    // The 8-bit mark used by the unused-asset collector and transform walks.
    int GetMarks() const { return (m_Flags >> kMarksShift) & 0xFF; }
    void SetMarks(int marks)
    {
        m_Flags = uint16_t((m_Flags & ~(0xFF << kMarksShift)) | ((marks & 0xFF) << kMarksShift));
    }

    // --- class registry ---
    static void RegisterClassCallbacks(int classID, ClassCallback* registerClass, ClassCallback* postInitialize,
                                       ClassCallback* cleanup);
    static void RegisterClass(int classID, int baseClassID, const std::string& name, int size, ObjectFactory* factory,
                              bool isAbstract);
    static void SetMaxClassID(unsigned bound) { ms_MaxClassID = bound; }
    static unsigned GetMaxClassID() { return ms_MaxClassID; }
    static void InitializeAllClasses();
    static void CallPostInitializeForAllClasses();
    static void CallCleanupForAllClasses();
    // Forgets every registered class, callback and the class-ID bound, as at
    // start-up, so that one test executable can start the engine again.
    static void ResetClassRegistryForTests();

    static RTTI* ClassIDToRTTI(int classID);
    static const std::string& ClassIDToString(int classID);
    static int StringToClassID(const std::string& name);
    static int CStringToClassID(const char* name);
    static int GetSuperClassID(int classID);
    static const std::string& GetClassName(const Object* object)
    {
        return ClassIDToString(object->GetClassIDVirtual());
    }
    static void FindAllDerivedClasses(int classID, std::vector<int>& out, bool onlyNonAbstract);

    // Both class IDs must be below the bound; this is one bit test.
    static bool IsClassIDDerivedFrom(int classID, int baseClassID)
    {
        unsigned bit = unsigned(classID) * ms_MaxClassID + unsigned(baseClassID);
        return (ms_IsDerivedFromWords[bit >> 5] >> (bit & 31)) & 1u;
    }
    bool IsDerivedFrom(int classID) const { return IsClassIDDerivedFrom(GetClassIDVirtual(), classID); }
    // The same test for a class ID that may be unregistered or out of range.
    static bool IsClassIDDerivedFromChecked(int classID, int baseClassID);

    // --- objects ---
    static Object* Produce(int classID, int instanceID = 0, BaseAllocator* allocator = nullptr,
                           ObjectCreationMode mode = kCreateObjectDefault);
    static void DeleteWithAllocator(Object* object);

    // --- instance IDs and the object map ---
    static void AllocateAndAssignInstanceIDNoLock(Object* object);
    static void AllocateAndAssignInstanceID(Object* object);
    static void InsertInstanceIDNoLock(Object* object);
    static void InsertInstanceID(Object* object);
    static void SkipLowRuntimeInstanceIDs();
    static void LockObjectMap();
    static void UnlockObjectMap();
    static Object* LookupInstanceIDNoLock(int instanceID);
    static Object* LookupInstanceID(int instanceID);
    static Object* InstanceIDToObject(int instanceID);
    static Object* LoadObjectByInstanceID(int instanceID);
    static bool IsInstanceIDAvailable(int instanceID);
    static void ExcludeLoadedInstanceIDs(int* instanceIDs, int count);
    static int FindAllDerivedObjects(int classID, std::vector<int>* out);
    static int FindAllDerivedObjectPointers(int classID, std::vector<Object*>* out);
    // The next runtime instance ID that will be handed out.
    static int PeekNextRuntimeInstanceID();
    // Hands out runtime instance IDs from the start again, as at start-up;
    // refused (false) while any object is alive, whose ID could repeat.
    static bool ResetRuntimeInstanceIDsForTests();

    // --- managed wrapper ---
    static void SetCachedScriptingObject(Object* object, ScriptingObjectPtr wrapper);
    static void MakeScriptingHandleWeak(Object* object);
    static bool MakeScriptingHandleStrong(Object* object);
    ScriptingObjectPtr GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    uint32_t GetScriptingGCHandle() const { return m_ScriptingGCHandle; }
    // Where a wrapper keeps its native-object pointer, in bytes from the start
    // of the managed object. The scripting bridge sets it from the engine
    // assembly's field offset; the default is the layout the engine's
    // managed Object has (the instance ID, then the pointer, after the header).
    static void SetScriptingNativePointerOffset(size_t offset);
    static size_t GetScriptingNativePointerOffset();

protected:
    // Objects are freed through DeleteWithAllocator or DestroySingleObject,
    // never with delete.
    static void operator delete(void* p) { ::operator delete(p); }
    static void* operator new(size_t size, void* where) { return where; }
    static void operator delete(void* p, void* where) {}

    void SetObjectFlagsBits(int value)
    {
        m_Flags = uint16_t((m_Flags & ~(15 << kObjectFlagsShift)) | ((value & 15) << kObjectFlagsShift));
    }

private:
    enum
    {
        kPersistentBit = 1,
        kObjectFlagsShift = 1,
        kMarksShift = 5,
    };

    static void RemoveInstanceIDFromMapNoLock(Object* object);

    static unsigned ms_MaxClassID;
    static const uint32_t* ms_IsDerivedFromWords;

    BaseAllocator* m_Allocator;
    int m_InstanceID;
    uint16_t m_Flags;
    uint32_t m_ScriptingGCHandle;
    ScriptingObjectPtr m_CachedScriptingObject;

    template <typename T>
    friend Object* ProduceHelper(BaseAllocator*, ObjectCreationMode);
};

// Destroys one object at once: the persistent manager forgets a persistent
// object, then it is deleted under the map lock.
void DestroySingleObject(Object* object);

void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();
// True from the start in the player; tools that only build data clear it, so
// that nothing meant for a playing game (script instances, their warnings)
// happens while they read objects.
bool IsGamePlaying();
void SetIsGamePlaying(bool playing);

// The factory every concrete class registers: allocates the class's size from
// the allocator and constructs it there.
template <typename T>
Object* ProduceHelper(BaseAllocator* allocator, ObjectCreationMode mode);

// Registers a class through its base first (the class's RegisterClassInfo).
template <typename T>
void RegisterClassInfoFor();

// A class's start-up entry: stores its callbacks and returns its class ID.
template <typename T>
int RegisterClassStartup(ClassCallback* postInitialize = nullptr, ClassCallback* cleanup = nullptr)
{
    static_assert(std::is_same<typename T::ThisType, T>::value,
                  "a registered class declares itself with MIREL_DECLARE_OBJECT");
    Object::RegisterClassCallbacks(T::kClassID, &T::RegisterClassInfo, postInitialize, cleanup);
    return T::kClassID;
}

} // namespace Mirel

#include "Runtime/BaseClasses/BaseObject.inl"
