/*
 * Tests how a level's files are found and what loading a level does to the running scene. The
 * fixture lists three scenes, so Menu, Forest and Cave are levels 0, 1 and 2. GetLevelFiles turns
 * a name or an index into file names, while the three Integrate functions take the instance IDs of
 * loaded objects and replace, start or extend the scene. The level number, the set of kept objects
 * and the hooks are global state, so a test sets up what it needs before it calls them.
 */
#include "LevelTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "tests/support/ConsoleCapture.h"

namespace MirelTest
{
namespace
{

class LevelLoadingTest : public LevelTest
{
protected:
    // The order matters: the level list is set before AwakeObject, and BuildSettings exists before
    // ValidateLoadedManagers, which uses live managers and makes default ones for the slots left
    // empty. Tests rely on that for the render settings, whose slot they read without a null
    // check.
    void SetUp() override
    {
        LevelTest::SetUp();
        m_Console.reset(new ConsoleCapture());
        BuildSettings* settings = static_cast<BuildSettings*>(CreateObjectWithDefaults(BuildSettings::kClassID));
        settings->levels = {"Assets/Scenes/Menu.scene", "Assets/Levels/Forest.scene", "Cave.scene"};
        settings->AwakeObject(0);
        ValidateLoadedManagers({});
    }
    // The reverse of SetUp: the console capture goes last, so it still takes what the base class
    // prints while clearing up.
    void TearDown() override
    {
        LevelTest::TearDown();
        m_Console.reset();
    }

    // The answer of GetLevelFiles. Look at found and not at index to tell success: index is -1
    // after a failure, but also for a streamed level that was found.
    struct Files
    {
        bool found;
        std::string level;
        std::string shared;
        int index;
    };
    // Pass a name with index -1 to search by name, or an empty name with an index to search by
    // number.
    static Files Find(const std::string& name, int index)
    {
        Files files;
        files.found = GetLevelFiles(name, index, files.level, files.shared, files.index);
        return files;
    }

