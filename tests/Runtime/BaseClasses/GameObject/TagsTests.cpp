/*
 * Checks the two-way tables between numbers and names for tags and layers, and how TagManager
 * fills and stores them. Registration and lookup are static, so a manager that reads stored data
 * changes the same tables that TagToString and LayerToString consult. Reading adds user tags from
 * 20000 upwards and takes layer names from 8 upwards, while the built-in names stay. The last test
 * runs the whole path through bytes and back.
 */
#include "GameObjectTestSupport.h"
#include "Runtime/Utilities/StringUtility.h"
#include "support/TransferRoundTrip.h"

namespace MirelTest
{
namespace
{

typedef GameObjectTest TagsTest;

// Gives a full list of kNumLayers names with the unnamed layers left empty, which is the form the
// manager reads and writes. The given numbers must lie below kNumLayers, as the index is not
// checked.
std::vector<std::string> LayerNames(std::vector<std::pair<int, std::string>> named)
{
    std::vector<std::string> layers(kNumLayers);
    for (auto& entry : named)
        layers[entry.first] = entry.second;
    return layers;
}

TEST_F(TagsTest, BuiltinTagsAndLayers)
{
    const std::pair<int, const char*> tags[] = {{0, "Untagged"},      {1, "Respawn"},    {2, "Finish"},
                                                {3, "EditorOnly"},    {5, "MainCamera"}, {6, "Player"},
                                                {7, "GameController"}};
    for (auto& tag : tags)
    {
        EXPECT_EQ(tag.second, TagToString(tag.first));
        EXPECT_EQ(tag.first, StringToTag(tag.second));
    }
    // The built-in numbers skip 4, which gives an empty name, while an unknown name gives -1.
    EXPECT_EQ("", TagToString(4)) << "tag 4 has no name";
    EXPECT_EQ(-1, StringToTag("Enemy"));

    EXPECT_EQ(LayerNames({{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}}),
              std::vector<std::string>({LayerToString(0),  LayerToString(1),  LayerToString(2),  LayerToString(3),
                                        LayerToString(4),  LayerToString(5),  LayerToString(6),  LayerToString(7),
                                        LayerToString(8),  LayerToString(9),  LayerToString(10), LayerToString(11),
                                        LayerToString(12), LayerToString(13), LayerToString(14), LayerToString(15),
                                        LayerToString(16), LayerToString(17), LayerToString(18), LayerToString(19),
                                        LayerToString(20), LayerToString(21), LayerToString(22), LayerToString(23),
                                        LayerToString(24), LayerToString(25), LayerToString(26), LayerToString(27),
                                        LayerToString(28), LayerToString(29), LayerToString(30), LayerToString(31)}));
    EXPECT_EQ(2, StringToLayer("Ignore Raycast"));
    // The valid layers are 0 to 31, so 32 is the first number past the end and gives an empty
    // name.
    EXPECT_EQ("", LayerToString(32));
    EXPECT_TRUE(Logs().empty()) << "the built-in set registers without warnings";
}

TEST_F(TagsTest, ReadingStoredTagsNumbersThemFrom20000AndWritingKeepsTheForm)
{
    TagManager manager(&GetDefaultAllocator(), kCreateObjectDefault);
    // A stored tag's number is 20000 plus its position: "Block" at 0 becomes 20000 and the empty
    // entry at 1 becomes 20001.
    manager.ReadTagsAndLayers({"Block", ""}, LayerNames({{3, "Stored3"}, {8, "Blocks"}, {31, "Last"}}));

    EXPECT_EQ(20000, StringToTag("Block"));
    EXPECT_EQ("Block", TagToString(20000));
    EXPECT_EQ(20001, StringToTag("")) << "the empty entry is registered too";
    EXPECT_TRUE(Logs().empty()) << "an empty name is never reported";
    EXPECT_EQ("", LayerToString(3)) << "stored names of layers 0 to 7 are ignored";
    EXPECT_EQ("Blocks", LayerToString(8));
    EXPECT_EQ(31, StringToLayer("Last"));

    std::vector<std::string> tags;
    std::vector<std::string> layers;
    // The written layers come from what is registered, not from what was read: "Stored3" is gone,
    // and the built-in names appear although the input lacked them.
    manager.GetTagsAndLayersForWrite(tags, layers);
    EXPECT_EQ((std::vector<std::string>{"Block", ""}), tags) << "written back as read";
    EXPECT_EQ(
        LayerNames(
            {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {8, "Blocks"}, {31, "Last"}}),
        layers);
}

// An empty entry is added only when the list does not already end with one, so writing a list that
// was read back does not make it longer. One manager reads all the cases in turn, so each read
// also has to replace the tags of the one before.
TEST_F(TagsTest, WrittenTagListAlwaysEndsWithAnEmptyEntry)
{
    TagManager manager(&GetDefaultAllocator(), kCreateObjectDefault);
    struct Case
    {
        std::vector<std::string> read;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {{}, {""}},
        {{"A"}, {"A", ""}},
        {{"A", "B", ""}, {"A", "B", ""}},
    };
    std::vector<std::string> layers;
    for (const Case& c : cases)
    {
        manager.ReadTagsAndLayers(c.read, {});
        std::vector<std::string> tags;
        manager.GetTagsAndLayersForWrite(tags, layers);
        EXPECT_EQ(c.written, tags) << c.read.size() << " stored tags";
    }
}

// The two directions are filled separately. The name Player still leads to 6, but the number 20000
// is free and takes the name as well, so a round trip from 20000 through the name ends at 6.
TEST_F(TagsTest, StoredBuiltinNameKeepsItsTagAndWarns)
{
    TagManager* manager = static_cast<TagManager*>(Object::Produce(TagManager::kClassID));
    Track(manager);
    manager->ReadTagsAndLayers({"Player", "Finish"}, {});
    EXPECT_EQ(6, StringToTag("Player")) << "the built-in registration stays";
    EXPECT_EQ("Player", TagToString(20000)) << "tag 20000 still gets the name";
    EXPECT_EQ("Finish", TagToString(20001));
    ASSERT_EQ(2u, Logs().size());
    EXPECT_EQ("Default GameObject Tag: Player already registered", Logs()[0].message);
    EXPECT_EQ("Default GameObject Tag: Finish already registered", Logs()[1].message);
    EXPECT_EQ(kLogModeInfo, Logs()[0].mode) << "duplicate registrations are reported with mode 4";
    EXPECT_EQ("Runtime/BaseClasses/Tags", Logs()[0].file);
    EXPECT_EQ(manager->GetInstanceID(), Logs()[0].instanceID) << "the tag manager being read is named";
}

// A taken number and a taken name are handled alike: the existing entry stays, and the direction
// that is still free is filled. Tag 5 stays MainCamera while Camera2 also leads to 5, and Water
// stays layer 4 while layer 9 also shows Water.
TEST_F(TagsTest, DuplicateRegistrationsAreRefusedWithTheirMessages)
{
    TagManager::RegisterTag(5, "Camera2");
    TagManager::RegisterLayer(0, "Ground");
    TagManager::RegisterLayer(9, "Water");
    ASSERT_EQ(3u, Logs().size());
    EXPECT_EQ("Default GameObject Tag for name: Camera2 already registered", Logs()[0].message);
    EXPECT_EQ("Default GameObject BitMask for name: Ground already registered", Logs()[1].message);
    EXPECT_EQ("Default GameObject BitMask: Water already registered", Logs()[2].message);
    EXPECT_EQ("MainCamera", TagToString(5));
    EXPECT_EQ(5, StringToTag("Camera2")) << "the new name is entered, the tag keeps its first name";
    EXPECT_EQ("Default", LayerToString(0));
    EXPECT_EQ(4, StringToLayer("Water"));
    EXPECT_EQ("Water", LayerToString(9)) << "the unnamed layer takes the name";
}

// The checks sit on both sides of the border between 7 and 8. The flags of the two groups differ
// only in the bit 0x10.
TEST_F(TagsTest, LayerFieldNamesAndFlags)
{
    EXPECT_EQ("Builtin Layer 0", TagManager::GetLayerFieldName(0));
    EXPECT_EQ("Builtin Layer 7", TagManager::GetLayerFieldName(7));
    EXPECT_EQ("User Layer 8", TagManager::GetLayerFieldName(8));
    EXPECT_EQ("User Layer 31", TagManager::GetLayerFieldName(31));
    EXPECT_EQ(0x810, TagManager::GetLayerFieldMetaFlags(7));
    EXPECT_EQ(0x800, TagManager::GetLayerFieldMetaFlags(8));
}

// The result is the position of the topmost set bit, or -1 for an empty mask. In 0x00F00000 bits
// 20 to 23 are set, giving 23, and the low bit of 0x01000001 does not matter, giving 24.
TEST(HighestBitIndexTest, Table)
{
    const std::pair<uint32_t, int> cases[] = {
        {0u, -1},          {1u, 0},           {2u, 1},           {3u, 1},           {7u, 2},           {8u, 3},
        {15u, 3},          {16u, 4},          {0xFFu, 7},        {0x100u, 8},       {65535u, 15},      {65536u, 16},
        {0x00F00000u, 23}, {0x01000001u, 24}, {0x7FFFFFFFu, 30}, {0x80000000u, 31}, {0xFFFFFFFFu, 31},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.second, HighestBitIndex(c.first)) << "mask " << std::hex << c.first;
    // The literal has to be unsigned so that the shift by 31 stays well defined.
    for (int bit = 0; bit < 32; ++bit)
        EXPECT_EQ(bit, HighestBitIndex(1u << bit)) << "single bit " << bit;
}

TEST_F(TagsTest, TheManagerStoresTheTablesAndReadingReplacesThem)
{
    TagManager* manager = static_cast<TagManager*>(Object::Produce(TagManager::kClassID));
    Track(manager);

    TypeTree tree;
    BuildTypeTree(*manager, tree);
    // The order is part of the check: the base first, then tags, then the layers by number. 2048
    // is 0x800, the value also expected for the user layers.
    std::vector<std::string> expected = {"Base:GlobalGameManager:0", "tags:vector:2048"};
    for (int layer = 0; layer < kNumLayers; ++layer)
        expected.push_back(Format(layer < 8 ? "Builtin Layer %d:string:%d" : "User Layer %d:string:%d", layer,
                                  layer < 8 ? 0x810 : 0x800));
    EXPECT_EQ(expected, TypeTreeFields(tree)) << tree.DebugString();

    manager->ReadTagsAndLayers({"Block"}, LayerNames({{8, "Blocks"}}));
    const std::vector<unsigned char> bytes = WriteObjectBytes(*manager);
    // "tags" = {"Block", ""}, then 32 strings: four built-in names, "Blocks", 27 empty.
    const size_t expectedSize = 4 + (4 + 8) + 4 + (4 + 8) + (4 + 16) + (4 + 16) + (4 + 8) + (4 + 8) + 27 * 4;
    // A string takes 4 bytes of length plus its text padded to a multiple of 4: "Block" is 4 + 8
    // and "TransparentFX", with 13 characters, 4 + 16. With the tag count in front, the total is
    // 204 bytes.
    EXPECT_EQ(expectedSize, bytes.size());

    // Going back to the defaults removes Block, so finding it after the read proves that it came
    // from the bytes.
    TagManager::RegisterDefaultTagsAndLayers();
    EXPECT_EQ(-1, StringToTag("Block"));
    ASSERT_TRUE(ReadObjectBytes(*manager, bytes));
    EXPECT_EQ(20000, StringToTag("Block")) << "reading registers the stored tags";
    EXPECT_EQ("Blocks", LayerToString(8));
    EXPECT_EQ("Water", LayerToString(4));
}

} // namespace
} // namespace MirelTest
