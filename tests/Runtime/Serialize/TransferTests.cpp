/*
 * Exercises the transfers that walk an object's fields: writing them as bytes, reading them back,
 * describing them as a type tree, and visiting or rewriting the references in them. The small
 * structs here list their fields once in a templated Transfer method, which serves whichever
 * transfer is passed in. Written bytes go through CacheWriter into a BlockMemoryCacher and are
 * copied out once the writer has finished; reading goes through CacheReader over a
 * MemoryCacherReadBlocks. Where references are converted, a process-wide persistence object does
 * the mapping.
 */
#include "SerializeTestSupport.h"

#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/Serialize/BlockMemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <utility>

namespace Mirel
{
namespace
{

// An object is freed in TearDown if it went through Track. Make alone does not register it, so the
// tests write Track(Make<T>()).
class TransferTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterSerializeTestClasses(); }

    template <class T>
    T* Make()
    {
        return static_cast<T*>(Object::Produce(T::kClassID));
    }
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
    }
    template <class T>
    T* Track(T* object)
    {
        m_Made.push_back(object);
        return object;
    }

    std::vector<Object*> m_Made;
};

// Distance in bytes from the start of an object to one of its fields, the value a type tree node
// is expected to hold in m_ByteOffset.
int OffsetOf(const void* object, const void* field)
{
    return int(static_cast<const char*>(field) - static_cast<const char*>(object));
}

// Returns the bytes an object writes for the given transfer options. Finish has to come after the
// transfer and before CopyBytes.
std::vector<unsigned char> WriteObject(Object& object, int options = 0)
{
    BlockMemoryCacher cache;
    CacheWriter writer;
    writer.Begin(cache);
    BinaryWriteTransfer transfer(writer, options);
    object.VirtualTransferWrite(transfer);
    EXPECT_TRUE(writer.Finish()) << "the memory cache takes any written size";
    return cache.CopyBytes();
}

// Reads bytes into the object; returns the bytes consumed and whether the
// reader flagged corruption.
std::pair<size_t, bool> ReadObject(Object& object, const std::vector<unsigned char>& bytes, int options = 0)
{
    // The block table takes non-const pointers, so the input is copied. There is a single block,
    // which limits the input to MemoryCacherReadBlocks::kBlockSize bytes.
    std::vector<unsigned char> copy(bytes);
    copy.push_back(0); // never an empty block table
    unsigned char* blocks[1] = {copy.data()};
    // The size leaves out the extra zero byte, so a read past the real data still counts as out of
    // bounds.
    MemoryCacherReadBlocks cache(blocks, bytes.size());
    CacheReader reader;
    reader.Init(cache, 0, bytes.size());
    BinaryReadTransfer transfer(reader, options);
    object.VirtualTransferRead(transfer);
    // Asked while the reader is still in use; End then supplies the number of bytes consumed.
    bool error = reader.HasError();
    return {reader.End(), error};
}

