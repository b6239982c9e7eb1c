/*
 * Builds data folders from JSON descriptions and loads the results with the engine's own reader,
 * to show that the two agree. A typical test writes descriptions into a scratch folder, calls
 * BuildDataFolder, makes the output the current directory and fetches objects by file name and
 * local ID through a PathNamePersistentManager. Tests of refusals compare the whole error text,
 * which names the place of the mistake, and check that neither files nor engine objects are left
 * over. The current directory, the manager class table, the graphics device and the physics kit
 * are shared by the process, so tests that change them put them back at the end.
 */
#include "Classes/RegisterClasses.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"
#include "tools/databuilder/DataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace Mirel
{
namespace
{

// Reads in binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string, so a caller comparing two files should first check that one of them is not empty.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test its own scratch folder and log capture, over a class registry that is set up
// once for the whole process.
class DataBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A static flag is needed because the framework makes a new fixture object for each test,
        // while the class registry belongs to the process.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterAllClasses();
            Object::InitializeAllClasses();
            GetManagerContext().InitializeClassIDs();
        }
        ASSERT_FALSE(m_Scratch.Path().empty());
        m_Folder = m_Scratch.Path();
    }
    // This also runs when an ASSERT ends a test early, so objects of a failed test do not reach
    // the next one's checks that no objects exist.
    void TearDown() override { DestroyAllObjectsForTest(); }
    // The returned path is what tests hand to BuildDataFolder, and error messages about the
    // description start with it. Writing the same name again replaces the earlier text, which the
    // loops over bad cases rely on.
    std::string WriteDescription(const std::string& name, const std::string& text)
    {
        const std::string path = m_Folder + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(path) << text;
        return path;
    }

    ScratchFolder m_Scratch;
    std::string m_Folder;
    LogCapture m_Log;
};

// Loads the data folder at MIREL_TEST_DATA_DIR, not one built by this test, and checks the global
// managers, a level and a shared assets file in turn.
TEST_F(DataBuilderTest, TheGeneratedTestDataLoads)
{
    // Files are opened by bare names such as "mainData", which resolve against the current
    // directory. The old one is put back at the end for the tests that follow.
    const std::string previous = GetCurrentDirectory();
    SetCurrentDirectory(MIREL_TEST_DATA_DIR);
    {
        // The inner block ends the manager's life before the directory changes back. Objects
        // loaded through it are destroyed inside the block, while it still exists.
        PathNamePersistentManager manager(2);
        // The result is an error text, so an empty string means success.
        EXPECT_EQ("", PreloadGlobalManagers("mainData"));
        BuildSettings* settings = GetBuildSettingsIfExists();
        ASSERT_NE(nullptr, settings);
        EXPECT_EQ(2, settings->GetLevelCount());
        EXPECT_EQ("TestLevel", settings->GetLevelName(1));

        // The cast gives null both when nothing was loaded and when the object has another class,
        // so the one assertion after it covers both.
        GameObject* block =
            dynamic_cast<GameObject*>(PPtrToObject(manager.GetInstanceIDForFileAndLocalID("level0", 3)));
        ASSERT_NE(nullptr, block);
        EXPECT_STREQ("Block", block->GetName());
        Transform* transform = block->QueryComponent<Transform>();
        ASSERT_NE(nullptr, transform);
        // The position is local, so this is the height relative to the parent that is checked
        // next, not a height in the world.
        EXPECT_FLOAT_EQ(2.0f, transform->GetLocalPosition().y);
        ASSERT_NE(nullptr, transform->GetParent());
        EXPECT_STREQ("Ground", transform->GetParent()->GetName()) << "references resolve within the file";

        TextAsset* notes =
            dynamic_cast<TextAsset*>(PPtrToObject(manager.GetInstanceIDForFileAndLocalID("sharedassets1.assets", 2)));
        ASSERT_NE(nullptr, notes);
        EXPECT_EQ("shared text", notes->GetScript());
        DestroyAllObjectsForTest();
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
    // The reference above points into the shared manager context, so the change on the next line
    // acts on the whole process. The saved value is written back at the end of the test.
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
        // The level is asked for by name alone, with -1 as the index and in capitals where the
        // build settings say "TestLevel", so the search must ignore case. It is level 1 of the
        // settings, but its file is "level0": the number in the file name is one lower than the
        // level's index.
        ASSERT_TRUE(GetLevelFiles("TESTLEVEL", -1, levelFile, sharedFile, index));
        EXPECT_EQ("level0", levelFile);
        {
            PreloadManager preload;
            PreloadLevelOperation* operation = preload.LoadLevel(levelFile, sharedFile, index, 0, true);
            // A single update has to finish the load because it was asked for as synchronous. A
            // load spread over several frames would fail the next check.
            preload.UpdatePreloading();
            EXPECT_TRUE(operation->IsDone()) << "a synchronous load completes in the frame";
            // The test gives up its hold on the operation while the preload manager that made it
            // is still alive.
            operation->Release();
        }
        EXPECT_EQ(1, GetLoadedLevel());
        std::vector<Object*> gameObjects;
        Object::FindAllDerivedObjectPointers(GameObject::kClassID, &gameObjects);
        std::vector<std::string> names;
        for (Object* object : gameObjects)
            names.push_back(object->GetName());
        // The objects are not promised in any order, so the names are sorted before the
        // comparison.
        std::sort(names.begin(), names.end());
        // Comparing the full list also shows that the level brought in no other game objects.
        EXPECT_EQ((std::vector<std::string>{"Block", "Ground"}), names);
        ResetLevelState(-1);
        DestroyAllObjectsForTest();
    }
    monoSlotClass = monoClass;
    SetCurrentDirectory(previous);
}

