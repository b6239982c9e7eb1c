/*
 * Checks AssetBundle from four sides: a trip through a file on disk, the layout of its type tree,
 * its treatment by the asset collector, and the reading of damaged bytes. For the file trip,
 * WriteBundleFile writes a bundle with two textures and destroys the originals, so the test has to
 * get the objects back through the persistent manager, by file name and local ID. Its expected
 * values are built from the instance IDs the manager gives for the file. The other tests work on
 * bundles made in memory, which they destroy themselves.
 */
#include "LevelTestSupport.h"

#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/TransferRoundTrip.h"

#include <map>

namespace MirelTest
{
namespace
{

using AssetBundleTest = LevelTest;

// "type name" of every node, one a line, indented by depth.
void OutlineInto(const TypeTree& tree, int depth, std::string& out)
{
    // The node is written before its children, so the text runs in pre-order and nesting shows
    // only in the leading spaces: m_Name, at depth 1, becomes " string m_Name".
    out += std::string(size_t(depth), ' ') + tree.m_Type + " " + tree.m_Name + "\n";
    for (const TypeTree& child : tree.m_Children)
        OutlineInto(child, depth + 1, out);
}

// The root is at depth 0 and gets no indent. Each node ends in a line break, the last one too, so
// an expected text has to end in one as well.
std::string Outline(const TypeTree& tree)
{
    std::string out;
    OutlineInto(tree, 0, out);
    return out;
}

// index and size select a run of the bundle's m_PreloadTable, starting at index: with two entries,
// (1, 1) is the second alone and (0, 2) is both. asset is an instance ID, and the damaged-bundle
// test passes 0 for no asset.
AssetInfo Info(int index, int size, int asset)
{
    AssetInfo info;
    info.preloadIndex = index;
    info.preloadSize = size;
    info.asset = PPtr<Object>(asset);
    return info;
}

// References of the objects being written, as (file 0, local ID) pairs.
class LocalReferences : public ObjectPersistence
{
public:
    // Instance ID to local ID. The values have to agree with the numbers given to
    // SerializedFileWriter::AddObject, or a written reference would name another object.
    std::map<int, int> localIDs;
    // Only the writing direction carries data here; the loading overrides answer with null or
    // false.
    Object* ReadAndActivateObject(int) override { return nullptr; }
    Object* ReadObjectThreaded(int) override { return nullptr; }
    bool CanLoadObject(int) override { return false; }
    void MakeObjectUnpersistent(int, int) override {}
    int ResolveFileAndPathID(int fileID, int) override { return fileID; }
    void MakeFileAndPathID(int instanceID, int& fileID, int& pathID) override
    {
        // An instance ID that is not in the map is written as the pair (0, 0). count() is asked
        // first because operator[] on a missing key would add an entry.
        fileID = 0;
        pathID = localIDs.count(instanceID) ? localIDs[instanceID] : 0;
    }
};

// A bundle of two textures in "bundle.assets" (local IDs 2 and 3), the
// bundle itself at local ID 1, written by the engine's own writer.
void WriteBundleFile(const std::string& path)
{
    SerializedFileWriter writer(kConvertFileIDs);
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID));
    Object* first = Object::Produce(Texture2D::kClassID);
    Object* second = Object::Produce(Texture2D::kClassID);
    bundle->SetName("bundle");
    // The order matters: first is entry 0 and second is entry 1, and the ranges given to Info
    // below count on that.
    bundle->m_PreloadTable = {PPtr<Object>(first->GetInstanceID()), PPtr<Object>(second->GetInstanceID())};
    // Equal names: "tex" twice, the second entry first in the file.
    bundle->m_Container.emplace("tex", Info(1, 1, second->GetInstanceID()));
    bundle->m_Container.emplace("tex", Info(0, 1, first->GetInstanceID()));
    // "a" is added last but sorts before "tex", so reading back "a", "tex", "tex" shows the order
    // of the keys and not that of insertion.
    bundle->m_Container.emplace("a", Info(0, 2, first->GetInstanceID()));
    bundle->m_MainAsset = Info(0, 2, first->GetInstanceID());
    AssetBundleScriptInfo script;
    script.className = "Dragger";
    script.nameSpace = "Game";
    script.assemblyName = "Assembly-CSharp.dll";
    // The top bit is set, so the value comes back equal only if it is handled as a full 32-bit
    // unsigned number.
    script.hash = 0xdeadbeef;
    bundle->m_ScriptCompatibility = {script};
    // The local IDs 1, 2 and 3 given here are repeated in references.localIDs below; change both
    // together.
    writer.AddObject(1, *bundle);
    writer.AddObject(2, *first);
    writer.AddObject(3, *second);
    LocalReferences references;
    references.localIDs = {{bundle->GetInstanceID(), 1}, {first->GetInstanceID(), 2}, {second->GetInstanceID(), 3}};
    // The current persistence is global and is what turns instance IDs into local IDs during the
    // write. It is replaced for the write alone and put back at once, because references is a
    // local object and the pointer to it must not outlive this function.
    ObjectPersistence* previous = GetObjectPersistence();
    SetObjectPersistence(&references);
    const bool written = writer.WriteToFile(path);
    SetObjectPersistence(previous);
    // EXPECT and not ASSERT: a failed ASSERT would return here and leave the three objects alive.
    EXPECT_TRUE(written);
    // With the originals gone, a bundle found later under this file's local IDs has to come from
    // the file.
    DestroySingleObject(bundle);
    DestroySingleObject(first);
    DestroySingleObject(second);
}