TEST_F(TransferTest, EveryFieldKindRoundTripsThroughWriteAndRead)
{
    auto* target = Track(Make<BoolIntObject>());
    auto* source = Track(Make<SerializeTestObject>());
    source->m_Enabled = true;
    source->m_Count = -123456;
    source->m_Speed = 2.5f;
    source->m_Label = "hello";
    // The second item covers an empty string and a null reference. m_Nested below refers back to
    // the source itself, which works because a reference is stored as a number and not followed.
    source->m_Items = {{1, 0.5f, "a", PPtr<Object>(target)}, {2, -1.0f, "", PPtr<Object>()}};
    source->m_Table = {{"one", 1}, {"three", 3}};
    source->m_Target = PPtr<Object>(target);
    source->m_Lazy.SetInstanceID(target->GetInstanceID());
    source->m_Nested = {7, 3.0f, "nested", PPtr<Object>(source)};

    std::vector<unsigned char> bytes = WriteObject(*source);
    auto* copy = Track(Make<SerializeTestObject>());
    std::pair<size_t, bool> read = ReadObject(*copy, bytes);

    EXPECT_FALSE(read.second) << "well-formed data must not be reported as corrupted";
    EXPECT_EQ(read.first, bytes.size()) << "the read consumes exactly what the write produced";
    EXPECT_EQ(bytes.size() % 4, 0u) << "objects end aligned";
    EXPECT_TRUE(copy->m_Enabled);
    EXPECT_EQ(copy->m_Count, -123456);
    EXPECT_EQ(copy->m_Speed, 2.5f);
    EXPECT_EQ(copy->m_Label, "hello");
    EXPECT_EQ(copy->m_Items, source->m_Items) << "a vector of structs keeps order and every field";
    EXPECT_EQ(copy->m_Table, source->m_Table);
    EXPECT_EQ(copy->m_Target, source->m_Target) << "without the convert option a reference is its instance ID";
    EXPECT_EQ(copy->m_Lazy.GetInstanceID(), target->GetInstanceID());
    // Has to be checked before the call to Get below, since Get resolves the pointer.
    EXPECT_FALSE(copy->m_Lazy.IsResolved()) << "a lazy pointer read from data resolves on first use";
    EXPECT_EQ(copy->m_Lazy.Get(), target);
    EXPECT_EQ(copy->m_Nested, source->m_Nested);
}

// The int has four different bytes, so a wrong byte order shows as clearly as missing padding.
TEST_F(TransferTest, BoolThenIntIsPaddedToFourBytes)
{
    auto* object = Track(Make<BoolIntObject>());
    object->m_Flag = true;
    object->m_Value = 0x01020304;
    std::vector<unsigned char> expected = {1, 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(WriteObject(*object), expected) << "1 byte, 3 zero bytes, then the int little-endian";
}

TEST_F(TransferTest, BoolBytesOtherThanZeroAndOneReadAsTrue)
{
    // Damaged data holds any byte where a bool was written; what is read
    // must be a valid bool (its stored byte 0 or 1), never the raw byte.
    const struct
    {
        unsigned char stored;
        bool expected;
    } cases[] = {{0, false}, {1, true}, {2, true}, {98, true}, {255, true}};
    for (const auto& c : cases)
    {
        auto* object = Track(Make<BoolIntObject>());
        std::pair<size_t, bool> read = ReadObject(*object, {c.stored, 0, 0, 0, 4, 3, 2, 1});
        EXPECT_FALSE(read.second);
        // Looks at the stored byte through memcpy. Reading a bool whose byte is neither 0 nor 1 is
        // undefined, so a plain comparison could hide the value being tested.
        unsigned char byte;
        std::memcpy(&byte, &object->m_Flag, 1);
        EXPECT_EQ(byte, c.expected ? 1 : 0) << "stored byte " << int(c.stored) << " is normalised";
        EXPECT_EQ(object->m_Value, 0x01020304) << "the field after the bool is still in place";
    }
}

// The binary form of a single string field, through a throwaway struct.
struct StringHolder
{
    std::string text;
    static const char* GetTypeString() { return "StringHolder"; }
    // The transfer type is a template parameter, so this one field list serves the writer in
    // WriteStruct and the reader in LengthsFromDataAreCheckedBeforeAllocating.
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(text, "text");
    }
};

// Like WriteObject, but for a struct without virtual transfer methods: the struct itself is passed
// to Transfer, as the root named Base.
std::vector<unsigned char> WriteStruct(StringHolder& holder)
{
    BlockMemoryCacher cache;
    CacheWriter writer;
    writer.Begin(cache);
    BinaryWriteTransfer transfer(writer);
    transfer.Transfer(holder, "Base");
    writer.Finish();
    return cache.CopyBytes();
}

