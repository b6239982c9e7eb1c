#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Mirel
{

namespace
{

// Frames until the heap freed by the last collection goes back to the
// system; below zero: nothing is due.
int gFramesUntilHeapReturn = -1;

enum
{
    kSeenMark = 1 << 0,
    kReachedMark = 1 << 1,
    kWrapperLostMark = 1 << 2,
};

// Object flag of objects that are never unloaded.
constexpr int kKeepObjectFlag = 4;
// Visits references everywhere, including those the game data never writes.
constexpr int kCollectTransferOptions = 0x2002000;

GarbageCollectionScriptHooks& ScriptHooks()
{
    static GarbageCollectionScriptHooks hooks;
    return hooks;
}

bool IsMonoBehaviour(const Object& object)
{
    return Object::IsClassIDDerivedFromChecked(object.GetClassIDVirtual(), kMonoBehaviourClassID);
}

bool HasKeepFlag(const Object& object)
{
    return (object.GetObjectFlags() & kKeepObjectFlag) != 0;
}

void AddMarks(Object& object, int marks)
{
    object.SetMarks(object.GetMarks() | marks);
}

bool IsReached(const Object& object)
{
    return (object.GetMarks() & kReachedMark) != 0;
}

class GarbageCollector : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, int) override
    {
        // Only what is in memory: nothing is loaded to be marked.
        Object* object = Object::LookupInstanceID(instanceID);
        if (object && !(object->GetMarks() & kSeenMark))
            Mark(*object);
        return instanceID;
    }

    void Mark(Object& object)
    {
        if (object.SkipsReferenceCollection())
        {
            AddMarks(object, kSeenMark | kReachedMark);
            return;
        }
        AddMarks(object, kSeenMark);
        m_Stack.push_back(&object);
    }

    void MarkFromRoots(const std::vector<Object*>& roots, bool rootsFlag)
    {
        for (Object* root : roots)
        {
            GameObject* gameObject = ObjectCast<GameObject>(root);
            if (rootsFlag && gameObject && !gameObject->IsPersistent())
            {
                // Every scene game object is a root, so the hierarchy needs
                // no walk: only the components' references are visited.
                AddMarks(*gameObject, kSeenMark | kReachedMark);
                for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                {
                    Component* component = gameObject->GetComponentPtrAtIndex(i);
                    if (!component || (component->GetMarks() & kSeenMark))
                        continue;
                    if (ObjectCast<Transform>(component))
                        AddMarks(*component, kSeenMark | kReachedMark);
                    else
                        Mark(*component);
                }
            }
            else if (!(root->GetMarks() & kSeenMark))
            {
                Mark(*root);
            }
        }
        while (!m_Stack.empty())
        {
            Object* object = m_Stack.back();
            m_Stack.pop_back();
            PPtrRemapTransfer transfer(*this, false, kCollectTransferOptions);
            object->VirtualTransferRemap(transfer);
            AddMarks(*object, kReachedMark);
        }
    }

private:
    std::vector<Object*> m_Stack;
};

int LoadedObjectCount()
{
    return Object::FindAllDerivedObjects(Object::kClassID, nullptr);
}

} // namespace

void SetGarbageCollectionScriptHooks(const GarbageCollectionScriptHooks& hooks)
{
    ScriptHooks() = hooks;
    SeamRegistry::Note("SetGarbageCollectionScriptHooks", hooks);
}

void DeleteGameObjectAndLoadedComponents(GameObject& gameObject)
{
    Object::LockObjectMap();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const int instanceID = gameObject.GetComponentContainer()[i].second.GetInstanceID();
        if (Object* component = Object::LookupInstanceIDNoLock(instanceID))
            Object::DeleteWithAllocator(component);
    }
    Object::DeleteWithAllocator(&gameObject);
    Object::UnlockObjectMap();
}