TEST_F(DataBuilderTest, ReferencesAcrossFilesGoThroughTheExternals)
{
    // The table is passed to the builder before the file it refers to, so a label must be found
    // whatever the order of the descriptions. The reference gives the label and the file, and the
    // file must also stand in "externals".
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
        // The null entry keeps its place in the array, so the size is 2 and not 1.
        ASSERT_EQ(2u, preload->m_Assets.size());
        // The label "Text" exists only in the description. In the built file the reference leads
        // to local ID 7 of "assets", which gives the same instance ID as asking for that object
        // directly.
        EXPECT_EQ(manager.GetInstanceIDForFileAndLocalID("assets", 7), preload->m_Assets[0].GetInstanceID())
            << "the reference names the other file and the object's local identifier";
        EXPECT_EQ(0, preload->m_Assets[1].GetInstanceID()) << "null stays null";
        // Following the reference reads the second file, which shows that the link works and not
        // just that the numbers agree.
        TextAsset* text = dynamic_cast<TextAsset*>(PPtrToObject(preload->m_Assets[0].GetInstanceID()));
        ASSERT_NE(nullptr, text);
        EXPECT_EQ("far away", text->GetScript());
        DestroyAllObjectsForTest();
    }
    SetCurrentDirectory(previous);
}

// Builds one description into two separate folders, so the second run cannot pick up anything from
// the first one's output.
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
    // Two missing files would both read as empty and compare equal, so the first must be shown to
    // hold something.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, ReadAll(m_Folder + "/two/a")) << "two runs give identical bytes";
}

// Each case makes one mistake, and the whole message is compared. A place reads from the outside
// in: the object's index, its label in brackets if it has one, then the field path with array
// indices.
TEST_F(DataBuilderTest, BadDescriptionsAreRefusedWithTheirPlace)
{
    // Holds just the "objects" array, which the loop wraps in a document, and the error without
    // the scratch folder's path, which is known only at run time.
    struct Case
    {
        const char* objects;
        const char* error;
    };
    // The numeric cases go past their limits: 70000 does not fit 16 bits, whose largest value is
    // 65535, colour 256 is one above 255, and width 10001 is one above 10000. In the row case the
    // first row has one colour and the second none, so the error names colors[1] and asks for 1.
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
        {R"([{"id": 1, "class": "AudioClip", "fields": {"m_AudioData": {"tone": {"pitch": -5}}}}])",
         "bad.json: objects[0].m_AudioData.tone.pitch: expected a number in [0, 20000]"},
        {R"([{"id": 1, "class": "AudioClip", "fields": {"m_AudioData": {"tone": {"loudness": 1}}}}])",
         "bad.json: objects[0].m_AudioData.tone.loudness: unknown field"},
        {R"([{"id": 1, "class": "AudioClip", "fields": {"m_AudioData": {"noise": {}}}}])",
         "bad.json: objects[0].m_AudioData: expected an array of bytes, {\"tone\": {...}} or {\"wav\": file}"},
        {R"([{"id": 1, "class": "Texture2D", "fields": {"m_Width": 4}}])",
         "bad.json: objects[0].m_Width: set from \"image data\", not described"},
        {R"([{"id": 1, "class": "Texture2D", "fields": {"image data": [1, 2, 3, 4]}}])",
         "bad.json: objects[0].image data: expected {\"png\": file} or {\"grid\": {...}}"},
        {R"([{"id": 1, "class": "Texture2D", "fields": {"image data": {"grid": {"colors": [[[0, 0, 0, 255]], []]}}}}])",
         "bad.json: objects[0].image data.grid.colors[1]: every row needs 1 colours"},
        {R"([{"id": 1, "class": "Texture2D", "fields": {"image data": {"grid": {"colors": [[[0, 256, 0, 255]]]}}}}])",
         "bad.json: objects[0].image data.grid.colors[0][0]: expected [r, g, b, a], each 0 to 255"},
        {R"([{"id": 1, "class": "Texture2D",
              "fields": {"image data": {"grid": {"colors": [[[0, 0, 0, 255]]], "width": 10001}}}}])",
         "bad.json: objects[0].image data.grid.width: expected an integer in [1, 10000]"},
        {R"([{"id": 1, "class": "Texture2D",
              "fields": {"m_TextureFormat": 10, "image data": {"grid": {"colors": [[[0, 0, 0, 255]]]}}}}])",
         "bad.json: objects[0].m_TextureFormat: a texture made from an image takes an uncompressed format (1 to 5, "
         "7 or 8), not 10"},
        {R"([{"id": 1, "class": "Cubemap", "fields": {"image data": {"grid": {"colors": [[[0, 0, 0, 255]]]}}}}])",
         "bad.json: objects[0].image data: only a Texture2D is made from an image"},
    };
    // An earlier good build stays as it was after every refusal.
    std::string error;
    // The good build makes "g" and the bad descriptions ask for "b", so the two checks in the loop
    // can tell an untouched folder from a partly written one.
    const std::string good = WriteDescription("good.json", R"({"file": "g", "objects": []})");
    ASSERT_TRUE(BuildDataFolder({good}, m_Folder + "/out", error)) << error;
    for (const Case& c : cases)
    {
        // The first case becomes {"file": "b", "objects": [{"id": 1, ...}]}. Every case overwrites
        // the same file.
        const std::string bad =
            WriteDescription("bad.json", std::string(R"({"file": "b", "objects": )") + c.objects + "}");
        // Without this, a refusal that set no text could be compared with the message of the case
        // before it.
        error.clear();
        EXPECT_FALSE(BuildDataFolder({bad}, m_Folder + "/out", error));
        EXPECT_EQ(m_Folder + "/" + c.error, error);
        EXPECT_TRUE(IsFileCreated(m_Folder + "/out/g")) << "a refused build leaves the old folder alone";
        EXPECT_FALSE(IsFileCreated(m_Folder + "/out/b"));
    }
    // Object is the root class, so this search finds engine objects of every kind. The test loads
    // none itself, so any found here would come from the builder.
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(Object::kClassID, &objects);
    EXPECT_TRUE(objects.empty()) << "the builder's objects are destroyed after a refusal";
}