// The length is a 4-byte little-endian number that does not count the padding. "hello" takes 4 + 5
// bytes and 3 more to reach 12, "four" ends at 8 and needs none, and an empty string is its length
// alone.
TEST_F(TransferTest, StringsAreLengthCharactersAndPadding)
{
    struct Case
    {
        std::string text;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"", {0, 0, 0, 0}},
        {"hello", {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0}},
        {"four", {4, 0, 0, 0, 'f', 'o', 'u', 'r'}},
    };
    for (Case& c : cases)
    {
        StringHolder holder{c.text};
        EXPECT_EQ(WriteStruct(holder), c.bytes) << "string \"" << c.text << "\"";
    }
}

// The tree gives 1 + 4 = 5 bytes where WriteObject produces 8 for the same class, so m_ByteSize
// must not be used as the size of the written data. Nodes are numbered in field order, with the
// root as 0.
TEST_F(TransferTest, TypeTreeOfBoolThenInt)
{
    auto* object = Track(Make<BoolIntObject>());
    TypeTree tree;
    BuildTypeTree(*object, tree);
    EXPECT_EQ(tree.m_Type, "BoolIntObject");
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_MetaFlag, uint32_t(kAnyChildAlignsFlag)) << "the class node records that a child aligns";
    EXPECT_EQ(tree.m_ByteSize, 5) << "fixed sizes add up (padding is not counted)";
    ASSERT_EQ(tree.m_Children.size(), 2u);
    const TypeTree& flag = tree.m_Children.front();
    const TypeTree& value = tree.m_Children.back();
    EXPECT_EQ(flag.m_Type, "bool");
    EXPECT_EQ(flag.m_ByteSize, 1);
    EXPECT_EQ(flag.m_MetaFlag, uint32_t(kAlignBytesFlag)) << "the bool is followed by alignment";
    EXPECT_EQ(value.m_Type, "int");
    EXPECT_EQ(value.m_ByteSize, 4);
    EXPECT_EQ(value.m_MetaFlag, 0u);
    EXPECT_EQ(flag.m_ByteOffset, OffsetOf(object, &object->m_Flag));
    EXPECT_EQ(value.m_ByteOffset, OffsetOf(object, &object->m_Value));
    // Points into the live object, so it is good for no longer than that object exists.
    EXPECT_EQ(flag.m_DirectPtr, &object->m_Flag);
    EXPECT_EQ(tree.m_Index, 0);
    EXPECT_EQ(flag.m_Index, 1);
    EXPECT_EQ(value.m_Index, 2);
    EXPECT_EQ(flag.m_Father, &tree);
}

// (path, type, byte size, is-array, meta flags)
struct NodeExpectation
{
    // Field names joined by dots, starting below the root.
    const char* path;
    const char* type;
    // -1 where the size depends on the data: strings, arrays and whatever contains them.
    int byteSize;
    int isArray;
    uint32_t flags;
};

