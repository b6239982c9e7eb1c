/*
 * Runs queued load and clean-up operations in two halves, one on a loading thread and one on the
 * main thread. AddToQueue puts an operation in m_Queue, Run takes it out as m_Current and performs
 * it, and SingleStep runs its main-thread half while Run blocks on m_IntegrationSemaphore. The
 * operation then passes through m_Finished to ProcessFinished, which calls its coroutine and drops
 * the queue's reference. m_QueueMutex guards both lists and m_Current, while atomics carry the
 * hand-over between the threads. The main thread has to keep stepping, since an operation with a
 * main-thread half cannot finish otherwise.
 */
#include "Runtime/Misc/PreloadManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/PlayerLoopPhases.h"
#include "Runtime/Misc/PlayerRuntimeState.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <algorithm>

namespace Mirel
{

namespace
{

constexpr size_t kPreloadThreadStackSize = 512 * 1024;

// The hooks are built on the first call, so they can be set before this file's own statics would
// have been initialized.
PreloadHooks& GetPreloadHooks()
{
    static PreloadHooks hooks;
    return hooks;
}

void UploadQueuedTextures()
{
    if (GetPreloadHooks().uploadQueuedTextures)
        GetPreloadHooks().uploadQueuedTextures();
}

} // namespace

// Replaces the whole set, so a hook left null in the new set is switched off. Both threads read
// the hooks without a lock, so they must be in place before the loading thread starts.
void SetPreloadHooks(const PreloadHooks& hooks)
{
    GetPreloadHooks() = hooks;
    SeamRegistry::Note("SetPreloadHooks", hooks);
}

// --- operations ---

PreloadLevelOperation::PreloadLevelOperation(const std::string& levelPath, const std::string& sharedAssetsPath,
                                             int levelIndex, int loadMode, bool synchronous)
    : m_LevelIndex(levelIndex)
    , m_LevelPath(levelPath)
    , m_SharedAssetsPath(sharedAssetsPath)
    , m_LoadMode(loadMode)
    , m_Synchronous(synchronous)
{
}

// Reads in dependency order: the preload table's assets, then the shared-assets file, then the
// level. The IDs collected here are handed to IntegrateMainThread, which runs while this thread is
// blocked, so the vectors need no lock.
void PreloadLevelOperation::Perform()
{
    PersistentManager& persistent = GetPersistentManager();
    if (!m_SharedAssetsPath.empty())
    {
        // The preload table: taken from memory when loaded, else read on
        // this thread without registering it.
        const int tableID = persistent.GetInstanceIDForFileAndLocalID(m_SharedAssetsPath, 1);
        Object* table = Object::LookupInstanceID(tableID);
        if (!table)
            table = persistent.ReadObjectThreaded(tableID);
        if (PreloadData* preload = ObjectCast<PreloadData>(table))
        {
            for (const PPtr<Object>& asset : preload->m_Assets)
                m_PreloadAssets.push_back(asset.GetInstanceID());
        }
    }
    if (!m_PreloadAssets.empty())
        persistent.PreloadObjects(m_PreloadAssets.data(), int(m_PreloadAssets.size()));

    // With no level path HasIntegrateMainThread answers false, so no main-thread half will follow
    // and the operation has to mark itself done here.
    if (m_LevelPath.empty())
    {
        persistent.WaitUntilIntegrated();
        SetProgress(1.0f);
        SetDone();
        return;
    }

    if (!m_SharedAssetsPath.empty())
    {
        std::vector<int> sharedIDs;
        persistent.LoadFileObjects(m_SharedAssetsPath, nullptr, -1, sharedIDs, false);
        // The level is read only after this wait returns, so the shared assets come before the
        // objects that may refer to them.
        persistent.WaitUntilIntegrated();
    }

    // Level managers come first in a level file; global managers there (in
    // "mainData") are skipped; everything from the first other object on is
    // the scene.
    std::vector<int> toRead;
    size_t managerCount = 0;
    // The lock covers the use of the file pointer and is given up before LoadFileObjects does the
    // long read.
    persistent.Lock();
    if (SerializedFile* file = persistent.GetSerializedFileForPath(m_LevelPath))
    {
        std::vector<int> localIDs;
        file->CollectLocalIDs(localIDs);
        // The scan below depends on ascending local identifiers, because it stops at the first
        // object that is no manager.
        std::sort(localIDs.begin(), localIDs.end());
        size_t stop = 0;
        for (; stop < localIDs.size(); ++stop)
        {
            const int classID = file->GetClassID(localIDs[stop]);
            bool selected;
            if (m_LoadMode == kLoadLevelAdditive)
                selected = classID == kLightmapSettingsClassID;
            else
                selected = Object::IsClassIDDerivedFromChecked(classID, LevelGameManager::kClassID);
            if (selected)
                toRead.push_back(localIDs[stop]);
            else if (!Object::IsClassIDDerivedFromChecked(classID, GlobalGameManager::kClassID))
                break;
        }
        // Marks where managers end in toRead. In a non-additive load of a level manager, a global
        // manager, a level manager and two scene objects with IDs 1 to 5, the loop picks 1 and 3
        // and stops at index 3; managerCount is 2 and toRead becomes 1, 3, 4, 5.
        managerCount = toRead.size();
        toRead.insert(toRead.end(), localIDs.begin() + stop, localIDs.end());
    }
    persistent.Unlock();

    if (!toRead.empty())
        persistent.LoadFileObjects(m_LevelPath, toRead.data(), int(toRead.size()), m_LoadedIDs, false);
    // Relies on the loaded IDs being in the order of toRead, managers first. The minimum keeps the
    // range valid when fewer IDs come back than were asked for; if the level file was not found,
    // both lists are simply empty.
    m_ManagerIDs.assign(m_LoadedIDs.begin(), m_LoadedIDs.begin() + std::min(managerCount, m_LoadedIDs.size()));
    // The last tenth is left for IntegrateMainThread, which sets 1.0 and the done flag.
    SetProgress(0.9f);
}

void PreloadLevelOperation::IntegrateMainThread()
{
    UploadQueuedTextures();
    if (m_LevelPath.empty())
        GetPersistentManager().IntegrateThreadedObjects();
    else if (m_LoadMode == kLoadLevelAdditive)
    {
        // The per-frame integration is limited by time and may have left objects over, so the rest
        // is integrated before the additive level is put together.
        GetPersistentManager().IntegrateThreadedObjects();
        IntegrateAdditiveLevel(m_LevelPath, m_LoadedIDs);
    }
    else if (m_LoadMode == kLoadFirstLevel)
        IntegrateFirstLevel(m_ManagerIDs);
    else
        IntegrateLevel(m_LevelIndex, m_LevelPath, m_ManagerIDs);
    SetProgress(1.0f);
    SetDone();
}

// Perform is empty for this operation, so all of its work happens here. The loading thread is
// waiting meanwhile and performs no other operation during the collection.
void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    GarbageCollectSharedAssets();
    SetProgress(1.0f);
    SetDone();
}

