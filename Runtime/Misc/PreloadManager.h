#pragma once

// Levels and asset clean-ups load as queued operations: one loading thread
// reads their files, and the main thread integrates what it read in time
// slices each frame and runs each operation's main-thread part while the
// loading thread waits.

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadWakeup.h"

#include <atomic>
#include <string>
#include <vector>

namespace Mirel
{

class PreloadManagerOperation : public AsyncOperation
{
public:
    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() override { return m_Progress.load(std::memory_order_acquire); }
    int GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // The loading-thread part.
    virtual void Perform() = 0;
    virtual void IntegrateMainThread() {}
    virtual bool HasIntegrateMainThread() { return false; }
    virtual bool MustCompleteNextFrame() { return false; }

protected:
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }
    void SetDone() { m_Done.store(true, std::memory_order_release); }

private:
    std::atomic<int> m_Priority{0};
    std::atomic<bool> m_Done{false};
    std::atomic<float> m_Progress{0.0f};
};

enum LevelLoadMode
{
    kLoadLevelSingle = 0,
    kLoadLevelAdditive = 1,
    kLoadFirstLevel = 2,
};

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    PreloadLevelOperation(const std::string& levelPath, const std::string& sharedAssetsPath, int levelIndex,
                          int loadMode, bool synchronous);

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() override { return m_Synchronous; }

    int GetLevelIndex() const { return m_LevelIndex; }
    const std::vector<int>& GetLoadedIDs() const { return m_LoadedIDs; }
    const std::vector<int>& GetManagerIDs() const { return m_ManagerIDs; }

private:
    std::vector<int> m_PreloadAssets;
    int m_LevelIndex;
    std::string m_LevelPath;
    std::string m_SharedAssetsPath;
    int m_LoadMode;
    bool m_Synchronous;
    std::vector<int> m_ManagerIDs;
    std::vector<int> m_LoadedIDs;
};

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    void Perform() override {}
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return true; }
};

// What the loading thread needs of subsystems not in every program; a
// missing hook leaves that part out.
struct PreloadHooks
{
    // The managed-runtime domain of the calling (main) thread.
    void* (*getCurrentDomain)() = nullptr;
    void (*attachThread)(void* domain) = nullptr;
    void (*detachThread)() = nullptr;
    void (*uploadQueuedTextures)() = nullptr;
};
void SetPreloadHooks(const PreloadHooks& hooks);

class PreloadManager : public Thread
{
public:
    PreloadManager();
    // Stops the thread; operations still queued are cleaned up.
    ~PreloadManager();

    // Held once by the caller (release it) and once by the queue.
    PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath, int levelIndex,
                                     int loadMode, bool synchronous);
    UnloadUnusedAssetsOperation* UnloadUnusedAssets();
    void AddToQueue(PreloadManagerOperation* operation);

    // Once per frame from the player loop.
    void UpdatePreloading();
    void UpdatePreloadingSingleStep();
    void WaitForAllPreloadsToComplete();
    bool IsLoading();
    void Stop();
    // With a fixed frame rate a run repeats exactly only if a level loaded in
    // the background is there after the same number of frames every time:
    // each frame's step then finishes what is queued, as a load that must
    // complete next frame does.
    void SetCompleteLoadsEachFrame(bool complete) { m_CompleteLoadsEachFrame = complete; }

    // Integration budget in seconds for a background-loading priority.
    static float IntegrationBudgetForPriority(int priority);

private:
    static void* RunEntry(void* manager);
    void Run();
    void ProcessFinished();
    // Ends the main thread's pause for the loading thread's work.
    static void SignalMainThread();
    // Stopping steps without starting the thread again.
    void SingleStep(bool mayStartThread);

    Semaphore m_IntegrationSemaphore;
    // Ends the idle loading thread's pause when an operation is queued or
    // the thread is asked to stop.
    ThreadWakeup m_Wakeup;
    Mutex m_QueueMutex;
    Mutex m_OperationMutex;
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_Finished;
    PreloadManagerOperation* m_Current = nullptr;
    std::atomic<PreloadManagerOperation*> m_WaitingForMainThread{nullptr};
    // Set by the loading thread while it holds the operation mutex (the
    // mutex is recursive, so the main thread could not see it by trying).
    std::atomic<bool> m_Performing{false};
    void* m_Domain = nullptr;
    bool m_CompleteLoadsEachFrame = false;
};

PreloadManager& GetPreloadManager();
void DeletePreloadManager();
// Fills the frame's preloading phase (Runtime/Misc/PlayerLoopPhases.h) with
// the preload manager's step. Called once by the player before it starts.
void InstallPreloading();
// The asset clean-up as a queued operation (held once by the caller).
UnloadUnusedAssetsOperation* UnloadUnusedAssets();

} // namespace Mirel