// The table shows how sizes and flags travel. Upwards, an array makes the nodes above it
// variable-sized, and a node marked 0x4000 for alignment puts 0x8000 on those above it, as with
// m_Label.Array and m_Label. Downwards, the 0x1 on m_Nested reaches its owner field, whose 0x40
// becomes 0x41, while the same field inside m_Items stays 0x40.
TEST_F(TransferTest, TypeTreeOfEveryFieldKind)
{
    auto* object = Track(Make<SerializeTestObject>());
    TypeTree tree;
    BuildTypeTree(*object, tree);
    EXPECT_EQ(tree.m_ByteSize, -1) << "a tree holding any array is variable-sized";
    // A reference is 8 bytes, two SInt32 of 4. The halves of m_Target have 0x41, which is 0x40
    // from the reference and 0x1 of their own. m_Lazy has no 0x40, so its m_PathID is left with
    // 0x1.
    const NodeExpectation expected[] = {
        {"m_Enabled", "bool", 1, 0, 0x4000},
        {"m_Count", "int", 4, 0, 0},
        {"m_Speed", "float", 4, 0, 0},
        {"m_Label", "string", -1, 0, 0x8000},
        {"m_Label.Array", "Array", -1, 1, 0x4000},
        {"m_Label.Array.size", "SInt32", 4, 0, 0},
        {"m_Label.Array.data", "char", 1, 0, 0},
        {"m_Items", "vector", -1, 0, 0x8000},
        {"m_Items.Array", "Array", -1, 1, 0x8000},
        {"m_Items.Array.data", "TestItem", -1, 0, 0x8000},
        {"m_Items.Array.data.tag", "string", -1, 0, 0x8000},
        {"m_Items.Array.data.owner", "PPtr<Object>", 8, 0, 0x40},
        {"m_Items.Array.data.owner.m_FileID", "SInt32", 4, 0, 0x41},
        {"m_Table", "map", -1, 0, 0x8000},
        {"m_Table.Array.data", "pair", -1, 0, 0x8000},
        {"m_Table.Array.data.first", "string", -1, 0, 0x8000},
        {"m_Table.Array.data.second", "int", 4, 0, 0},
        {"m_Target", "PPtr<Object>", 8, 0, 0x40},
        {"m_Target.m_FileID", "SInt32", 4, 0, 0x41},
        {"m_Target.m_PathID", "SInt32", 4, 0, 0x41},
        {"m_Lazy", "PPtr<Object>", 8, 0, 0},
        {"m_Lazy.m_PathID", "SInt32", 4, 0, 0x1},
        {"m_Nested", "TestItem", -1, 0, 0x8001},
        {"m_Nested.owner", "PPtr<Object>", 8, 0, 0x41},
    };
    for (const NodeExpectation& e : expected)
    {
        const TypeTree* node = tree.FindByPath(e.path);
        // ASSERT leaves the test before node is dereferenced, and the dump shows which names the
        // tree does have.
        ASSERT_NE(node, nullptr) << "no node at " << e.path << "\n" << tree.DebugString();
        EXPECT_EQ(node->m_Type, e.type) << e.path;
        EXPECT_EQ(node->m_ByteSize, e.byteSize) << e.path;
        EXPECT_EQ(node->m_IsArray, e.isArray) << e.path;
        EXPECT_EQ(node->m_MetaFlag, e.flags) << e.path;
    }
    EXPECT_EQ(tree.FindByPath("m_Target")->m_ByteOffset, OffsetOf(object, &object->m_Target));
    EXPECT_EQ(tree.FindByPath("m_Items.Array.data.value")->m_ByteOffset, -1)
        << "a default element lies outside the object";
    EXPECT_EQ(tree.FindByPath("m_Label.Array")->m_ByteOffset, -1) << "array nodes have no address";
}

// Each part between dots has to equal a child's name in full, so a part that is too short, too
// long or empty finds nothing.
TEST_F(TransferTest, FindByPathMatchesWholeNamesOnly)
{
    auto* object = Track(Make<SerializeTestObject>());
    TypeTree tree;
    BuildTypeTree(*object, tree);
    EXPECT_EQ(tree.FindByPath("m_Target.m_FileID"), &tree.FindByPath("m_Target")->m_Children.front());
    EXPECT_EQ(tree.FindByPath("m_Targ"), nullptr) << "a prefix of a name matches nothing";
    EXPECT_EQ(tree.FindByPath("m_Target.m_FileIDs"), nullptr);
    EXPECT_EQ(tree.FindByPath("m_Target."), nullptr);
    EXPECT_EQ(tree.FindByPath("missing.x"), nullptr);
}

// A copy describes the layout without being tied to an object, so offsets become -1 and direct
// pointers null. The father pointers must lead into the copy: if they still pointed to the source
// tree, they would dangle once that tree is gone.
TEST_F(TransferTest, CopiedTreeKeepsShapeButNotAddresses)
{
    auto* object = Track(Make<SerializeTestObject>());
    TypeTree tree;
    BuildTypeTree(*object, tree);
    TypeTree copy(tree);
    EXPECT_EQ(copy.DebugString(), tree.DebugString());
    const TypeTree* label = copy.FindByPath("m_Label.Array");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->m_Father, copy.FindByPath("m_Label")) << "copied children point to copied fathers";
    EXPECT_EQ(copy.FindByPath("m_Count")->m_ByteOffset, -1);
    EXPECT_EQ(copy.FindByPath("m_Count")->m_DirectPtr, nullptr);
}

