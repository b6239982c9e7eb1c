// The persistent manager's loading-thread side (reads that do not register
// their objects) and the main thread's integration of those objects.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogDataObjectScope.h"
#include "Runtime/Utilities/MonotonicClock.h"

#include <algorithm>
#include <climits>
#include <new>

namespace Mirel
{

// --- the activation queue ---

ActivationEntry* PersistentManager::EnqueueForActivation(int instanceID)
{
    MutexLock integration(m_IntegrationMutex);
    // The entry is built in place inside a pool block, so it must be released through FreeEntry
    // and not with delete. No check for a queued duplicate is made here.
    ActivationEntry* entry = new (m_QueuePool.AllocateBlock()) ActivationEntry(instanceID);
    m_ActivationQueue.PushBack(entry->node);
    return entry;
}

ActivationEntry* PersistentManager::FindEntry(int instanceID)
{
    for (auto& node : m_ActivationQueue)
    {
        // The caller's integration mutex keeps the list from changing during the walk. The search
        // is linear from the oldest entry.
        if (node.GetData()->instanceID == instanceID)
            return node.GetData();
    }
    return nullptr;
}

void PersistentManager::FreeEntry(ActivationEntry* entry)
{
    entry->~ActivationEntry();
    m_QueuePool.Deallocate(entry);
}

Object* PersistentManager::FindInActivationQueue(int instanceID)
{
    MutexLock integration(m_IntegrationMutex);
    ActivationEntry* entry = FindEntry(instanceID);
    // Null has two meanings here: the ID is not queued, or it is queued but its read has published
    // no object. IsBeingLoadedThreaded tells the two apart.
    return entry ? entry->object : nullptr;
}

bool PersistentManager::IsBeingLoadedThreaded(int instanceID)
{
    MutexLock integration(m_IntegrationMutex);
    // The set still names objects read by ReadObjectThreaded after the main thread has taken them
    // off the queue, so the answer can stay true until a batch load clears the set.
    return FindEntry(instanceID) != nullptr || m_LoadingSet.count(instanceID) != 0;
}

bool PersistentManager::HasQueuedObjects()
{
    MutexLock integration(m_IntegrationMutex);
    return !m_ActivationQueue.empty();
}

bool PersistentManager::IsIntegrationAllowed()
{
    MutexLock integration(m_IntegrationMutex);
    return m_IntegrationAllowed;
}

void PersistentManager::DropLoadedIDs(int* instanceIDs, int count)
{
    {
        // The queue is searched before the object map because integration moves objects from the
        // first to the second. In the opposite order, an object integrated between the two checks
        // would be missed by both and read a second time.
        MutexLock integration(m_IntegrationMutex);
        for (int i = 0; i < count; ++i)
        {
            if (instanceIDs[i] != 0 && FindEntry(instanceIDs[i]))
                instanceIDs[i] = 0;
        }
    }
    Object::LockObjectMap();
    Object::ExcludeLoadedInstanceIDs(instanceIDs, count);
    Object::UnlockObjectMap();
}

void PersistentManager::ThreadedAwake(ActivationEntry* entry, int options, bool typeChanged)
{
    Object* object;
    std::string pathName;
    int localIdentifier;
    {
        // The fields are copied under the mutex so that the awake below can run without it and the
        // main thread can go on using the queue meanwhile.
        MutexLock integration(m_IntegrationMutex);
        object = entry->object;
        if (object)
            entry->typeChanged = typeChanged;
        pathName = entry->pathName;
        localIdentifier = entry->localIdentifier;
    }
    // A read that produced no object skips the awake but is still marked completed below;
    // otherwise its entry would stay in the queue and WaitUntilIntegrated would not finish.
    if (object)
    {
        const LogDataObjectScope named(pathName, localIdentifier);
        object->AwakeOnLoadingThread();
    }
    // From here on the main thread owns the entry and may free it.
    {
        MutexLock integration(m_IntegrationMutex);
        entry->completed = true;
    }
    m_IntegrationWork.Signal();
}

// --- loading thread ---

void PersistentManager::ReadIntoEntry(SerializedFile& file, int localIdentifier, ActivationEntry* entry,
                                      bool persistent, bool& typeChanged)
{
    Object* object = nullptr;
    // The read fills a local pointer without holding the integration mutex, so the main thread is
    // not blocked for its duration and sees a null object in the entry until the result is
    // published.
    file.ReadObject(localIdentifier, entry->instanceID, kCreateObjectFromLoadingThread, persistent, &typeChanged,
                    object);
    // Published under the integration mutex: the main thread looks at queued
    // entries under it.
    MutexLock integration(m_IntegrationMutex);
    entry->object = object;
    entry->pathName = file.GetPathName();
    entry->localIdentifier = localIdentifier;
}

Object* PersistentManager::ReadObjectThreaded(int instanceID)
{
    MutexLock lock(m_Mutex);
    {
        // An ID that is already queued is not read again. The result is null if that entry's
        // object has not been published yet.
        MutexLock integration(m_IntegrationMutex);
        if (ActivationEntry* entry = FindEntry(instanceID))
            return entry->object;
    }

    SerializedObjectIdentifier identifier;
    if (!m_Remapper->FindFileAndLocalID(instanceID, identifier))
        return nullptr;
    SerializedFile* file = GetSerializedFileForIndex(identifier.fileIndex);
    if (!file)
        return nullptr;

    // The read converts file IDs relative to the file on top of this stack, so the push must come
    // before it and every push needs its pop.
    PushActiveFile(identifier.fileIndex);
    ActivationEntry* entry = EnqueueForActivation(instanceID);
    {
        // The mark outlives this call. If a batch load reaches object 2 through a reference while
        // reading object 1, its loop later finds 2 in the set and skips it, even when 2 has
        // already been integrated.
        MutexLock integration(m_IntegrationMutex);
        m_LoadingSet.insert(instanceID);
    }
    bool typeChanged = false;
    ReadIntoEntry(*file, identifier.localIdentifier, entry, !m_Remapper->IsInPreallocatedRange(instanceID),
                  typeChanged);
    Object* object;
    {
        // The pointer is fetched before ThreadedAwake, because once the entry is completed the
        // main thread may free it.
        MutexLock integration(m_IntegrationMutex);
        object = entry->object;
    }
    PopActiveFile();
    ThreadedAwake(entry, 0, typeChanged);
    return object;
}

int PersistentManager::LoadFileObjects(const std::string& pathName, const int* localIdentifiers, int count,
                                       std::vector<int>& instanceIDs, bool preallocate)
{
    MutexLock lock(m_Mutex);
    // The path name gets a file index even if opening the file then fails. In that case
    // instanceIDs is left as the caller passed it.
    const int fileIndex = InsertPathName(pathName, true);
    SerializedFile* file = GetSerializedFileForIndex(fileIndex);
    if (!file)
        return 1;

    std::vector<int> locals;
    // With a count of 0, another negative count or a null array, the list stays empty and the call
    // succeeds without reading objects.
    if (count == -1)
        file->CollectLocalIDs(locals);
    else if (count > 0 && localIdentifiers)
        locals.assign(localIdentifiers, localIdentifiers + count);
    const int objectCount = int(locals.size());
    instanceIDs.assign(locals.size(), 0);

    if (preallocate)
    {
        // The range must stay positive and within the ID type; identifiers
        // that would leave it (a damaged file) are loaded without it.
        const int highestLocal = locals.empty() ? 0 : *std::max_element(locals.begin(), locals.end());
        const int lowestLocal = locals.empty() ? 0 : *std::min_element(locals.begin(), locals.end());
        // Computed in 64 bits so the limit test itself cannot overflow. With a highest ID of 100
        // and local identifiers 1 and 3, start is 102 and end is 108, giving the instance IDs 104
        // and 108.
        const long long start = (long long)m_Remapper->GetHighestInstanceID() + 2;
        const long long end = start + 2LL * std::max(highestLocal, 0);
        if (lowestLocal < 0 || end > INT_MAX)
            preallocate = false;
        else
        {
            m_Remapper->SetPreallocatedRange(fileIndex, int(start), int(end));
            // Raising the highest ID to the end of the range before reading keeps IDs numbered
            // upwards from it clear of the reserved ones.
            m_Remapper->SetHighestInstanceID(int(end));
            for (int i = 0; i < objectCount; ++i)
                instanceIDs[i] = int(start) + 2 * locals[i];
        }
    }
    // Tested again instead of using an else, because the range check above may have turned
    // preallocation off.
    if (!preallocate)
    {
        for (int i = 0; i < objectCount; ++i)
            instanceIDs[i] = m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier(fileIndex, locals[i]));
        // Objects already queued or in memory become 0 in the caller's vector as well, and the
        // read loop passes over them. Preallocated IDs do not go through this filter.
        DropLoadedIDs(instanceIDs.data(), objectCount);
    }