// --- the manager ---

PreloadManager::PreloadManager() = default;

PreloadManager::~PreloadManager()
{
    Stop();
}

PreloadLevelOperation* PreloadManager::LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath,
                                                 int levelIndex, int loadMode, bool synchronous)
{
    PreloadLevelOperation* operation =
        new PreloadLevelOperation(levelPath, sharedAssetsPath, levelIndex, loadMode, synchronous);
    AddToQueue(operation);
    return operation;
}

UnloadUnusedAssetsOperation* PreloadManager::UnloadUnusedAssets()
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation();
    AddToQueue(operation);
    return operation;
}

// The queue takes its own reference before the loading thread can see the operation;
// ProcessFinished or Stop gives it back. The wake-up comes after the mutex is released, so the
// woken thread can take it at once.
void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    {
        MutexLock lock(m_QueueMutex);
        operation->Retain();
        m_Queue.push_back(operation);
    }
    m_Wakeup.Signal();
}

void PreloadManager::SignalMainThread()
{
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->SignalIntegrationWork();
}

void* PreloadManager::RunEntry(void* manager)
{
    static_cast<PreloadManager*>(manager)->Run();
    return nullptr;
}

// Body of the loading thread. The quit request is checked between operations, so the current one
// is always completed, while those still in m_Queue are left for Stop.
void PreloadManager::Run()
{
    if (GetPreloadHooks().attachThread)
        GetPreloadHooks().attachThread(m_Domain);
    m_Domain = nullptr;
    while (!IsQuitSignaled())
    {
        m_QueueMutex.Lock();
        if (m_Queue.empty())
        {
            m_QueueMutex.Unlock();
            // The pause ends after a tenth of a second at the latest, so the quit request is
            // checked again even without a signal.
            m_Wakeup.Wait(0.1);
            continue;
        }
        // Highest priority first; the earliest queued among equals.
        size_t best = 0;
        for (size_t i = 1; i < m_Queue.size(); ++i)
        {
            // The strict comparison keeps the earlier entry on a tie: priorities 0, 5, 5 select
            // index 1.
            if (m_Queue[i]->GetPriority() > m_Queue[best]->GetPriority())
                best = i;
        }
        // Set under the same lock that removes the operation from the queue, so IsLoading cannot
        // find it in neither place.
        m_Current = m_Queue[best];
        m_Queue.erase(m_Queue.begin() + best);
        m_QueueMutex.Unlock();

        m_OperationMutex.Lock();
        m_Performing.store(true, std::memory_order_release);
        m_Current->Perform();
        if (m_Current->HasIntegrateMainThread())
        {
            // The operation is published before the main thread is woken, so the woken step finds
            // it. This thread then sleeps until SingleStep has run the main-thread half.
            m_WaitingForMainThread.store(m_Current, std::memory_order_seq_cst);
            SignalMainThread();
            m_IntegrationSemaphore.WaitForSignal();
        }
        {
            // Moving to m_Finished and clearing m_Current happen under one lock. After that the
            // main thread may release the operation, so it must not be touched here again.
            MutexLock lock(m_QueueMutex);
            m_Finished.push_back(m_Current);
            m_Current = nullptr;
        }
        m_Performing.store(false, std::memory_order_release);
        m_OperationMutex.Unlock();
        // Wakes a main thread pausing in WaitForAllPreloadsToComplete, so it notices the finished
        // operation without sitting out its timeout.
        SignalMainThread();
    }
    if (GetPreloadHooks().detachThread)
        GetPreloadHooks().detachThread();
    SignalMainThread();
}