// Two fields of the same type, of which the first alone carries kNoIndexFlag, so a difference in
// numbering comes from that flag.
struct FlowItem
{
    int a = 0;
    int b = 0;
    static const char* GetTypeString() { return "FlowItem"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a", kNoIndexFlag);
        transfer.Transfer(b, "b");
    }
};

// With kSkipNoIndexFields, a gets -1 and b follows the root directly as 1. Without the option the
// flag has no effect and the two are 1 and 2.
TEST_F(TransferTest, NoIndexFieldsSkipNumberingOnlyWithTheOption)
{
    FlowItem item;
    TypeTree withOption;
    TypeTreeTransfer skip(withOption, kSkipNoIndexFields);
    skip.Transfer(item, "Base");
    EXPECT_EQ(withOption.FindByPath("a")->m_Index, -1);
    EXPECT_EQ(withOption.FindByPath("b")->m_Index, 1) << "a skipped field does not consume an index";

    TypeTree without;
    TypeTreeTransfer plain(without, 0);
    plain.Transfer(item, "Base");
    EXPECT_EQ(without.FindByPath("a")->m_Index, 1);
    EXPECT_EQ(without.FindByPath("b")->m_Index, 2);
}

// The base class appears as a child of size 0 ahead of the manager's own field. It describes the
// class hierarchy and stands for no data, so the written object is the 4 bytes of m_Rate.
TEST_F(TransferTest, ManagersShowTheirBaseAsANode)
{
    auto* global = Track(Make<TestGlobalManager>());
    auto* level = Track(Make<TestLevelManager>());
    TypeTree tree;
    BuildTypeTree(*global, tree);
    ASSERT_EQ(tree.m_Children.size(), 2u) << tree.DebugString();
    EXPECT_EQ(tree.m_Children.front().m_Name, "Base");
    EXPECT_EQ(tree.m_Children.front().m_Type, "GlobalGameManager");
    EXPECT_EQ(tree.m_Children.front().m_ByteSize, 0);
    EXPECT_EQ(tree.m_Children.back().m_Name, "m_Rate");

    // Builds into the tree used before. The count of 2 also shows that the old nodes are replaced
    // and not added to.
    BuildTypeTree(*level, tree);
    ASSERT_EQ(tree.m_Children.size(), 2u);
    EXPECT_EQ(tree.m_Children.front().m_Type, "GameManager") << "level managers name their base GameManager";

    global->m_Rate = 0.25f;
    EXPECT_EQ(WriteObject(*global).size(), 4u) << "the base node adds no bytes";
}

// The int behind the raw bytes shows where the stream stands after them: with wrong padding it
// would land at another offset.
struct TypelessHolder
{
    std::vector<unsigned char> bytes;
    int after = 0;
    static const char* GetTypeString() { return "TypelessHolder"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.TransferTypelessData(bytes, "m_Data");
        transfer.Transfer(after, "after");
    }
};