// Three full blocks hold 307,200 bytes, so at least 42,800 bytes of the text fall into a fourth,
// and the string crosses a block boundary three times.
TEST_F(DataBuilderTest, ObjectsLargerThanOneReadBlockAreBuilt)
{
    // The builder reads each object back through the block reader, whose
    // blocks hold 102,400 bytes: this text spans four of them.
    const std::string text(350000, 'w');
    // The text is all one plain letter, so it can be pasted into the JSON without escaping.
    const std::string description = WriteDescription(
        "big.json",
        R"({"file": "big", "objects": [{"id": 1, "class": "TextAsset", "fields": {"m_Script": ")" + text + R"("}}]})");
    std::string error;
    ASSERT_TRUE(BuildDataFolder({description}, m_Folder + "/out", error)) << error;

    const std::string previous = GetCurrentDirectory();
    SetCurrentDirectory(m_Folder + "/out");
    {
        PathNamePersistentManager manager(2);
        TextAsset* asset = dynamic_cast<TextAsset*>(PPtrToObject(manager.GetInstanceIDForFileAndLocalID("big", 1)));
        ASSERT_NE(nullptr, asset);
        // Comparing the whole text would show a byte lost, doubled or moved at a block boundary,
        // which a check of the length could miss.
        EXPECT_EQ(text, asset->GetScript());
        DestroyAllObjectsForTest();
    }
    SetCurrentDirectory(previous);
}

// Covers three paths that cannot serve as a description: a FIFO, a folder and a name that does not
// exist. The first two share a message, while the missing file reports the system's own reason.
TEST_F(DataBuilderTest, DescriptionsThatAreNotRegularFilesAreRefused)
{
    // A FIFO would block the builder for ever; a folder reads as nothing.
    const std::string fifo = m_Folder + "/fifo.json";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string folder = m_Folder + "/folder.json";
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    for (const std::string& path : {fifo, folder})
    {
        std::string error;
        EXPECT_FALSE(BuildDataFolder({path}, m_Folder + "/out", error));
        EXPECT_EQ(path + ": is not a regular file", error);
    }
    std::string error;
    EXPECT_FALSE(BuildDataFolder({m_Folder + "/missing.json"}, m_Folder + "/out", error));
    EXPECT_EQ(m_Folder + "/missing.json: cannot be read (No such file or directory)", error);
    // The output folder is not created when a description cannot be read, so a mistyped path
    // leaves nothing to tidy up.
    EXPECT_FALSE(IsFileCreated(m_Folder + "/out"));
}

// The last argument asks for the built-in skin. The description is valid in itself but is for file
// "g", so the error concerns the build as a whole and has no path in front.
TEST_F(DataBuilderTest, TheBuiltInSkinNeedsTheBuiltInResourcesFile)
{
    const std::string other = WriteDescription("other.json", R"({"file": "g", "objects": []})");
    std::string error;
    EXPECT_FALSE(BuildDataFolder({other}, m_Folder + "/out", error, true));
    EXPECT_EQ("the built-in skin needs a description of \"mirel default resources\"", error);
    EXPECT_FALSE(IsFileCreated(m_Folder + "/out"));
}