    PushActiveFile(fileIndex);
    for (int i = 0; i < objectCount; ++i)
    {
        if (instanceIDs[i] == 0)
            continue;
        {
            MutexLock integration(m_IntegrationMutex);
            // Catches objects that an earlier read of this batch pulled in through
            // ReadObjectThreaded, after the IDs were filtered.
            if (m_LoadingSet.count(instanceIDs[i]))
                continue;
        }
        ActivationEntry* entry = EnqueueForActivation(instanceIDs[i]);
        bool typeChanged = false;
        ReadIntoEntry(*file, locals[i], entry, !preallocate, typeChanged);
        ThreadedAwake(entry, 0, typeChanged);
    }
    PopActiveFile();
    {
        MutexLock integration(m_IntegrationMutex);
        // The marks are needed only while the loop runs. The main mutex is held throughout, so no
        // other thread's batch can lose its marks here.
        m_LoadingSet.clear();
    }
    // Cleared only after the last read, since ReadObjectThreaded consults the range to decide
    // whether an object is persistent.
    if (preallocate)
        m_Remapper->ClearPreallocatedRange();
    return 0;
}

void PersistentManager::PreloadObjects(const int* instanceIDs, int count)
{
    if (count <= 0 || !instanceIDs)
        return;
    MutexLock lock(m_Mutex);
    // Works on a copy because filtering overwrites IDs with 0 and the caller's array is const.
    std::vector<int> ids(instanceIDs, instanceIDs + count);
    DropLoadedIDs(ids.data(), count);
    for (int instanceID : ids)
    {
        if (instanceID == 0)
            continue;
        {
            MutexLock integration(m_IntegrationMutex);
            if (m_LoadingSet.count(instanceID))
                continue;
        }
        SerializedObjectIdentifier identifier;
        // An ID without a file entry, or one whose file does not open, is skipped silently and the
        // rest of the batch goes on.
        if (!m_Remapper->FindFileAndLocalID(instanceID, identifier))
            continue;
        SerializedFile* file = GetSerializedFileForIndex(identifier.fileIndex);
        if (!file)
            continue;
        // Pushed per object, unlike in LoadFileObjects, because each ID may belong to a different
        // file.
        PushActiveFile(identifier.fileIndex);
        ActivationEntry* entry = EnqueueForActivation(instanceID);
        bool typeChanged = false;
        ReadIntoEntry(*file, identifier.localIdentifier, entry, true, typeChanged);
        ThreadedAwake(entry, 0, typeChanged);
        PopActiveFile();
    }
    MutexLock integration(m_IntegrationMutex);
    m_LoadingSet.clear();
}