TEST_F(TransferTest, TypelessData)
{
    TypelessHolder holder;
    TypeTree tree;
    TypeTreeTransfer describe(tree);
    describe.Transfer(holder, "Base");
    const TypeTree* node = tree.FindByPath("m_Data");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_Type, "TypelessData");
    EXPECT_EQ(node->m_IsArray, 1);
    EXPECT_EQ(node->m_MetaFlag, uint32_t(kAlignBytesFlag));
    EXPECT_EQ(tree.FindByPath("m_Data.data")->m_Type, "UInt8");
    EXPECT_TRUE(describe.DidTransferTypelessData());

    // Three bytes: size, bytes, padding, then the int.
    holder.bytes = {9, 8, 7};
    holder.after = 5;
    BlockMemoryCacher cache;
    CacheWriter writer;
    writer.Begin(cache);
    BinaryWriteTransfer write(writer);
    write.Transfer(holder, "Base");
    writer.Finish();
    // 4 bytes of size, 3 of data and 1 of padding put the int at offset 8.
    std::vector<unsigned char> expected = {3, 0, 0, 0, 9, 8, 7, 0, 5, 0, 0, 0};
    EXPECT_EQ(cache.CopyBytes(), expected);

    // Empty: the size word alone.
    TypelessHolder none;
    none.after = 6;
    BlockMemoryCacher emptyCache;
    CacheWriter emptyWriter;
    emptyWriter.Begin(emptyCache);
    BinaryWriteTransfer writeEmpty(emptyWriter);
    writeEmpty.Transfer(none, "Base");
    emptyWriter.Finish();
    EXPECT_EQ(emptyCache.CopyBytes(), (std::vector<unsigned char>{0, 0, 0, 0, 6, 0, 0, 0}));

    // A size of 0 is followed by no alignment: the int starts right after it.
    std::vector<unsigned char> empty = {0, 0, 0, 0, 6, 0, 0, 0};
    unsigned char* blocks[1] = {empty.data()};
    MemoryCacherReadBlocks memory(blocks, empty.size());
    CacheReader reader;
    reader.Init(memory, 0, empty.size());
    BinaryReadTransfer read(reader);
    // Starts with after at 0, so the 6 expected below must come from the data.
    TypelessHolder back;
    read.Transfer(back, "Base");
    EXPECT_TRUE(back.bytes.empty());
    EXPECT_EQ(back.after, 6);
    EXPECT_EQ(reader.End(), 8u);
}

// Maps references one way and back for the convert option.
class FakePersistence : public ObjectPersistence
{
public:
    // The loading methods do nothing here: references can be mapped through this object but not
    // loaded.
    Object* ReadAndActivateObject(int) override { return nullptr; }
    Object* ReadObjectThreaded(int) override { return nullptr; }
    bool CanLoadObject(int) override { return false; }
    void MakeObjectUnpersistent(int, int) override {}
    // Not the inverse of MakeFileAndPathID: 40 becomes (3, 20) and comes back as 3020. A result of
    // 40 would therefore mean that no conversion took place.
    int ResolveFileAndPathID(int fileID, int pathID) override { return fileID * 1000 + pathID; }
    void MakeFileAndPathID(int instanceID, int& fileID, int& pathID) override
    {
        fileID = 3;
        pathID = instanceID / 2;
    }
};

TEST_F(TransferTest, ConvertOptionWritesFileAndPathIDs)
{
    FakePersistence persistence;
    // A process-wide setting that points to a local variable, so it must be reset before the test
    // returns. An ASSERT between the two calls could return early and leave a dangling pointer
    // behind.
    SetObjectPersistence(&persistence);
    auto* object = Track(Make<SerializeTestObject>());
    object->m_Target.SetInstanceID(40);
    std::vector<unsigned char> bytes = WriteObject(*object, kConvertFileIDs);
    auto* back = Track(Make<SerializeTestObject>());
    // The read needs the option as well; without it, a stored reference is taken as an instance ID
    // and not as a file and path pair.
    ReadObject(*back, bytes, kConvertFileIDs);
    SetObjectPersistence(nullptr);
    EXPECT_EQ(back->m_Target.GetInstanceID(), 3 * 1000 + 20) << "written as (3, 20), resolved back through the manager";
    EXPECT_EQ(back->m_Lazy.GetInstanceID(), 3 * 1000) << "a null lazy pointer is written as (3, 0) by this fake";
}

// Notes each reference with the flags in force and answers with the ID plus 1000. 0 stays 0, so a
// null reference is still null after a remap.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        visits.push_back({instanceID, metaFlags});
        return instanceID == 0 ? 0 : instanceID + 1000;
    }
    std::vector<std::pair<int, int>> visits;
};