TEST_F(DataBuilderTest, BadNumbersAndNamesAreRefusedWithTheirPlace)
{
    // Unlike the table of object mistakes, each case is a whole document here, because the file
    // name, the externals and the JSON syntax are what vary.
    struct Case
    {
        std::string document;
        const char* error;
    };
    const Case cases[] = {
        {R"({"file": "b", "objects": [{"id": 1, "class": "Transform",
  "fields": {"m_LocalPosition": {"x": 1e400, "y": 0, "z": 0}}}]})",
         "bad.json: line 2, column 39: not valid JSON: number overflow parsing '1e400'"},
        {R"({"file": "b", "objects": [}]})", "bad.json: line 1, column 27: not valid JSON: syntax error while parsing "
                                             "value - unexpected '}'; expected '[', '{', or a literal"},
        {R"({"file": "b", "objects": [{"id": 1, "class": "Transform",
  "fields": {"m_LocalPosition": {"x": 1e39, "y": 0, "z": 0}}}]})",
         "bad.json: objects[0].m_LocalPosition.x: out of range for float"},
        {R"({"file": "b", "objects": [{"id": 1, "class": "Transform",
  "fields": {"m_LocalScale": {"x": 1, "y": -3.5e38, "z": 1}}}]})",
         "bad.json: objects[0].m_LocalScale.y: out of range for float"},
        {"{\"file\": \"main\\u0000Data\", \"objects\": []}", "bad.json: \"file\" must be a plain file name"},
        {R"({"file": "..\\escape", "objects": []})", "bad.json: \"file\" must be a plain file name"},
        {R"({"file": "../escape", "objects": []})", "bad.json: \"file\" must be a plain file name"},
        {R"({"file": "/tmp/escape", "objects": []})", "bad.json: \"file\" must be a plain file name"},
        {R"({"file": "..", "objects": []})", "bad.json: \"file\" must be a plain file name"},
        {R"({"file": "b", "externals": ["ok", "../escape"], "objects": []})",
         "bad.json: externals[1]: must be a plain file name in the data folder"},
        {R"({"file": "b", "externals": ["/etc/passwd"], "objects": []})",
         "bad.json: externals[0]: must be a plain file name in the data folder"},
        {R"({"file": "b", "externals": ["..\\escape"], "objects": []})",
         "bad.json: externals[0]: must be a plain file name in the data folder"},
        {"{\"file\": \"b\", \"externals\": [\"a\\u0000b\"], \"objects\": []}",
         "bad.json: externals[0]: must be a plain file name in the data folder"},
    };
    for (const Case& c : cases)
    {
        const std::string bad = WriteDescription("bad.json", c.document);
        std::string error;
        EXPECT_FALSE(BuildDataFolder({bad}, m_Folder + "/out", error)) << c.document;
        EXPECT_EQ(m_Folder + "/" + c.error, error);
    }
    EXPECT_FALSE(IsFileCreated(m_Folder + "/out"));
    EXPECT_FALSE(IsFileCreated(m_Folder + "/main")) << "a name is never cut at a NUL";
    // "../escape" taken from the output folder would land here, one level above it.
    EXPECT_FALSE(IsFileCreated(m_Folder + "/escape"));
}