void GarbageCollectSharedAssets()
{
    const int countBefore = LoadedObjectCount();
    GarbageCollectionScriptHooks& hooks = ScriptHooks();

    std::vector<Object*> live;
    Object::FindAllDerivedObjectPointers(Object::kClassID, &live);
    std::vector<Object*> wrapped;
    std::vector<int> gameObjectIDs;
    std::vector<Object*> roots;
    for (Object* object : live)
    {
        object->SetMarks(0);
        if (object->GetCachedScriptingObject())
            wrapped.push_back(object);
        if (ObjectCast<GameObject>(object))
        {
            gameObjectIDs.push_back(object->GetInstanceID());
            if (!object->IsPersistent() || HasKeepFlag(*object))
                roots.push_back(object);
        }
        else if (HasKeepFlag(*object) ||
                 Object::IsClassIDDerivedFromChecked(object->GetClassIDVirtual(), kAssetBundleClassID))
        {
            roots.push_back(object);
        }
    }
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        if (GameManager* manager = GetManagerPtrFromContext(slot))
            roots.push_back(manager);
    }

    GarbageCollector collector;
    collector.MarkFromRoots(roots, true);

    // What only scripts still hold: let the managed collector decide.
    std::vector<int> weakened;
    for (Object* object : wrapped)
    {
        if (IsMonoBehaviour(*object) && IsReached(*object))
            continue;
        Object::MakeScriptingHandleWeak(object);
        weakened.push_back(object->GetInstanceID());
    }
    if (!weakened.empty())
    {
        if (hooks.collectManagedGarbage)
            hooks.collectManagedGarbage();
        for (int instanceID : weakened)
        {
            Object* object = Object::LookupInstanceID(instanceID);
            if (!object)
                continue;
            if (Object::MakeScriptingHandleStrong(object))
            {
                if (!(object->GetMarks() & kSeenMark))
                    collector.Mark(*object);
            }
            else if (IsMonoBehaviour(*object))
            {
                AddMarks(*object, kWrapperLostMark);
            }
        }
        collector.MarkFromRoots(std::vector<Object*>(), false);
    }

    Object::LockObjectMap();

    for (int instanceID : gameObjectIDs)
    {
        GameObject* gameObject = ObjectCast<GameObject>(Object::LookupInstanceIDNoLock(instanceID));
        if (gameObject && !IsReached(*gameObject))
            DeleteGameObjectAndLoadedComponents(*gameObject);
    }

    std::vector<int> detachedBehaviours; // S
    std::vector<int> lostWrappers;       // D
    std::vector<int> unreached;          // U
    live.clear();
    Object::FindAllDerivedObjectPointers(Object::kClassID, &live);
    for (Object* object : live)
    {
        const int instanceID = object->GetInstanceID();
        if (IsMonoBehaviour(*object))
        {
            Component* behaviour = static_cast<Component*>(object);
            if (!behaviour->GetGameObjectPtr() && !IsReached(*object))
            {
                detachedBehaviours.push_back(instanceID);
                continue;
            }
            if (object->GetMarks() & kWrapperLostMark)
            {
                if (behaviour->GetGameObjectPtr() && hooks.rebuildMonoInstance)
                    hooks.rebuildMonoInstance(*object);
                lostWrappers.push_back(instanceID);
                continue;
            }
        }
        if (IsReached(*object))
            continue;
        if (ObjectCast<GameObject>(object))
        {
            ReportLogMessage("Marking game object for unloading BUG", 0, "Runtime/Misc/GarbageCollectSharedAssets", 537,
                             kLogModeError, instanceID, 0);
            continue;
        }
        unreached.push_back(instanceID);
    }

    for (int instanceID : detachedBehaviours)
    {
        Object* object = Object::LookupInstanceIDNoLock(instanceID);
        if (object && (!hooks.callDisableBeforeUnload || hooks.callDisableBeforeUnload(*object)))
            Object::DeleteWithAllocator(object);
    }
    // Behaviours that lost their wrapper and still sit on a game object are
    // read again from disk, but only once the object map is unlocked: the
    // loading thread takes the persistent manager's lock before the map's,
    // so taking them the other way round here could deadlock with it.
    std::vector<int> reloads;
    for (int instanceID : lostWrappers)
    {
        Object* object = Object::LookupInstanceIDNoLock(instanceID);
        if (!object)
            continue;
        if (static_cast<Component*>(object)->GetGameObjectPtr())
            reloads.push_back(instanceID);
        else
            Object::DeleteWithAllocator(object);
    }
    for (int instanceID : unreached)
    {
        Object* object = Object::LookupInstanceIDNoLock(instanceID);
        if (object && !IsReached(*object) && !HasKeepFlag(*object))
            Object::DeleteWithAllocator(object);
    }

    const int countNow = LoadedObjectCount();
    PrintConsoleLevel5("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                       countBefore - countNow, countNow);
    Object::UnlockObjectMap();

    for (int instanceID : reloads)
        if (Object* object = Object::LookupInstanceIDNoLock(instanceID))
            GetPersistentManager().ReloadFromDisk(object);
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->UnloadUnusedStreams();
    // What the unloaded assets held goes back to the system a while later
    // (ReturnFreedHeapWhenDue), not in this frame: a collection runs where a
    // level loads, which is the first frame of the screen it brings, and
    // the trim (one madvise call a free run of pages) and the faults of the
    // pages the new level takes back made about a fifth of that frame.
    gFramesUntilHeapReturn = kHeapReturnDelayFrames;
}

void ReturnFreedHeapWhenDue()
{
    if (gFramesUntilHeapReturn < 0 || gFramesUntilHeapReturn-- > 0)
        return;
#if defined(__GLIBC__)
    // Once the level has run a while, what it did not take again of the
    // freed heap (the old level's assets, what the driver freed after
    // compiling the last screen's programs and uploading its pictures) is
    // returned; the raised heap limits set at start-up keep the per-frame
    // scratch memory resident between frames, so only this trim returns it.
    malloc_trim(0);
#endif
}

bool IsFreedHeapReturnDue()
{
    return gFramesUntilHeapReturn >= 0;
}

} // namespace Mirel