    std::unique_ptr<ConsoleCapture> m_Console;
};

TEST_F(LevelLoadingTest, LevelFilesByNameIgnoringCaseOrByIndex)
{
    // The files only have to exist. A level that is listed but has no file counts as not found.
    TouchFile("mainData");
    TouchFile("level0");
    // Three ways to ask for the same level, which must all give the same files.
    for (const Files& files : {Find("forest", -1), Find("FOREST", -1), Find("", 1)})
    {
        EXPECT_TRUE(files.found);
        EXPECT_EQ("level0", files.level) << "level 1 lives in level0";
        EXPECT_EQ("sharedassets1.assets", files.shared) << "its shared assets carry its own index";
        EXPECT_EQ(1, files.index);
    }
    const Files menu = Find("Menu", -1);
    EXPECT_EQ("mainData", menu.level);
    EXPECT_EQ("sharedassets0.assets", menu.shared);
    EXPECT_EQ(0, menu.index);
    EXPECT_FALSE(Find("Assets/Levels/Forest", -1).found) << "the folder of the scene path plays no part";
    EXPECT_FALSE(Find("Forest.scene", -1).found) << "nor does its extension";
}

TEST_F(LevelLoadingTest, ALevelNotInTheBuildIsReported)
{
    TouchFile("mainData");
    TouchFile("level0");
    struct Case
    {
        const char* name;
        int index;
        // The name in quotes, then the index as far as it was resolved: Swamp matches nothing and
        // stays at -1, while Cave was matched to 2 before its file turned out to be absent.
        const char* shown;
    };
    // Cave is in the build settings but its file was never written.
    const Case cases[] = {{"Swamp", -1, "'Swamp' (-1)"}, {"Cave", -1, "'Cave' (2)"}, {"", 7, "'' (7)"}};
    for (const Case& c : cases)
    {
        // Cleared for each case, so that the single message expected below belongs to this lookup.
        m_Log.Clear();
        const Files files = Find(c.name, c.index);
        EXPECT_FALSE(files.found);
        EXPECT_EQ("", files.level);
        EXPECT_EQ(-1, files.index);
        const std::vector<CapturedLogMessage> logs = m_Log.Messages();
        ASSERT_EQ(1u, logs.size());
        EXPECT_EQ(std::string("Level ") + c.shown +
                      " couldn't be loaded because it has not been added to the build settings.\nTo add a level to "
                      "the build settings use the menu File->Build Settings...",
                  logs[0].message);
        EXPECT_EQ("Runtime/Misc/Player", logs[0].file);
        EXPECT_EQ(238, logs[0].line);
    }
}

TEST_F(LevelLoadingTest, AStreamedLevelIsFoundByName)
{
    // A writer without objects still gives a loadable file, which is enough here because only the
    // stream's name is looked up.
    SerializedFileWriter writer;
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    // The block points into bytes, which stays alive until after UnloadStream, so the loaded
    // stream can refer to it throughout.
    unsigned char* blocks[] = {bytes.data()};
    ASSERT_TRUE(m_Manager->LoadFileFromMemory("BuildPlayer-Bonus", blocks, 0, bytes.size()));
    EXPECT_TRUE(IsBuildPlayerStreamLoaded("Bonus"));
    const Files files = Find("Bonus", -1);
    EXPECT_TRUE(files.found);
    EXPECT_EQ("BuildPlayer-Bonus", files.level);
    EXPECT_EQ("BuildPlayer-Bonus.sharedAssets", files.shared);
    // A streamed level is not in the build settings and so has no index, although it was found.
    EXPECT_EQ(-1, files.index);
    m_Manager->UnloadStream("BuildPlayer-Bonus");
}

// Builds one object for each fate: Doomed is unmarked, Kept is marked through DontDestroyOnLoad,
// its child and the material live only through references, and Flagged carries the flag set by
// hand.
TEST_F(LevelLoadingTest, ASingleLoadDestroysTheLevelAndKeepsWhatWasMarked)
{
    GameObject* doomed = NewGameObject("Doomed");
    AddProbe(*doomed);
    GameObject* kept = NewGameObject("Kept");
    GameObject* keptChild = NewGameObject("KeptChild", kept);
    LevelProbe* probe = AddProbe(*keptChild);
    Material* material = static_cast<Material*>(Object::Produce(Material::kClassID));
    probe->m_Asset = PPtr<Object>(material->GetInstanceID());
    GameObject* flagged = NewGameObject("Flagged");
    flagged->SetObjectFlags(kDontDestroyOnLoadObjectFlag);
    AddProbe(*flagged);
    const int oldRenderSettings = GetManagerPtrFromContext(kRenderSettingsSlot)->GetInstanceID();
    const int doomedID = doomed->GetInstanceID();

    // Starts as true, so a hook that is never called fails the check below just as a kept object
    // left active would.
    bool keptWasActiveDuringCleanup = true;
    // The hook's lambda captures nothing and reaches the test's locals through these statics. They
    // are assigned on their own because a static initialiser would run only the first time.
    static GameObject* s_Kept;
    static bool* s_Seen;
    s_Kept = kept;
    s_Seen = &keptWasActiveDuringCleanup;
    LevelLoadHooks hooks;
    hooks.flushCameraCulling = [] { *s_Seen = s_Kept->IsActive(); };
    SetLevelLoadHooks(hooks);

    // Only the parent is marked. The child has to be found by following references from it.
    DontDestroyOnLoad(kept);
    TouchFile("level0");
    // The list of loaded IDs is empty, so the level brings no managers of its own and the render
    // settings have to be replaced by a default.
    IntegrateLevel(1, "level0", {});

    EXPECT_FALSE(Alive(doomedID)) << "the previous level's game objects are destroyed";
    ASSERT_TRUE(Alive(kept->GetInstanceID()));
    ASSERT_TRUE(Alive(keptChild->GetInstanceID())) << "what a kept object references survives with it";
    ASSERT_TRUE(Alive(material->GetInstanceID())) << "an asset the kept objects use is still in use";
    EXPECT_TRUE(Alive(flagged->GetInstanceID())) << "an object flagged to be spared is spared";
    EXPECT_FALSE(keptWasActiveDuringCleanup) << "kept game objects are inactive during the clean-up";
    EXPECT_TRUE(kept->IsActive()) << "and active again afterwards";
    EXPECT_EQ(0, kept->GetObjectFlags()) << "the loader removes the flag it set";
    EXPECT_EQ(0, keptChild->GetObjectFlags());
    EXPECT_EQ(kDontDestroyOnLoadObjectFlag, flagged->GetObjectFlags()) << "a flag set by others stays";
    EXPECT_EQ(1, GetLoadedLevel());
    EXPECT_EQ("Forest", GetLoadedLevelName());
    EXPECT_FALSE(Alive(oldRenderSettings)) << "the old level's managers are destroyed";
    ASSERT_NE(nullptr, GetManagerPtrFromContext(kRenderSettingsSlot)) << "and replaced";
    // Only game objects with a probe can record the message: Kept has none and so is not listed,
    // and Doomed was destroyed before the message went out.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Flagged", 1}, {"KeptChild", 1}}), LevelProbe::Received())
        << "every game object hears OnLevelWasLoaded with the level index";
    EXPECT_NE(std::string::npos, m_Console->Text().find("\nUnloading 0 unused Assets to reduce memory usage."))
        << "unused assets are unloaded after the load";
}

TEST_F(LevelLoadingTest, FirstAndAdditiveLoadsKeepTheLevelNumberAndSendNothing)
{
    GameObject* scene = NewGameObject("Scene");
    AddProbe(*scene);
    const int oldRenderSettings = GetManagerPtrFromContext(kRenderSettingsSlot)->GetInstanceID();
    // A second RenderSettings next to the default one from SetUp. Being in the list of loaded IDs
    // is what makes it win over the older one.
    Object* loadedManager = Object::Produce(RenderSettings::kClassID);

    IntegrateFirstLevel({loadedManager->GetInstanceID()});
    EXPECT_FALSE(Alive(oldRenderSettings)) << "the default level managers give way to the loaded ones";
    EXPECT_EQ(loadedManager, GetManagerPtrFromContext(kRenderSettingsSlot));
    EXPECT_EQ(0, GetLoadedLevel());

    static std::vector<int> s_Merged;
    // The static keeps its contents if the test is run again in the same process.
    s_Merged.clear();
    LevelLoadHooks hooks;
    hooks.mergeAdditiveLightmaps = [](const std::vector<int>& ids) { s_Merged = ids; };
    SetLevelLoadHooks(hooks);
    // 42 is no object made here, just a value that must reach the merge hook unchanged.
    IntegrateAdditiveLevel("level1", {42});
    EXPECT_EQ(std::vector<int>{42}, s_Merged) << "the added level's lightmaps are merged";
    EXPECT_EQ(0, GetLoadedLevel());
    EXPECT_TRUE(Alive(scene->GetInstanceID())) << "an additive load keeps the scene";
    EXPECT_TRUE(LevelProbe::Received().empty()) << "neither load sends OnLevelWasLoaded";
}

TEST_F(LevelLoadingTest, LevelStateRecordsKeptIDsAndResets)
{
    DontDestroyOnLoad(nullptr);
    EXPECT_EQ(std::set<int>{0}, GetKeptObjects()) << "null is recorded as 0";
    // Sets the level number and forgets the kept objects in one call, so the 0 recorded above is
    // gone.
    ResetLevelState(2);
    EXPECT_EQ(2, GetLoadedLevel());
    EXPECT_TRUE(GetKeptObjects().empty());
    // The name is the scene path without its extension: "Cave.scene" gives "Cave".
    EXPECT_EQ("Cave", GetLoadedLevelName());
    // The number is stored without a check against the three levels; only the lookup of the name
    // handles the range, with an empty text.
    ResetLevelState(9);
    EXPECT_EQ("", GetLoadedLevelName()) << "out of range";
    EXPECT_EQ(3, GetLevelCount());
}

} // namespace
} // namespace MirelTest