// Sends the same object through twice, first with write-back off and then with it on. 14 ending as
// 1014 and not 2014 confirms that the first pass changed nothing.
TEST_F(TransferTest, RemapVisitsEveryReferenceWithAccumulatedFlags)
{
    auto* object = Track(Make<SerializeTestObject>());
    object->m_Items = {{1, 0, "", PPtr<Object>(10)}, {2, 0, "", PPtr<Object>(12)}};
    object->m_Target.SetInstanceID(14);
    object->m_Lazy.SetInstanceID(16);
    object->m_Nested.owner.SetInstanceID(18);

    RecordingFunctor look;
    PPtrRemapTransfer visit(look, false);
    object->VirtualTransferRemap(visit);
    std::vector<std::pair<int, int>> expected = {
        {10, 0x40}, {12, 0x40}, {14, 0x40}, {16, 0}, {18, 0x41},
    };
    EXPECT_EQ(look.visits, expected) << "references in field order; 0x40 inside 0x1 is visited as 0x41";
    EXPECT_EQ(object->m_Target.GetInstanceID(), 14) << "without write-back nothing changes";
    EXPECT_EQ(visit.GetCurrentMetaFlags(), 0) << "the flag stack is back at its base";

    RecordingFunctor remap;
    PPtrRemapTransfer write(remap, true);
    object->VirtualTransferRemap(write);
    EXPECT_EQ(object->m_Items[1].owner.GetInstanceID(), 1012);
    EXPECT_EQ(object->m_Target.GetInstanceID(), 1014);
    EXPECT_EQ(object->m_Lazy.GetInstanceID(), 1016);
    EXPECT_FALSE(object->m_Lazy.IsResolved()) << "a remapped lazy pointer holds the new ID unresolved";
    EXPECT_EQ(object->m_Nested.owner.GetInstanceID(), 1018);
}

// Uses references as keys, which a remap cannot simply assign to: std::map gives out its keys as
// const, so a changed key needs a new entry.
struct ReferenceKeyed
{
    std::map<PPtr<Object>, int> byObject;
    static const char* GetTypeString() { return "ReferenceKeyed"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(byObject, "byObject");
    }
};

// The values must move along with their keys, 20 from 2 to 1002 and 40 from 4 to 1004. Comparing
// the whole map also catches an old key left next to a new one.
TEST_F(TransferTest, RemapRewritesReferencesUsedAsMapKeys)
{
    ReferenceKeyed holder;
    holder.byObject = {{PPtr<Object>(2), 20}, {PPtr<Object>(4), 40}};
    RecordingFunctor remap;
    PPtrRemapTransfer write(remap, true);
    write.Transfer(holder, "Base");
    std::map<PPtr<Object>, int> expected = {{PPtr<Object>(1002), 20}, {PPtr<Object>(1004), 40}};
    EXPECT_EQ(holder.byObject, expected);
}