// The main thread's share grows with the priority, from 2 ms a step at low to 50 ms at highest.
// Any other value gets the 4 ms of below normal.
float PreloadManager::IntegrationBudgetForPriority(int priority)
{
    switch (priority)
    {
    case kLowPriority:
        return 0.002f;
    case kBelowNormalPriority:
        return 0.004f;
    case kNormalPriority:
        return 0.010f;
    case kHighestPriority:
        return 0.050f;
    default:
        return 0.004f;
    }
}

void PreloadManager::UpdatePreloadingSingleStep()
{
    SingleStep(true);
}

// One main-thread step: start the thread if needed, integrate within the budget, serve a waiting
// operation, then deliver finished ones. The thread is started lazily by the first step that finds
// something queued.
void PreloadManager::SingleStep(bool mayStartThread)
{
    bool queued;
    {
        MutexLock lock(m_QueueMutex);
        queued = !m_Queue.empty();
    }
    if (mayStartThread && !IsRunning() && queued)
    {
        // The domain belongs to the calling thread, so it is fetched here and handed over in
        // m_Domain before the new thread runs.
        m_Domain = GetPreloadHooks().getCurrentDomain ? GetPreloadHooks().getCurrentDomain() : nullptr;
        // This priority also selects the integration budget below, 4 ms for a newly started
        // thread.
        SetPriority(kBelowNormalPriority);
        Thread::Run(&PreloadManager::RunEntry, this, kPreloadThreadStackSize);
    }

    UploadQueuedTextures();
    GetPersistentManager().IntegrateThreadedObjectsTimed(IntegrationBudgetForPriority(GetPriority()));

    // The exchange takes the operation and clears the slot in one go, so its main-thread half runs
    // once. The semaphore is signalled only afterwards, because the loading thread goes on to
    // retire the operation.
    if (PreloadManagerOperation* waiting = m_WaitingForMainThread.exchange(nullptr, std::memory_order_seq_cst))
    {
        waiting->IntegrateMainThread();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_IntegrationSemaphore.Signal();
    }

    ProcessFinished();
}