void PersistentManager::WaitUntilIntegrated()
{
    {
        // The flag is set before the signal so that a main thread woken by it already finds
        // integration allowed.
        MutexLock integration(m_IntegrationMutex);
        m_IntegrationAllowed = true;
    }
    m_IntegrationWork.Signal();
    // The queue is checked again after every pause, so an early or missed wake-up does no more
    // than cost another round.
    while (HasQueuedObjects())
        m_Integrated.Wait(0.1);
    MutexLock integration(m_IntegrationMutex);
    m_IntegrationAllowed = false;
}

// --- main thread ---

void PersistentManager::IntegrateOne(ActivationEntry* entry)
{
    // Everything needed later is copied out first, because FreeEntry destroys the entry.
    Object* object = entry->object;
    const std::string pathName = entry->pathName;
    const int localIdentifier = entry->localIdentifier;
    FreeEntry(entry);
    if (object)
        Object::InsertInstanceID(object);
    // Released only after registration, so another thread finds the object either in the queue or
    // in the object map, without a gap. It must be free before the awake, which may load objects
    // and so need the main mutex, which comes earlier in the lock order.
    m_IntegrationMutex.Unlock();
    if (object)
    {
        const LogDataObjectScope named(pathName, localIdentifier);
        object->CheckConsistency();
        object->AwakeObject(kDidLoadThreaded);
    }
    m_Integrated.Signal();
}

