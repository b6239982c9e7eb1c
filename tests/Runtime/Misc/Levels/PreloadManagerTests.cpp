#include "LevelTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "tests/support/ConsoleCapture.h"

namespace MirelTest
{
namespace
{

// Records the order in which the loading thread performs operations.
class RecordingOperation : public PreloadManagerOperation
{
public:
    RecordingOperation(const char* name, std::vector<std::string>& log)
        : m_Name(name)
        , m_Log(log)
    {
    }
    void Perform() override
    {
        m_Log.push_back(m_Name);
        SetProgress(1.0f);
        SetDone();
    }

private:
    std::string m_Name;
    std::vector<std::string>& m_Log;
};

class PreloadManagerTest : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        m_Console.reset(new ConsoleCapture());
        BuildSettings* settings = static_cast<BuildSettings*>(CreateObjectWithDefaults(BuildSettings::kClassID));
        settings->levels = {"Menu.scene", "Forest.scene"};
        settings->AwakeObject(0);
        ValidateLoadedManagers({});
        // Level 1: its render settings, then the scene.
        WriteFile("level0", {{1, RenderSettings::kClassID}, {2, GameObject::kClassID}, {3, Texture2D::kClassID}});
        m_Preload.reset(new PreloadManager());
    }
    void TearDown() override
    {
        m_Preload.reset();
        LevelTest::TearDown();
        m_Console.reset();
    }
    // Waits (without a time limit that a slow machine could trip) until the
    // operation's thread part is done.
    static void WaitForProgress(PreloadManagerOperation& operation, float progress)
    {
        for (int i = 0; i < 100000 && operation.GetProgress() != progress; ++i)
            Thread::Sleep(0.001);
    }

    // The loading thread marks an operation done just after its progress
    // reaches 1: a slow thread (under the thread checker, say) may be between
    // the two.
    static void WaitUntilDone(PreloadManagerOperation& operation)
    {
        for (int i = 0; i < 100000 && !operation.IsDone(); ++i)
            Thread::Sleep(0.001);
    }

    std::unique_ptr<PreloadManager> m_Preload;
    std::unique_ptr<ConsoleCapture> m_Console;
};

TEST_F(PreloadManagerTest, ASynchronousLoadCompletesInTheFrameThatSeesIt)
{
    GameObject* old = NewGameObject("OldScene");
    const int oldID = old->GetInstanceID();
    const int oldManager = GetManagerPtrFromContext(kRenderSettingsSlot)->GetInstanceID();

    PreloadLevelOperation* operation = m_Preload->LoadLevel("level0", "sharedassets1.assets", 1, 0, true);
    EXPECT_EQ(2, operation->GetReferenceCount()) << "the caller's and the queue's";
    m_Preload->UpdatePreloading();

    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_FALSE(m_Preload->IsLoading());
    EXPECT_EQ(1, GetLoadedLevel());
    EXPECT_FALSE(Alive(oldID)) << "the old level is gone";
    EXPECT_FALSE(Alive(oldManager));
    ASSERT_EQ(1u, operation->GetManagerIDs().size()) << "the level manager is found before the scene";
    EXPECT_EQ(GetManagerPtrFromContext(kRenderSettingsSlot)->GetInstanceID(), operation->GetManagerIDs()[0])
        << "the level's own manager fills the slot";
    ASSERT_EQ(3u, operation->GetLoadedIDs().size());
    GameObject* loaded = ObjectCast<GameObject>(Object::LookupInstanceID(operation->GetLoadedIDs()[1]));
    ASSERT_NE(nullptr, loaded) << "the scene's objects are integrated";
    EXPECT_FALSE(m_Manager->IsFileOpen("level0")) << "the level file is closed after the load";
    EXPECT_EQ(1, operation->GetReferenceCount()) << "the queue let go of it";
    operation->Release();
}

TEST_F(PreloadManagerTest, ADestroyedSceneObjectIsNotReadAgainFromItsClosedFile)
{
    struct Case
    {
        const char* file;
        int levelIndex;
        int loadMode;
    };
    // Level 1 in its own file, and level 0 behind the global managers of
    // "mainData" at start-up.
    const Case cases[] = {{"level0", 1, 0}, {"mainData", 0, 2}};
    for (const Case& c : cases)
    {
        if (c.loadMode == 2)
            WriteMainData({{20, GameObject::kClassID}, {21, Texture2D::kClassID}});
        PreloadLevelOperation* operation = m_Preload->LoadLevel(c.file, "", c.levelIndex, c.loadMode, true);
        m_Preload->UpdatePreloading();
        ASSERT_TRUE(operation->IsDone()) << c.file;
        ASSERT_FALSE(m_Manager->IsFileOpen(c.file)) << c.file << " is closed after the load";

        int sceneID = 0;
        for (int id : operation->GetLoadedIDs())
        {
            if (ObjectCast<GameObject>(Object::LookupInstanceID(id)))
                sceneID = id;
        }
        operation->Release();
        ASSERT_NE(0, sceneID) << c.file << ": the scene's game object is loaded";
        GameObject* scene = ObjectCast<GameObject>(Object::LookupInstanceID(sceneID));
        EXPECT_FALSE(scene->IsPersistent()) << c.file;
        EXPECT_EQ("", m_Manager->PathNameOfInstanceID(sceneID)) << c.file << ": the remapper forgets it";

        DestroyObjectHighLevel(scene);
        EXPECT_EQ(nullptr, PPtrToObject(sceneID)) << c.file << ": a destroyed scene object stays destroyed";
        EXPECT_FALSE(m_Manager->IsFileOpen(c.file)) << c.file << ": its file is not opened again";
        EXPECT_FALSE(Object::IsInstanceIDAvailable(sceneID)) << c.file;
    }
}