// Ownership is written down twice, as a component's m_GameObject and as a game object's
// m_Component list, and so is the hierarchy, as m_Father and m_Children. The cases break one of
// these agreements or make a Transform its own ancestor, child or father.
TEST_F(DataBuilderTest, ObjectGraphsTheEngineCannotHoldAreRefused)
{
    // Two game objects with a Transform each (GT, HT) and a behaviour (GB).
    auto describe = [](const std::string& gComponents, const std::string& hComponents, const std::string& gtFields,
                       const std::string& htFields, const std::string& gbObject)
    {
        // The objects stand in a fixed order, so the places in the errors can be read off: G is
        // objects[0], H is [1], GT is [2], HT is [3] and GB is [4], each one less than its local
        // ID.
        return R"({"file": "b", "objects": [
  {"id": 1, "label": "G", "class": "GameObject", "fields": {"m_Component": [)" +
               gComponents + R"(]}},
  {"id": 2, "label": "H", "class": "GameObject", "fields": {"m_Component": [)" +
               hComponents + R"(]}},
  {"id": 3, "label": "GT", "class": "Transform", "fields": {)" +
               gtFields + R"(}},
  {"id": 4, "label": "HT", "class": "Transform", "fields": {)" +
               htFields + R"(}},
  {"id": 5, "label": "GB", "class": "MonoBehaviour", "fields": {"m_GameObject": )" +
               gbObject + R"(}}]})";
    };
    // These are entries for m_Component, where "first" is the number of the component's class: 4
    // goes with the Transforms and 114 with the behaviour.
    const std::string gt = R"({"first": 4, "second": {"ref": "GT"}})";
    const std::string ht = R"({"first": 4, "second": {"ref": "HT"}})";
    const std::string gb = R"({"first": 114, "second": {"ref": "GB"}})";
    // These are the other half of the link, the field by which a Transform names its own game
    // object. A sound document needs both halves.
    const std::string ownG = R"("m_GameObject": {"ref": "G"})";
    const std::string ownH = R"("m_GameObject": {"ref": "H"})";
    const std::string g = R"({"ref": "G"})";
    // The label goes into the failure messages, because the documents are long and much alike.
    struct Case
    {
        const char* label;
        std::string document;
        const char* error;
    };
    // In the first case G lists GT and H then lists it again, so the error falls on the second
    // listing, objects[1].m_Component[0], and points back to the first. BAD stands for the
    // description's path, which the loop fills in. In the loop of two, GT and HT agree with each
    // other as father and child in both directions, so only the search for ancestors can refuse
    // them, and GT is named because it comes first.
    const Case cases[] = {
        {"one Transform, two game objects", describe(gt + "," + gb, gt + "," + ht, ownG, ownH, g),
         "bad.json: objects[1] (H).m_Component[0].second: the component is also listed by BAD: objects[0] (G)"},
        {"one behaviour, two game objects", describe(gt + "," + gb, ht + "," + gb, ownG, ownH, g),
         "bad.json: objects[1] (H).m_Component[1].second: the component is also listed by BAD: objects[0] (G)"},
        {"one behaviour twice in one game object", describe(gt + "," + gb + "," + gb, ht, ownG, ownH, g),
         "bad.json: objects[0] (G).m_Component[2].second: the component is also listed by BAD: objects[0] (G)"},
        {"listed by a game object that is not its own", describe(gt + "," + gb, ht, ownG, ownH, R"({"ref": "H"})"),
         "bad.json: objects[0] (G).m_Component[1].second: the component's m_GameObject is not this game object"},
        {"a component its game object does not list", describe(gt, ht, ownG, ownH, g),
         "bad.json: objects[4] (GB).m_GameObject: the game object does not list this component in m_Component"},
        {"own father", describe(gt + "," + gb, ht, ownG + R"(, "m_Father": {"ref": "GT"})", ownH, g),
         "bad.json: objects[2] (GT).m_Father: the Transform is its own father or ancestor"},
        {"own child", describe(gt + "," + gb, ht, ownG + R"(, "m_Children": [{"ref": "GT"}])", ownH, g),
         "bad.json: objects[2] (GT).m_Children[0]: the Transform is its own child"},
        {"a loop of two",
         describe(gt + "," + gb, ht, ownG + R"(, "m_Father": {"ref": "HT"}, "m_Children": [{"ref": "HT"}])",
                  ownH + R"(, "m_Father": {"ref": "GT"}, "m_Children": [{"ref": "GT"}])", g),
         "bad.json: objects[2] (GT).m_Father: the Transform is its own father or ancestor"},
        {"a child whose father is another",
         describe(gt + "," + gb, ht, ownG + R"(, "m_Children": [{"ref": "HT"}])", ownH, g),
         "bad.json: objects[2] (GT).m_Children[0]: the child's m_Father is not this Transform"},
        {"a father that does not list its child",
         describe(gt + "," + gb, ht, ownG, ownH + R"(, "m_Father": {"ref": "GT"})", g),
         "bad.json: objects[3] (HT).m_Father: the father does not list this Transform in m_Children"},
    };
    for (const Case& c : cases)
    {
        const std::string bad = WriteDescription("bad.json", c.document);
        std::string error;
        EXPECT_FALSE(BuildDataFolder({bad}, m_Folder + "/out", error)) << c.label;
        std::string expected = m_Folder + "/" + c.error;
        // The search includes the colon but the replacement covers three characters, so the colon
        // stays: "BAD: objects[0] (G)" becomes the path followed by ": objects[0] (G)". Cases
        // without the mark are compared as they are.
        const size_t other = expected.find("BAD:");
        if (other != std::string::npos)
            expected.replace(other, 3, m_Folder + "/bad.json");
        EXPECT_EQ(expected, error) << c.label;
        // The count is taken after each case, so objects left behind are blamed on the case that
        // left them.
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(Object::kClassID, &objects);
        EXPECT_TRUE(objects.empty()) << c.label << ": nothing is left behind";
    }
    EXPECT_FALSE(IsFileCreated(m_Folder + "/out"));

    // The same objects, put together as the engine holds them, are built.
    const std::string good =
        WriteDescription("good.json", describe(gt + "," + gb, ht, ownG + R"(, "m_Children": [{"ref": "HT"}])",
                                               ownH + R"(, "m_Father": {"ref": "GT"})", g));
    std::string error;
    // Built from the same pieces as the refused cases, with GT listing HT and HT naming GT as its
    // father. This shows that the refusals came from the broken links and not from the shared
    // template.
    EXPECT_TRUE(BuildDataFolder({good}, m_Folder + "/out", error)) << error;
}

// Goes through what may already be at the output path: files the build does not write, an older
// copy of one it does, no folder at all, and a plain file in the folder's place.
TEST_F(DataBuilderTest, TheOutputFolderKeepsWhatTheBuildDoesNotWrite)
{
    const std::string out = m_Folder + "/out";
    ASSERT_TRUE(CreateDirectoryRecursive(out + "/Managed"));
    // The folder starts with a file in a subfolder, a loose file, and an old version of "a", the
    // one name the build will write.
    ASSERT_TRUE(WriteBytesToFile("assembly", 8, out + "/Managed/Game.dll"));
    ASSERT_TRUE(WriteBytesToFile("mine", 4, out + "/notes.txt"));
    ASSERT_TRUE(WriteBytesToFile("old", 3, out + "/a"));
    const std::string description = WriteDescription(
        "a.json", R"({"file": "a", "objects": [{"id": 1, "class": "TextAsset", "fields": {"m_Script": "new"}}]})");
    std::string error;
    ASSERT_TRUE(BuildDataFolder({description}, out, error)) << error;
    EXPECT_EQ("assembly", ReadAll(out + "/Managed/Game.dll"));
    EXPECT_EQ("mine", ReadAll(out + "/notes.txt"));
    EXPECT_NE("old", ReadAll(out + "/a")) << "the built file replaces the old one";
    // The script's text is stored as plain bytes in the built file, so the new content can be
    // found without loading it.
    EXPECT_NE(std::string::npos, ReadAll(out + "/a").find("new"));
    std::set<std::string> beside;
    GetFolderContentsAtPath(m_Folder, beside);
    // The listing gives full paths of the folder's direct entries, so the description and the
    // output folder are all that may appear.
    EXPECT_EQ((std::set<std::string>{m_Folder + "/a.json", out}), beside) << "no temporary folder is left";

    // A new output folder gets the usual permissions, not the temporary
    // folder's private ones.
    std::string error2;
    ASSERT_TRUE(BuildDataFolder({description}, m_Folder + "/new", error2)) << error2;
    // The mask can be read only by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 the folder should have 0777 & ~022 = 0755.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat status;
    ASSERT_EQ(0, stat((m_Folder + "/new").c_str(), &status));
    EXPECT_EQ(0777 & ~mask, status.st_mode & 0777);

    // A folder beside the output named as the old builder's temporary one
    // is not the builder's to remove.
    ASSERT_TRUE(CreateDirectoryRecursive(out + ".building"));
    ASSERT_TRUE(WriteBytesToFile("kept", 4, out + ".building/kept"));
    // This is also a second build into the same folder, so replacing the builder's own earlier
    // output is covered too.
    ASSERT_TRUE(BuildDataFolder({description}, out, error)) << error;
    EXPECT_EQ("kept", ReadAll(out + ".building/kept"));

    // A file where the output folder should be is refused, not replaced.
    ASSERT_TRUE(WriteBytesToFile("file", 4, m_Folder + "/plain"));
    EXPECT_FALSE(BuildDataFolder({description}, m_Folder + "/plain", error));
    EXPECT_EQ(m_Folder + "/plain: is not a folder", error);
    // The error alone would not show that the file survived, so its content is read again.
    EXPECT_EQ("file", ReadAll(m_Folder + "/plain"));
}

TEST_F(DataBuilderTest, ScriptComponentsAreBuiltWithoutErrors)
{
    // The builder has no managed runtime: reading a script component back
    // must not report its class as missing.
    const std::string description = WriteDescription("s.json", R"({"file": "s", "objects": [
    {"id": 1, "label": "Script", "class": "MonoScript",
     "fields": {"m_Name": "Mover", "m_ClassName": "Mover", "m_AssemblyName": "Game.dll"}},
    {"id": 2, "label": "G", "class": "GameObject",
     "fields": {"m_Component": [{"first": 114, "second": {"ref": "B"}}]}},
    {"id": 3, "label": "B", "class": "MonoBehaviour",
     "fields": {"m_GameObject": {"ref": "G"}, "m_Enabled": 1, "m_Script": {"ref": "Script"}}}]})");
    std::string error;
    ASSERT_TRUE(BuildDataFolder({description}, m_Folder + "/out", error)) << error;
    // The test supplies no Game.dll, so the class Mover cannot be found anywhere. The build must
    // still pass without a single log line.
    EXPECT_EQ(std::vector<std::string>{}, m_Log.All());
    EXPECT_TRUE(IsGamePlaying()) << "the player's flag is back once the build is done";
}

// Writes values into mainData, puts different ones into the physics kit, then loads the file and
// checks what the getters give back.
TEST_F(DataBuilderTest, PhysicsSettingsRoundTripThroughMainData)
{
    // As the builder's program does: five settings live in the physics kit.
    PhysicsManager::InitializePhysics();
    // The values also test the edges: 250 solver iterations lie above the limit of 100, and the
    // first matrix row, 4294967294, is 0xFFFFFFFE, with bit 0 clear and the other 31 bits set. The
    // matrix has 32 rows.
    const std::string description = WriteDescription("mainData.json", R"({"file": "mainData", "objects": [
    {"id": 11, "class": "PhysicsManager",
     "fields": {"m_Gravity": {"x": 0, "y": -4, "z": 1}, "m_BounceThreshold": 3, "m_SleepVelocity": 0.5,
                "m_SleepAngularVelocity": 0.25, "m_MaxAngularVelocity": 9, "m_MinPenetrationForPenalty": 0.02,
                "m_SolverIterationCount": 250, "m_RaycastsHitTriggers": false,
                "m_LayerCollisionMatrix": [4294967294, 4294967295, 4294967295, 4294967295, 4294967295,
                  4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295,
                  4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295,
                  4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295,
                  4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295]}}]})");
    std::string error;
    ASSERT_TRUE(BuildDataFolder({description}, m_Folder + "/out", error)) << error;
    // Other values in the kit, then the file's read back into it.
    PhysicsManager* other = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID));
    // Values in the kit outlast the object that set them, so 0.5 and 9 could still be there from
    // the build. After this the kit holds 2 and 1, and the checks below can pass only if loading
    // the file sets them again.
    other->SetSleepVelocity(2.0f);
    other->SetMaxAngularVelocity(1.0f);
    // Just the object goes. The values it wrote stay in the kit, which is what the test needs.
    DestroySingleObject(other);

    const std::string previous = GetCurrentDirectory();
    SetCurrentDirectory(m_Folder + "/out");
    {
        PathNamePersistentManager persistent(2);
        PhysicsManager* read =
            dynamic_cast<PhysicsManager*>(PPtrToObject(persistent.GetInstanceIDForFileAndLocalID("mainData", 11)));
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(Vector3f(0, -4, 1), read->GetGravity());
        EXPECT_FLOAT_EQ(3.0f, read->GetBounceThreshold());
        EXPECT_FLOAT_EQ(0.5f, read->GetSleepVelocity());
        EXPECT_FLOAT_EQ(0.25f, read->GetSleepAngularVelocity());
        EXPECT_FLOAT_EQ(9.0f, read->GetMaxAngularVelocity());
        EXPECT_FLOAT_EQ(0.02f, read->GetMinPenetrationForPenalty());
        EXPECT_EQ(100, read->GetSolverIterationCount()) << "clamped to 1..100";
        EXPECT_FALSE(read->GetRaycastsHitTriggers());
        ASSERT_EQ(32u, read->GetLayerCollisionMatrix().size());
        EXPECT_EQ(0xFFFFFFFEu, read->GetLayerCollisionMatrix()[0]);
        DestroyAllObjectsForTest();
    }
    SetCurrentDirectory(previous);
    // The kit is shut down last, after the objects that use it have been destroyed.
    PhysicsManager::CleanupPhysics();
}

// Describes four textures: one without a picture, one picture twice with and without m_IsReadable,
// and a drawn grid with its own format, settings and smaller levels. They are then loaded through
// a device that draws nothing.
TEST_F(DataBuilderTest, TexturesAreBuiltFromAPNGFileOrAGrid)
{
    // A 2 x 2 picture, top row red and green, bottom row blue and half-clear
    // white.
    const std::vector<uint8_t> png =
        MakePNGFixture(2, 2, PNG_FORMAT_RGBA, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
    ASSERT_FALSE(png.empty());
    ASSERT_TRUE(CreateDirectoryRecursive(m_Folder + "/pictures"));
    // The description calls this "pictures/quarters.png", and the current directory is elsewhere
    // during the build, so the path has to be taken from the description's own folder.
    ASSERT_TRUE(WriteBytesToFile(png.data(), png.size(), m_Folder + "/pictures/quarters.png"));
    const std::string description = WriteDescription("textures.json", R"({"file": "textures", "objects": [
    {"id": 1, "class": "Texture2D", "fields": {"m_Name": "Empty"}},
    {"id": 2, "class": "Texture2D",
     "fields": {"m_Name": "FromFile", "m_IsReadable": true, "image data": {"png": "pictures/quarters.png"}}},
    {"id": 4, "class": "Texture2D", "fields": {"m_Name": "Drawn", "image data": {"png": "pictures/quarters.png"}}},
    {"id": 3, "class": "Texture2D",
     "fields": {"m_Name": "FromGrid", "m_TextureFormat": 3, "m_MipMap": true, "m_IsReadable": true,
                "m_TextureSettings": {"m_FilterMode": 0, "m_Aniso": 1, "m_MipBias": 0, "m_WrapMode": 1},
                "image data": {"grid": {"width": 4, "height": 2,
                                        "colors": [[[200, 0, 0, 255], [0, 100, 0, 255]],
                                                   [[0, 0, 50, 255], [10, 20, 30, 255]]]}}}}]})");
    std::string error;
    ASSERT_TRUE(BuildDataFolder({description}, m_Folder + "/out", error)) << error;
    // The build gives no warnings either, not even for the texture without a picture.
    EXPECT_EQ(std::vector<std::string>{}, m_Log.All());

    // Loading a texture uploads its pixels, so a device must be set first. It is a local object,
    // and for that reason the global pointer is cleared before the test ends.
    GfxDeviceNull device;
    SetGfxDevice(&device);
    const std::string previous = GetCurrentDirectory();
    SetCurrentDirectory(m_Folder + "/out");
    {
        PathNamePersistentManager manager(2);
        auto load = [&](int localID)
        { return dynamic_cast<Texture2D*>(PPtrToObject(manager.GetInstanceIDForFileAndLocalID("textures", localID))); };
        // Pixel (x, y) of level 0 (row 0 the bottom) as r, g, b, a.
        auto pixel = [](Texture2D& texture, int x, int y)
        {
            // Copies one pixel into a 1 x 1 RGBA image, which converts it from the texture's own
            // format. Textures in ARGB32 and RGB24 can then be compared alike, and a format
            // without alpha reads as 255.
            ImageReference level;
            EXPECT_TRUE(texture.GetWriteImageReference(&level, 0, 0));
            Image rgba(1, 1, kTexFormatRGBA32);
            rgba.BlitImage(level.ClipImage(x, y, 1, 1));
            const uint8_t* p = rgba.GetImageData();
            return std::vector<int>{p[0], p[1], p[2], p[3]};
        };

        Texture2D* empty = load(1);
        ASSERT_NE(nullptr, empty);
        // Leaving out "image data" is allowed and gives a texture of no size, with no pixel
        // memory.
        EXPECT_EQ(0, empty->GetDataWidth());
        EXPECT_FALSE(empty->HasPixelMemory());

        Texture2D* file = load(2);
        ASSERT_NE(nullptr, file);
        EXPECT_EQ(2, file->GetDataWidth());
        EXPECT_EQ(2, file->GetDataHeight());
        // This description names no format, so this is the builder's default for a picture.
        EXPECT_EQ(int(kTexFormatARGB32), file->GetTextureFormat());
        EXPECT_EQ(1, file->GetImageCount());
        // The PNG lists its top row first, red and green, and the texture stores the bottom row
        // first. Blue, the third pixel of the file, therefore ends up at (0, 0) and red at (0, 1).
        EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), pixel(*file, 0, 0)) << "the file's bottom row is row 0";
        EXPECT_EQ((std::vector<int>{255, 255, 255, 128}), pixel(*file, 1, 0));
        EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), pixel(*file, 0, 1));
        EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), pixel(*file, 1, 1));

        // A picture that no description asks to read keeps its pixels only
        // until they are on the device.
        Texture2D* drawn = load(4);
        ASSERT_NE(nullptr, drawn);
        EXPECT_FALSE(drawn->IsReadable());
        EXPECT_EQ(2, drawn->GetDataWidth());
        EXPECT_FALSE(drawn->HasPixelMemory()) << "the pixels are dropped after the upload";
        EXPECT_TRUE(file->IsReadable());
        // Made from the same picture as the texture above, so the readable flag alone accounts for
        // the difference.
        EXPECT_TRUE(file->HasPixelMemory());

        Texture2D* grid = load(3);
        ASSERT_NE(nullptr, grid);
        EXPECT_EQ(4, grid->GetDataWidth());
        EXPECT_EQ(2, grid->GetDataHeight());
        EXPECT_EQ(int(kTexFormatRGB24), grid->GetTextureFormat()) << "the pixels take the described format";
        EXPECT_EQ(0, grid->GetSettings().m_FilterMode);
        EXPECT_EQ(1, grid->GetSettings().m_WrapMode);
        // The levels are 4 x 2, 2 x 1 and 1 x 1: a side that has reached 1 stays there while the
        // other goes on halving.
        EXPECT_EQ(3, grid->GetDataMipCount());
        EXPECT_EQ(SerializedTextureData::CalculateCompleteImageSize(4, 2, kTexFormatRGB24, true),
                  grid->GetCompleteImageSize());
        // Each cell covers 2 x 1 pixels.
        EXPECT_EQ((std::vector<int>{0, 0, 50, 255}), pixel(*grid, 0, 0));
        // Four pixels over two colours put x 0 and 1 in the first column and x 2 and 3 in the
        // second. The first row of "colors" is the top of the picture, so it is found at y 1.
        EXPECT_EQ((std::vector<int>{0, 0, 50, 255}), pixel(*grid, 1, 0));
        EXPECT_EQ((std::vector<int>{10, 20, 30, 255}), pixel(*grid, 3, 0));
        EXPECT_EQ((std::vector<int>{200, 0, 0, 255}), pixel(*grid, 1, 1));
        EXPECT_EQ((std::vector<int>{0, 100, 0, 255}), pixel(*grid, 2, 1));
        // The smallest level, 1 x 1, holds the mean of the four cells.
        const uint8_t* last =
            grid->GetRawImageData() + CalculateMipMapsSize(4, 2, kTexFormatRGB24, grid->GetDataMipCount() - 1);
        // The size of all levels but the last is the offset at which the last one starts. Red is
        // (200 + 0 + 0 + 10) / 4 = 52.5, green (0 + 100 + 0 + 20) / 4 = 30 and blue (0 + 0 + 50 +
        // 30) / 4 = 20. The margin of 2 allows for rounding at each halving.
        EXPECT_NEAR(53, last[0], 2);
        EXPECT_NEAR(30, last[1], 2);
        EXPECT_NEAR(20, last[2], 2);
        DestroyAllObjectsForTest();
    }
    SetCurrentDirectory(previous);
    // Done after the textures are destroyed, so the device is still set while they go.
    SetGfxDevice(nullptr);
}