Object* PersistentManager::ActivateFromQueue(int instanceID)
{
    // Locked by hand because IntegrateOne releases the mutex; a scoped lock would release it a
    // second time.
    m_IntegrationMutex.Lock();
    ActivationEntry* entry = FindEntry(instanceID);
    if (!entry)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    if (!entry->completed)
    {
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = entry->object;
    entry->node.RemoveFromList();
    IntegrateOne(entry);
    return object;
}

void PersistentManager::IntegrateThreadedObjects()
{
    AwakeQueue awakeQueue;
    {
        MutexLock integration(m_IntegrationMutex);
        // Held across the whole batch, which is why the objects are registered with the variant
        // that takes no lock.
        Object::LockObjectMap();
        awakeQueue.Reserve(m_ActivationQueue.Count());
        for (auto it = m_ActivationQueue.begin(); it != m_ActivationQueue.end();)
        {
            ActivationEntry* entry = it->GetData();
            // Advanced before the entry can be freed, since the node lives inside the entry.
            ++it;
            // An entry whose read is still running belongs to the loading
            // thread; it stays for a later integration.
            if (!entry->completed)
                continue;
            Object* object = entry->object;
            const std::string pathName = entry->pathName;
            const int localIdentifier = entry->localIdentifier;
            FreeEntry(entry);
            if (!object)
                continue;
            Object::InsertInstanceIDNoLock(object);
            awakeQueue.AddFromFile(*object, pathName, localIdentifier);
        }
        Object::UnlockObjectMap();
    }
    // Awoken without the integration mutex: an awake may load further objects,
    // which takes the main mutex, and the main mutex comes first.
    awakeQueue.SortAndAwakeAll(kDidLoadThreaded);
    m_Integrated.Signal();
}

void PersistentManager::WaitForIntegrationWork(double seconds)
{
    m_IntegrationWork.Wait(seconds);
}

void PersistentManager::IntegrateThreadedObjectsTimed(float budgetSeconds)
{
    if (!m_IntegrationMutex.TryLock())
        return;
    // Tracks whether this thread holds the mutex, because IntegrateOne gives it up each time and
    // the attempt to retake it may fail.
    bool locked = true;
    if (m_IntegrationAllowed && !m_ActivationQueue.empty())
    {
        const double start = GetSecondsSinceStartup();
        for (;;)
        {
            // Strictly in queue order: an unfinished first entry ends the pass even if later ones
            // are completed.
            ActivationEntry* entry = m_ActivationQueue.front().GetData();
            if (!entry->completed)
            {
                ErrorString("Stalling Integration because ThreadAwake for object is not completed");
                break;
            }
            entry->node.RemoveFromList();
            IntegrateOne(entry);
            locked = m_IntegrationMutex.TryLock();
            if (!locked || !m_IntegrationAllowed)
                break;
            // The time is checked after an object is done, so the budget can be overrun by one
            // object. With a budget of 0.01 seconds and 0.004 per object, the third ends at 0.012
            // and stops the loop.
            if (m_ActivationQueue.empty() || GetSecondsSinceStartup() - start > double(budgetSeconds))
                break;
        }
    }
    if (locked)
        m_IntegrationMutex.Unlock();
}

} // namespace Mirel