// Bytes of a string whose length claims more than the data holds.
TEST_F(TransferTest, LengthsFromDataAreCheckedBeforeAllocating)
{
    // The lengths are little-endian: FF FF FF 7F is 2147483647, and FE FF FF FF is -2 as a signed
    // number. The third claims 5 characters where 4 are left, the smallest possible excess.
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"huge length", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c', 'd'}},
        {"negative length", {0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd'}},
        {"one byte too many", {5, 0, 0, 0, 'a', 'b', 'c', 'd'}},
    };
    for (Case& c : cases)
    {
        LogCapture log;
        // Starts non-empty, so the empty string expected below proves that a failed read clears
        // the field instead of leaving it alone.
        StringHolder holder{"unchanged"};
        std::vector<unsigned char> data = c.bytes;
        unsigned char* blocks[1] = {data.data()};
        MemoryCacherReadBlocks memory(blocks, data.size());
        CacheReader reader;
        reader.Init(memory, 0, data.size());
        BinaryReadTransfer read(reader);
        read.Transfer(holder, "Base");
        EXPECT_TRUE(reader.HasError()) << c.what;
        EXPECT_EQ(holder.text, "") << c.what << ": a bad length reads as an empty string";
        EXPECT_EQ(log.CountContaining("is corrupted! Remove it and launch mirel again!"), 1) << c.what;
    }
}

TEST_F(TransferTest, TruncatedObjectReadsZerosAndReportsOnce)
{
    auto* source = Track(Make<SerializeTestObject>());
    source->m_Count = 77;
    source->m_Speed = 1.5f;
    source->m_Label = "a label";
    source->m_Items.resize(3);
    std::vector<unsigned char> bytes = WriteObject(*source);
    // The bool with its padding, m_Count and m_Speed take 4 bytes each, so a cut at 14 leaves 2 of
    // the 4 length bytes. The first of them is 7, the length of "a label"; a length built from the
    // part that is there would not be 0.
    bytes.resize(14); // m_Enabled, m_Count, m_Speed and part of the label length

    LogCapture log;
    auto* back = Track(Make<SerializeTestObject>());
    std::pair<size_t, bool> read = ReadObject(*back, bytes);
    EXPECT_TRUE(read.second);
    EXPECT_EQ(back->m_Count, 77) << "fields before the cut read normally";
    EXPECT_EQ(back->m_Speed, 1.5f);
    EXPECT_EQ(back->m_Label, "") << "the cut length reads as zero";
    EXPECT_TRUE(back->m_Items.empty());
    // The items behind the label are cut off too, but reading them adds no second message.
    EXPECT_EQ(log.CountContaining("is corrupted!"), 1) << "one report per reader";
    EXPECT_EQ(log.CountContaining("[Position out of bounds!]"), 1);
}

} // namespace
} // namespace Mirel

namespace Mirel
{
namespace
{

// Requests ranges at and around the end of a ten-byte image. Three requests are refused with a
// null pointer, and each of them logs the same message, which gives the count of 3.
TEST_F(TransferTest, ResourceImagePointersStayInsideTheImage)
{
    // The process ID in the name keeps test runs that go on at the same time from sharing the
    // file.
    std::string path = ::testing::TempDir() + "mirel-resource-image-" + std::to_string(::getpid());
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite("0123456789", 1, 10, file);
        std::fclose(file);
    }
    ResourceImage image;
    ASSERT_TRUE(image.Load(path, false));
    // The name can go as soon as Load has returned, and a failing check further down then leaves
    // no file behind. The pointers requested below must work without it.
    std::remove(path.c_str());
    std::vector<unsigned char> empty(4, 0);
    unsigned char* blocks[1] = {empty.data()};
    MemoryCacherReadBlocks memory(blocks, empty.size());
    CacheReader reader;
    reader.Init(memory, 0, empty.size());
    BinaryReadTransfer read(reader);
    // The middle slot is the one kResourceImage selects. Setting the images is not enough; one has
    // to be selected before pointers are handed out.
    read.SetResourceImages(nullptr, &image, nullptr);

    LogCapture log;
    EXPECT_EQ(read.GetResourceImagePointer(2, 3), nullptr) << "no image is selected yet";
    read.SelectResourceImage(kResourceImage);
    const unsigned char* bytes = read.GetResourceImagePointer(2, 3);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 3), "234");
    EXPECT_NE(read.GetResourceImagePointer(0, 10), nullptr) << "the whole image";
    EXPECT_EQ(read.GetResourceImagePointer(8, 3), nullptr) << "a range past the end of the image";
    // size_t(-1) + 2 wraps around to 1, so a check that merely compared the sum with the image
    // size would accept this range.
    EXPECT_EQ(read.GetResourceImagePointer(size_t(-1), 2), nullptr) << "an offset that overflows";
    EXPECT_EQ(log.CountContaining("Resource image for 'none' couldn't be loaded!"), 3);
    StreamedResource streamed;
    // Streamed data is described by path and size and not by a pointer, so it does not matter here
    // that the file has been removed.
    read.DescribeStreamedData(4, 6, streamed);
    EXPECT_EQ(streamed.path, path);
    EXPECT_EQ(streamed.size, 6u);
}

} // namespace
} // namespace Mirel
