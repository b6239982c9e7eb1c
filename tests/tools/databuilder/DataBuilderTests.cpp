#include "Classes/RegisterClasses.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/support/LogCapture.h"
#include "tools/databuilder/DataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace Mirel
{
namespace
{

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DataBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterAllClasses();
            Object::InitializeAllClasses();
            GetManagerContext().InitializeClassIDs();
        }
        char pattern[] = "/tmp/mirel-databuilder-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
    }
    void TearDown() override
    {
        DestroyAllObjects();
        DeleteFileOrDirectory(m_Folder);
    }
    static void DestroyAllObjects()
    {
        for (int slot = 0; slot < kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(Object::kClassID, &objects);
        for (Object* object : objects)
            DestroySingleObject(object);
    }
    std::string WriteDescription(const std::string& name, const std::string& text)
    {
        const std::string path = m_Folder + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    std::string m_Folder;
    LogCapture m_Log;
};

TEST_F(DataBuilderTest, TheGeneratedTestDataLoads)
{
    const std::string previous = GetCurrentDirectory();
    SetCurrentDirectory(MIREL_TEST_DATA_DIR);
    {
        PathNamePersistentManager manager(2);
        EXPECT_EQ("", PreloadGlobalManagers("mainData"));
        BuildSettings* settings = GetBuildSettingsIfExists();
        ASSERT_NE(nullptr, settings);
        EXPECT_EQ(2, settings->GetLevelCount());
        EXPECT_EQ("TestLevel", settings->GetLevelName(1));

        GameObject* block =
            dynamic_cast<GameObject*>(PPtrToObject(manager.GetInstanceIDForFileAndLocalID("level0", 3)));
        ASSERT_NE(nullptr, block);
        EXPECT_STREQ("Block", block->GetName());
        Transform* transform = block->QueryComponent<Transform>();
        ASSERT_NE(nullptr, transform);
        EXPECT_FLOAT_EQ(2.0f, transform->GetLocalPosition().y);
        ASSERT_NE(nullptr, transform->GetParent());
        EXPECT_STREQ("Ground", transform->GetParent()->GetName()) << "references resolve within the file";

        TextAsset* notes =
            dynamic_cast<TextAsset*>(PPtrToObject(manager.GetInstanceIDForFileAndLocalID("sharedassets1.assets", 2)));
        ASSERT_NE(nullptr, notes);
        EXPECT_EQ("shared text", notes->GetScript());
        DestroyAllObjects();
    }
    SetCurrentDirectory(previous);
}

TEST_F(DataBuilderTest, LevelOneLoadsByNameFromTheGeneratedData)
{
    const std::string previous = GetCurrentDirectory();
    SetCurrentDirectory(MIREL_TEST_DATA_DIR);
    // The managed runtime is not started here: a script manager made by the
    // slot repair would start it.
    int& monoSlotClass = GetManagerContext().m_ManagerClassIDs[kMonoManagerSlot];
    const int monoClass = monoSlotClass;
    monoSlotClass = -1;
    {
        PathNamePersistentManager manager(2);
        ASSERT_EQ("", PreloadGlobalManagers("mainData"));
        ValidateLoadedManagers({});
        ResetLevelState(0);
        std::string levelFile;
        std::string sharedFile;
        int index = -1;
        ASSERT_TRUE(GetLevelFiles("TESTLEVEL", -1, levelFile, sharedFile, index));
        EXPECT_EQ("level0", levelFile);
        {
            PreloadManager preload;
            PreloadLevelOperation* operation = preload.LoadLevel(levelFile, sharedFile, index, 0, true);
            preload.UpdatePreloading();
            EXPECT_TRUE(operation->IsDone()) << "a synchronous load completes in the frame";
            operation->Release();
        }
        EXPECT_EQ(1, GetLoadedLevel());
        std::vector<Object*> gameObjects;
        Object::FindAllDerivedObjectPointers(GameObject::kClassID, &gameObjects);
        std::vector<std::string> names;
        for (Object* object : gameObjects)
            names.push_back(object->GetName());
        std::sort(names.begin(), names.end());
        EXPECT_EQ((std::vector<std::string>{"Block", "Ground"}), names);
        ResetLevelState(-1);
        DestroyAllObjects();
    }
    monoSlotClass = monoClass;
    SetCurrentDirectory(previous);
}

TEST_F(DataBuilderTest, ReferencesAcrossFilesGoThroughTheExternals)
{
    const std::string table = WriteDescription("table.json", R"({"file": "table", "externals": ["assets"],
                          "objects": [{"id": 1, "class": "PreloadData",
                                       "fields": {"m_Assets": [{"ref": "Text", "file": "assets"}, null]}}]})");
    const std::string assets = WriteDescription(
        "assets.json", R"({"file": "assets", "objects": [{"id": 7, "label": "Text", "class": "TextAsset",
                                                          "fields": {"m_Script": "far away"}}]})");
    std::string error;
    ASSERT_TRUE(BuildDataFolder({table, assets}, m_Folder + "/out", error)) << error;

    const std::string previous = GetCurrentDirectory();
    SetCurrentDirectory(m_Folder + "/out");
    {
        PathNamePersistentManager manager(2);
        PreloadData* preload =
            dynamic_cast<PreloadData*>(PPtrToObject(manager.GetInstanceIDForFileAndLocalID("table", 1)));
        ASSERT_NE(nullptr, preload);
        ASSERT_EQ(2u, preload->m_Assets.size());
        EXPECT_EQ(manager.GetInstanceIDForFileAndLocalID("assets", 7), preload->m_Assets[0].GetInstanceID())
            << "the reference names the other file and the object's local identifier";
        EXPECT_EQ(0, preload->m_Assets[1].GetInstanceID()) << "null stays null";
        TextAsset* text = dynamic_cast<TextAsset*>(PPtrToObject(preload->m_Assets[0].GetInstanceID()));
        ASSERT_NE(nullptr, text);
        EXPECT_EQ("far away", text->GetScript());
        DestroyAllObjects();
    }
    SetCurrentDirectory(previous);
}