// The list is swapped out so that the callbacks run without the queue mutex; they may queue new
// operations, and the loading thread can add to m_Finished meanwhile.
void PreloadManager::ProcessFinished()
{
    std::vector<PreloadManagerOperation*> finished;
    {
        MutexLock lock(m_QueueMutex);
        finished.swap(m_Finished);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->InvokeCoroutine();
        operation->Release();
    }
}

// One operation that must complete next frame makes the whole queue finish, not just itself. The
// mutex is released before stepping, because the loading thread needs it to advance.
void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        MutexLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        if (m_Current)
            mustComplete = mustComplete || m_Current->MustCompleteNextFrame();
    }
    if (mustComplete || m_CompleteLoadsEachFrame)
        WaitForAllPreloadsToComplete();
    else
        UpdatePreloadingSingleStep();
}

// m_Performing is read first and the queue second. The loading thread sets m_Current before
// raising the flag and clears it before lowering the flag, so an operation is covered from
// queueing until it reaches m_Finished.
bool PreloadManager::IsLoading()
{
    if (m_Performing.load(std::memory_order_acquire))
        return true;
    MutexLock lock(m_QueueMutex);
    return m_Current != nullptr || !m_Queue.empty();
}

// Steps instead of merely waiting, since the loading thread may itself be blocked until the main
// thread has integrated. The step may also start the thread, without which a filled queue would
// never drain.
void PreloadManager::WaitForAllPreloadsToComplete()
{
    while (IsLoading())
    {
        UpdatePreloadingSingleStep();
        // Objects the main thread cannot integrate yet are no reason to go
        // round again at once; the pause ends as soon as the loading thread
        // has something for it.
        PersistentManager& persistent = GetPersistentManager();
        if (!persistent.HasQueuedObjects() || !persistent.IsIntegrationAllowed())
            persistent.WaitForIntegrationWork(0.02);
    }
    // What finished during the last step still gets its callback this frame.
    ProcessFinished();
}

void PreloadManager::Stop()
{
    if (IsRunning())
    {
        // Keep integrating while the thread winds down, so an operation
        // waiting for the main thread can finish and the thread sees the
        // request.
        SignalQuit();
        m_Wakeup.Signal();
        while (IsRunning())
        {
            // Passing false matters here: once the thread has ended, a step that still saw queued
            // operations would start it again.
            SingleStep(false);
            GetPersistentManager().WaitForIntegrationWork(0.01);
        }
        WaitForExit(true);
    }
    ProcessFinished();
    MutexLock lock(m_QueueMutex);
    // The thread is gone by now, so these operations were never performed. Their coroutines are
    // cleaned up instead of invoked, and the queue's reference is dropped.
    for (PreloadManagerOperation* operation : m_Queue)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
    m_Queue.clear();
    m_Finished.clear();
    m_Domain = nullptr;
}

// Creates the manager on first use; gPlayerRuntimeState must exist by then.
PreloadManager& GetPreloadManager()
{
    std::unique_ptr<PreloadManager>& manager = gPlayerRuntimeState->preloadManager;
    if (!manager)
        manager.reset(new PreloadManager());
    return *manager;
}

void DeletePreloadManager()
{
    // Its destructor stops the loading thread while it is still reachable.
    std::unique_ptr<PreloadManager>& manager = gPlayerRuntimeState->preloadManager;
    // Deleting through get() keeps the pointer in place during the destructor, so
    // GetPreloadManager returns this instance instead of creating another. release() then forgets
    // the pointer without a second delete.
    delete manager.get();
    manager.release();
}

namespace
{

void UpdatePreloadingPhase()
{
    GetPreloadManager().UpdatePreloading();
}

} // namespace

void InstallPreloading()
{
    SetPlayerLoopPhase(kPhasePreloading, &UpdatePreloadingPhase);
}

UnloadUnusedAssetsOperation* UnloadUnusedAssets()
{
    return GetPreloadManager().UnloadUnusedAssets();
}

} // namespace Mirel