TEST_F(AssetBundleTest, RoundTripsThroughAFileAndThePersistentManager)
{
    WriteBundleFile(m_Folder + "/bundle.assets");
    const int bundleID = m_Manager->GetInstanceIDForFileAndLocalID("bundle.assets", 1);
    // Converting the PPtr to a pointer looks the object up by its ID and loads it from the file.
    // The ASSERT below has to come before the first use, since a failed load gives null.
    AssetBundle* bundle = PPtr<AssetBundle>(bundleID);
    ASSERT_NE(nullptr, bundle);
    EXPECT_STREQ("bundle", bundle->GetName());
    const int first = m_Manager->GetInstanceIDForFileAndLocalID("bundle.assets", 2);
    const int second = m_Manager->GetInstanceIDForFileAndLocalID("bundle.assets", 3);
    ASSERT_EQ(2u, bundle->m_PreloadTable.size());
    EXPECT_EQ(first, bundle->m_PreloadTable[0].GetInstanceID());
    EXPECT_EQ(second, bundle->m_PreloadTable[1].GetInstanceID());

    // Each entry becomes one string, "name:index+size:instance ID", so a single comparison covers
    // both the contents and the order, and a failure prints the whole list.
    std::vector<std::string> order;
    for (const auto& element : bundle->m_Container)
        order.push_back(element.first + ":" + std::to_string(element.second.preloadIndex) + "+" +
                        std::to_string(element.second.preloadSize) + ":" +
                        std::to_string(element.second.asset.GetInstanceID()));
    const std::vector<std::string> expected = {"a:0+2:" + std::to_string(first), "tex:1+1:" + std::to_string(second),
                                               "tex:0+1:" + std::to_string(first)};
    EXPECT_EQ(expected, order) << "key order; equal names keep their file order";
    EXPECT_EQ(0, bundle->m_MainAsset.preloadIndex);
    EXPECT_EQ(2, bundle->m_MainAsset.preloadSize);
    EXPECT_EQ(first, bundle->m_MainAsset.asset.GetInstanceID());
    ASSERT_EQ(1u, bundle->m_ScriptCompatibility.size());
    EXPECT_EQ("Dragger", bundle->m_ScriptCompatibility[0].className);
    EXPECT_EQ("Game", bundle->m_ScriptCompatibility[0].nameSpace);
    EXPECT_EQ("Assembly-CSharp.dll", bundle->m_ScriptCompatibility[0].assemblyName);
    EXPECT_EQ(0xdeadbeefu, bundle->m_ScriptCompatibility[0].hash);
    EXPECT_TRUE(m_Log.Empty());
}

TEST_F(AssetBundleTest, TypeTreeMatchesTheStoredLayout)
{
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID));
    TypeTree tree;
    // The tree is built from a live object but read only after that object is destroyed, so it
    // must not point into the bundle.
    BuildTypeTree(*bundle, tree);
    DestroySingleObject(bundle);
    // Outline prints only type and name, so the version needs a check of its own.
    EXPECT_EQ(2, tree.m_Version);
    EXPECT_EQ("AssetBundle", tree.m_Type);
    // The comparison is exact, spelling included: the fields of AssetInfo are "int" while array
    // sizes and PPtr members are "SInt32". A string is not a leaf but holds an Array of a size and
    // char data.
    const std::string golden = "AssetBundle Base\n"
                               " string m_Name\n"
                               "  Array Array\n"
                               "   SInt32 size\n"
                               "   char data\n"
                               " vector m_PreloadTable\n"
                               "  Array Array\n"
                               "   SInt32 size\n"
                               "   PPtr<Object> data\n"
                               "    SInt32 m_FileID\n"
                               "    SInt32 m_PathID\n"
                               " map m_Container\n"
                               "  Array Array\n"
                               "   SInt32 size\n"
                               "   pair data\n"
                               "    string first\n"
                               "     Array Array\n"
                               "      SInt32 size\n"
                               "      char data\n"
                               "    AssetInfo second\n"
                               "     int preloadIndex\n"
                               "     int preloadSize\n"
                               "     PPtr<Object> asset\n"
                               "      SInt32 m_FileID\n"
                               "      SInt32 m_PathID\n"
                               " AssetInfo m_MainAsset\n"
                               "  int preloadIndex\n"
                               "  int preloadSize\n"
                               "  PPtr<Object> asset\n"
                               "   SInt32 m_FileID\n"
                               "   SInt32 m_PathID\n"
                               " vector m_ScriptCompatibility\n"
                               "  Array Array\n"
                               "   SInt32 size\n"
                               "   AssetBundleScriptInfo data\n"
                               "    string className\n"
                               "     Array Array\n"
                               "      SInt32 size\n"
                               "      char data\n"
                               "    string nameSpace\n"
                               "     Array Array\n"
                               "      SInt32 size\n"
                               "      char data\n"
                               "    string assemblyName\n"
                               "     Array Array\n"
                               "      SInt32 size\n"
                               "      char data\n"
                               "    UInt32 hash\n";
    EXPECT_EQ(golden, Outline(tree)) << tree.DebugString();
}