TEST_F(DataBuilderTest, OutputIsDeterministic)
{
    const std::string description =
        WriteDescription("a.json", R"({"file": "a", "objects": [{"id": 1, "label": "T", "class": "TextAsset",
                       "fields": {"m_Name": "T", "m_Script": "abc"}},
                      {"id": 2, "class": "GameObject", "fields": {"m_Name": "G"}}]})");
    std::string error;
    ASSERT_TRUE(BuildDataFolder({description}, m_Folder + "/one", error)) << error;
    ASSERT_TRUE(BuildDataFolder({description}, m_Folder + "/two", error)) << error;
    const std::string first = ReadAll(m_Folder + "/one/a");
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, ReadAll(m_Folder + "/two/a")) << "two runs give identical bytes";
}

TEST_F(DataBuilderTest, BadDescriptionsAreRefusedWithTheirPlace)
{
    struct Case
    {
        const char* objects;
        const char* error;
    };
    const Case cases[] = {
        {R"([{"id": 1, "class": "TextAsset", "fields": {"m_Nmae": "x"}}])",
         "bad.json: objects[0].m_Nmae: unknown field of TextAsset"},
        {R"([{"id": 1, "label": "G", "class": "GameObject", "fields": {"m_Layer": "three"}}])",
         "bad.json: objects[0] (G).m_Layer: expected an integer (UInt32)"},
        {R"([{"id": 1, "class": "GameObject", "fields": {"m_Component": [{"first": 4, "second": {"ref": "Nope"}}]}}])",
         "bad.json: objects[0].m_Component[0].second: dangling reference to 'Nope'"},
        {R"([{"id": 1, "class": "Nonsense"}])", "bad.json: objects[0]: unknown or abstract class 'Nonsense'"},
        {R"([{"id": 1, "class": "TextAsset"}, {"id": 1, "class": "TextAsset"}])",
         "bad.json: objects[1]: local identifier 1 is used twice"},
        {R"([{"id": 1, "class": "GameObject", "fields": {"m_Tag": 70000}}])",
         "bad.json: objects[0].m_Tag: out of range for UInt16"},
        {R"([{"id": 1, "label": "T", "class": "TextAsset"},
             {"id": 2, "class": "GameObject", "fields": {"m_Component": [{"first": 4, "second": {"ref": "T"}}]}}])",
         "bad.json: objects[1].m_Component[0].second: 'T' is a TextAsset, not a Component"},
        {R"([{"id": 1, "class": "PreloadData", "fields": {"m_Assets": [{"ref": "T", "file": "elsewhere"}]}}])",
         "bad.json: objects[0].m_Assets[0]: reference to file 'elsewhere' that is not a described file in "
         "\"externals\""},
    };
    // An earlier good build stays as it was after every refusal.
    std::string error;
    const std::string good = WriteDescription("good.json", R"({"file": "g", "objects": []})");
    ASSERT_TRUE(BuildDataFolder({good}, m_Folder + "/out", error)) << error;
    for (const Case& c : cases)
    {
        const std::string bad =
            WriteDescription("bad.json", std::string(R"({"file": "b", "objects": )") + c.objects + "}");
        error.clear();
        EXPECT_FALSE(BuildDataFolder({bad}, m_Folder + "/out", error));
        EXPECT_EQ(m_Folder + "/" + c.error, error);
        EXPECT_TRUE(IsFileCreated(m_Folder + "/out/g")) << "a refused build leaves the old folder alone";
        EXPECT_FALSE(IsFileCreated(m_Folder + "/out/b"));
    }
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(Object::kClassID, &objects);
    EXPECT_TRUE(objects.empty()) << "the builder's objects are destroyed after a refusal";
}

} // namespace
} // namespace Mirel