TEST_F(PreloadManagerTest, ProgressIsNineTenthsUntilTheMainThreadIntegrates)
{
    // Start the loading thread with an operation that has no main-thread part
    // and let it finish, so that the level below is read by the running thread
    // while the main thread takes no step: a step that starts the thread may
    // otherwise integrate what the thread read within that same step.
    std::vector<std::string> order;
    RecordingOperation* starter = new RecordingOperation("starter", order);
    m_Preload->AddToQueue(starter);
    m_Preload->UpdatePreloadingSingleStep();
    WaitUntilDone(*starter);
    ASSERT_TRUE(starter->IsDone());

    PreloadLevelOperation* operation = m_Preload->LoadLevel("level0", "", 1, 0, false);
    WaitForProgress(*operation, 0.9f);
    EXPECT_EQ(0.9f, operation->GetProgress());
    EXPECT_FALSE(operation->IsDone()) << "the thread waits for the main thread";
    EXPECT_TRUE(m_Preload->IsLoading());
    EXPECT_EQ(0, GetLoadedLevel()) << "nothing is integrated before the main thread's step";

    // The thread sets the progress at the end of its part and hands the
    // operation over just after: a step may come between the two and find
    // nothing to integrate yet. Until a step integrates, nothing moves.
    for (int i = 0; i < 100000 && !operation->IsDone(); ++i)
    {
        m_Preload->UpdatePreloadingSingleStep();
        if (operation->IsDone())
            break;
        ASSERT_EQ(0.9f, operation->GetProgress());
        ASSERT_EQ(0, GetLoadedLevel());
        Thread::Sleep(0.001);
    }
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1, GetLoadedLevel());
    m_Preload->WaitForAllPreloadsToComplete();
    operation->Release();
    starter->Release();
}

TEST_F(PreloadManagerTest, HigherPriorityRunsFirstAndEqualsInQueueOrder)
{
    std::vector<std::string> order;
    RecordingOperation* low = new RecordingOperation("low", order);
    RecordingOperation* high = new RecordingOperation("high", order);
    RecordingOperation* firstEqual = new RecordingOperation("first", order);
    RecordingOperation* secondEqual = new RecordingOperation("second", order);
    low->SetPriority(0);
    high->SetPriority(4);
    firstEqual->SetPriority(0);
    secondEqual->SetPriority(0);
    // All queued before the thread starts.
    for (RecordingOperation* operation : {low, high, firstEqual, secondEqual})
        m_Preload->AddToQueue(operation);
    m_Preload->WaitForAllPreloadsToComplete();
    EXPECT_EQ((std::vector<std::string>{"high", "low", "first", "second"}), order);
    for (RecordingOperation* operation : {low, high, firstEqual, secondEqual})
        operation->Release();
}

struct CoroutineRecord
{
    int calls = 0;
    int cleanups = 0;
};

TEST_F(PreloadManagerTest, StoppingCleansUpQueuedCallbacksAndFinishedOnesAreCalled)
{
    GameObject* owner = NewGameObject("Owner");
    auto call = [](Object*, void* data) { ++static_cast<CoroutineRecord*>(data)->calls; };
    auto cleanup = [](void* data) { ++static_cast<CoroutineRecord*>(data)->cleanups; };

    std::vector<std::string> order;
    CoroutineRecord finishedRecord;
    RecordingOperation* finished = new RecordingOperation("finished", order);
    finished->SetCoroutineCallback(call, owner, &finishedRecord, cleanup);
    m_Preload->AddToQueue(finished);
    finished->Release(); // only the queue holds it now
    m_Preload->WaitForAllPreloadsToComplete();
    EXPECT_EQ(1, finishedRecord.calls) << "a finished operation's waiting coroutine goes on";
    EXPECT_EQ(1, finishedRecord.cleanups);

    // The thread is running now; stop it with an operation it will never take.
    CoroutineRecord queuedRecord;
    m_Preload->SignalQuit();
    for (int i = 0; i < 100000 && m_Preload->IsRunning(); ++i)
        Thread::Sleep(0.001);
    RecordingOperation* queued = new RecordingOperation("queued", order);
    queued->SetCoroutineCallback(call, owner, &queuedRecord, cleanup);
    m_Preload->AddToQueue(queued);
    queued->Retain();
    m_Preload->Stop();
    EXPECT_EQ(0, queuedRecord.calls) << "a queued operation's coroutine is not resumed";
    EXPECT_EQ(1, queuedRecord.cleanups) << "but its record is freed";
    EXPECT_EQ(2, queued->GetReferenceCount()) << "the caller's two references remain";
    queued->Release();
    queued->Release();
    EXPECT_EQ((std::vector<std::string>{"finished"}), order);
}

TEST_F(PreloadManagerTest, UnloadingUnusedAssetsAsAnOperation)
{
    Object* loose = Object::Produce(Texture2D::kClassID);
    const int looseID = loose->GetInstanceID();
    UnloadUnusedAssetsOperation* operation = m_Preload->UnloadUnusedAssets();
    operation->Release();
    EXPECT_EQ(1, operation->GetReferenceCount()) << "releasing while the queue holds it does not delete it";
    m_Preload->WaitForAllPreloadsToComplete();
    EXPECT_FALSE(Alive(looseID));
    EXPECT_NE(std::string::npos, m_Console->Text().find("Unloading 1 unused Assets"));
}

TEST(PreloadBudget, EachPriorityHasItsIntegrationBudget)
{
    const std::pair<int, float> cases[] = {{0, 0.002f}, {1, 0.004f}, {2, 0.010f}, {4, 0.050f}, {3, 0.004f}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, PreloadManager::IntegrationBudgetForPriority(c.first)) << "priority " << c.first;
}

} // namespace
} // namespace MirelTest