// The three files fail at different stages: one does not exist, one can be read but is no PNG, and
// one is a folder despite its name.
TEST_F(DataBuilderTest, TextureImageFilesThatCannotBeReadAreRefused)
{
    ASSERT_TRUE(WriteBytesToFile("not a picture", 13, m_Folder + "/text.png"));
    ASSERT_TRUE(CreateDirectoryRecursive(m_Folder + "/folder.png"));
    struct Case
    {
        const char* file;
        std::string reason;
    };
    const Case cases[] = {
        {"missing.png", "cannot be read (No such file or directory)"},
        {"text.png", "is not a PNG image that can be read"},
        {"folder.png", "is not a regular file"},
    };
    for (const Case& c : cases)
    {
        const std::string description =
            WriteDescription("t.json", std::string(R"({"file": "t", "objects": [{"id": 1, "class": "Texture2D",
                                    "fields": {"image data": {"png": ")") +
                                           c.file + R"("}}}]})");
        std::string error;
        EXPECT_FALSE(BuildDataFolder({description}, m_Folder + "/out", error));
        // The message joins two places, the field in the description and the full path of the
        // picture, because either may be what needs correcting.
        EXPECT_EQ(description + ": objects[0].image data.png: " + m_Folder + "/" + c.file + ": " + c.reason, error);
    }
    EXPECT_FALSE(IsFileCreated(m_Folder + "/out"));
}

// CheckDescription takes the text itself, so no file has to exist. The first argument is just the
// name that opens its error messages.
TEST_F(DataBuilderTest, ADescriptionIsCheckedWithoutWritingAnything)
{
    std::string error;
    EXPECT_TRUE(CheckDescription("text.json", R"({"file": "a", "objects": [{"id": 1, "class": "TextAsset"}]})", error))
        << error;
    // An identifier of 0 is refused even though it is an integer, because the lowest one allowed
    // is 1.
    EXPECT_FALSE(
        CheckDescription("text.json", R"({"file": "a", "objects": [{"id": 0, "class": "TextAsset"}]})", error));
    EXPECT_EQ("text.json: objects[0]: needs \"id\", a positive local identifier", error);
    std::set<std::string> contents;
    GetFolderContentsAtPath(m_Folder, contents);
    // The test wrote no description of its own, so the scratch folder must be completely empty.
    EXPECT_TRUE(contents.empty());
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(Object::kClassID, &objects);
    // The accepted description made a TextAsset to check, so this covers clearing up after a
    // success as well as after a refusal.
    EXPECT_TRUE(objects.empty());
}

} // namespace
} // namespace Mirel