// The bundle must survive a collection although nothing references it, while a texture that is
// named only in its preload table must go.
TEST_F(AssetBundleTest, NewBundleIsNeverCollectedAsUnused)
{
    ConsoleCapture console;
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID));
    Object* texture = Object::Produce(Texture2D::kClassID);
    bundle->m_PreloadTable = {PPtr<Object>(texture->GetInstanceID())};
    // Both IDs are taken before the collection, since the texture pointer is no longer usable
    // afterwards.
    const int bundleID = bundle->GetInstanceID();
    const int textureID = texture->GetInstanceID();
    EXPECT_EQ(4, bundle->GetObjectFlags());
    // This is what separates a bundle from other kept objects: a flagged material keeps its
    // texture alive, but a bundle's references are not followed.
    EXPECT_TRUE(bundle->SkipsReferenceCollection());
    GarbageCollectSharedAssets();
    EXPECT_TRUE(Alive(bundleID));
    EXPECT_FALSE(Alive(textureID)) << "a bundle's contents are not uses of them";
    DestroySingleObject(bundle);
}

// One bundle is reshaped three times and its bytes are taken after each change. Writing lets bad
// ranges through; it is the read that must return false and log which field was wrong.
TEST_F(AssetBundleTest, DamagedBundlesAreReadErrorsNamingTheField)
{
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID));
    bundle->m_PreloadTable = {PPtr<Object>(0), PPtr<Object>(0)};
    // The range covers entries 1 and 2, so it ends at 1 + 2 = 3 in a table of two.
    bundle->m_Container.emplace("x", Info(1, 2, 0));
    const std::vector<unsigned char> pastTable = WriteObjectBytes(*bundle);
    // The first defect is removed so that the next bytes fail on m_MainAsset alone. There the
    // range -1 + 1 ends at 0, which a check of the end alone would accept; the negative start has
    // to be caught too.
    bundle->m_Container.clear();
    bundle->m_MainAsset = Info(-1, 1, 0);
    const std::vector<unsigned char> negative = WriteObjectBytes(*bundle);
    bundle->m_MainAsset = Info(0, 0, 0);
    // These bytes start out valid. Offsets 0 to 3 hold the name's length and 4 to 7 the preload
    // count, which the patch below turns into 0x0fffffff, low byte first: 268435455 entries, still
    // positive as a signed number.
    std::vector<unsigned char> hugeCount = WriteObjectBytes(*bundle);
    // The preload count right after the empty name (length word only).
    hugeCount[4] = 0xff;
    hugeCount[5] = 0xff;
    hugeCount[6] = 0xff;
    hugeCount[7] = 0x0f;

    struct Case
    {
        const char* what;
        // A reference and not a copy: the three byte vectors have to outlive the array of cases.
        const std::vector<unsigned char>& bytes;
        const char* detail;
    };
    const Case cases[] = {
        {"container range past the table", pastTable,
         "[AssetBundle m_Container: preload range runs past m_PreloadTable]"},
        {"negative main range", negative, "[AssetBundle m_MainAsset: preload range runs past m_PreloadTable]"},
        {"preload count beyond the bytes", hugeCount, "[AssetBundle m_PreloadTable: count exceeds the bytes left]"},
    };
    for (const Case& c : cases)
    {
        // Clearing the log and producing a new bundle for each case keeps one failed read from
        // affecting the count or the state of the next.
        m_Log.Clear();
        AssetBundle* read = static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID));
        EXPECT_FALSE(ReadObjectBytes(*read, c.bytes)) << c.what;
        EXPECT_EQ(1, m_Log.CountContaining(c.detail)) << c.what;
        DestroySingleObject(read);
    }
    DestroySingleObject(bundle);
}

} // namespace
} // namespace MirelTest
