/*
 * Checks that files produced by SerializedFileWriter open and read back through SerializedFile,
 * and that damaged or unusual ones are refused or reported with the right log message. Sound bytes
 * come from the writer; CraftedFile lays out header, metadata and object data by hand where a rule
 * is to be broken or an older version is needed. The bytes are opened from disk or, through
 * MemoryFile, from a table of memory blocks. Objects are read by local identifier once the open
 * has succeeded, and the fixture keeps what it makes or reads until teardown.
 */
#include "SerializeTestSupport.h"

#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace Mirel
{
namespace
{

// Opens bytes as a file held in memory blocks of the engine's size.
class MemoryFile
{
public:
    // The block table points into m_Bytes, so the bytes get their final size first and must not be
    // resized afterwards. The tests declare this object before the SerializedFile that reads from
    // it, so the blocks outlive the reader.
    explicit MemoryFile(const std::vector<unsigned char>& bytes, size_t baseOffset = 0)
        : m_Bytes(bytes)
    {
        m_Bytes.insert(m_Bytes.begin(), baseOffset, 0xEE);
        m_Length = m_Bytes.size();
        // One byte beyond m_Length keeps data() usable for an empty file. The reader is not told
        // of it.
        m_Bytes.resize(m_Length + 1);
        // One pointer for each started block: a length of kBlockSize + 48 gives two, a length of 0
        // gives none.
        for (size_t at = 0; at < m_Length; at += MemoryCacherReadBlocks::kBlockSize)
            m_Blocks.push_back(m_Bytes.data() + at);
        // Ends the table, and gives it an entry even when the length is 0, as in the empty case of
        // CraftedFilesAreRefused.
        m_Blocks.push_back(nullptr);
        m_BaseOffset = baseOffset;
    }
    bool Open(SerializedFile& file, unsigned options = 0)
    {
        // The length is that of the whole buffer, filler included; the file itself starts
        // m_BaseOffset bytes into it.
        return file.InitializeFromMemory("memory", m_Blocks.data(), m_Length, m_BaseOffset, options);
    }

private:
    std::vector<unsigned char> m_Bytes;
    std::vector<unsigned char*> m_Blocks;
    size_t m_Length;
    size_t m_BaseOffset;
};

// One row of the object table. Metadata() writes classID twice, as a 4-byte type ID and a 2-byte
// class ID, so a row takes 20 bytes, or 24 with 8-byte identifiers.
struct CraftEntry
{
    int64_t id;
    // Counted from the header's data offset. Build() sets that to 0 in the trailing layout, where
    // a start therefore counts from the beginning of the file, e.g. 32 for the first object.
    int32_t start;
    int32_t size;
    int16_t classID;
    uint16_t destroyed;
};

// Builds a serialized file of any version field by field, so that every rule
// of the header and metadata can be broken one at a time.
struct CraftedFile
{
    int version = 9;
    std::string engineVersion = SerializedFile::kEngineVersion;
    int32_t buildTarget = 9;
    int32_t typeTreeCount = 0;
    // Picks 8-byte identifiers. The flag is stored from version 7 on; setting it for an older
    // version would widen the rows without telling the reader.
    bool wide = false;
    std::vector<CraftEntry> entries;
    std::vector<ExternalReference> externals;
    std::string trailing = "tail";
    std::vector<unsigned char> data; // object data, placed at the data offset
    unsigned char byteOrder = 0;
    // Overrides for numbers that are otherwise computed from the real content. Setting one makes
    // that field disagree with the file while the others still fit.
    std::optional<int32_t> metadataSize, fileSize, dataOffset, objectCount, externalCount;
    // Bytes dropped from the end of the metadata. The computed metadata size shrinks with them, so
    // the header still agrees with the file.
    size_t cutMetadata = 0;

    static void Put(std::vector<unsigned char>& out, const void* p, size_t n)
    {
        out.insert(out.end(), (const unsigned char*)p, (const unsigned char*)p + n);
    }
    static void PutInt(std::vector<unsigned char>& out, int32_t v) { Put(out, &v, 4); }
    // The + 1 takes the terminating zero along, which is what ends a string in the metadata. An
    // empty string is one byte.
    static void PutString(std::vector<unsigned char>& out, const std::string& s) { Put(out, s.c_str(), s.size() + 1); }
    static void PutBE(std::vector<unsigned char>& out, size_t at, int32_t v)
    {
        // Header numbers are big-endian, unlike the metadata: 88 becomes 00 00 00 58. The four
        // bytes must already exist in out.
        for (int i = 0; i < 4; ++i)
            out[at + i] = (unsigned char)(uint32_t(v) >> (24 - 8 * i));
    }

    // Writes the fields in file order and leaves out those the version lacks: GUID, type and
    // trailing string below 5, second path below 6, version string and identifier width below 7,
    // build target below 8. The fields carry no tags, so a reader finds each one by what precedes
    // it and the order must not change.
    std::vector<unsigned char> Metadata() const
    {
        std::vector<unsigned char> m;
        if (version >= 7)
            PutString(m, engineVersion);
        if (version >= 8)
            PutInt(m, buildTarget);
        PutInt(m, typeTreeCount);
        if (version >= 7)
            PutInt(m, wide ? 1 : 0);
        PutInt(m, objectCount.value_or(int32_t(entries.size())));
        for (const CraftEntry& e : entries)
        {
            if (wide)
                Put(m, &e.id, 8);
            else
                PutInt(m, int32_t(e.id));
            PutInt(m, e.start);
            PutInt(m, e.size);
            PutInt(m, e.classID);
            Put(m, &e.classID, 2);
            Put(m, &e.destroyed, 2);
        }
        PutInt(m, externalCount.value_or(int32_t(externals.size())));
        for (const ExternalReference& r : externals)
        {
            if (version >= 6)
                PutString(m, r.secondPath);
            if (version >= 5)
            {
                Put(m, r.guid, 16);
                PutInt(m, r.type);
            }
            PutString(m, r.pathName);
        }
        if (version >= 5)
            PutString(m, trailing);
        // The min keeps the subtraction from wrapping around when the cut is larger than the
        // metadata.
        m.resize(m.size() - std::min(cutMetadata, m.size()));
        return m;
    }

    // Joins header, metadata and object data. Version 9 puts the metadata before the objects; any
    // other number, refused ones such as 1 and 10 included, puts it after them. The header is
    // filled in last, when the sizes are known.
    std::vector<unsigned char> Build() const
    {
        std::vector<unsigned char> m = Metadata();
        std::vector<unsigned char> out(20, 0);
        int32_t offset;
        if (version == 9)
        {
            Put(out, m.data(), m.size());
            // Rounds up to a multiple of 16: with 49 bytes of metadata, 20 + 49 = 69 becomes 80.
            offset = int32_t((out.size() + 15) / 16 * 16);
            out.resize(size_t(offset), 0);
            Put(out, data.data(), data.size());
            out[16] = byteOrder;
            PutBE(out, 0, metadataSize.value_or(int32_t(m.size())));
        }
        else
        {
            // Objects from offset 32 (byte starts are from the file start),
            // then the byte-order byte and the metadata.
            offset = 0;
            out.resize(32, 0);
            Put(out, data.data(), data.size());
            out.push_back(byteOrder);
            Put(out, m.data(), m.size());
            // The size includes the byte-order byte, so file size minus metadata size is the
            // position of that byte, which is also where the object data ends: 32 + 8 = 40 for one
            // BoolIntObject.
            PutBE(out, 0, metadataSize.value_or(int32_t(m.size() + 1)));
        }
        PutBE(out, 4, fileSize.value_or(int32_t(out.size())));
        PutBE(out, 8, version);
        PutBE(out, 12, dataOffset.value_or(offset));
        return out;
    }
};

class SerializedFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSerializeTestClasses();
        ASSERT_FALSE(m_Scratch.Path().empty());
        m_Folder = m_Scratch.Path();
    }
    // Frees written and read objects alike, since Make and Read both add to m_Made.
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
    }
    template <class T>
    T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID));
        m_Made.push_back(object);
        return object;
    }
    // Reads one object and leaves its ownership to the fixture. changed starts as true, so the
    // check proves that ReadObject writes the flag, also when it produces no object.
    Object* Read(SerializedFile& file, int localID)
    {
        Object* object = nullptr;
        bool changed = true;
        file.ReadObject(localID, 0, kCreateObjectDefault, true, &changed, object);
        EXPECT_FALSE(changed) << "the type-changed flag is always written false";
        if (object)
            m_Made.push_back(object);
        return object;
    }
    // One BoolIntObject's data as crafted files carry it: 8 bytes.
    std::vector<unsigned char> BoolIntData(bool flag, int value)
    {
        // The result is the flag, three bytes of padding and the little-endian value, e.g. 01 00
        // 00 00 07 00 00 00 for true and 7.
        BoolIntObject* object = Make<BoolIntObject>();
        object->m_Flag = flag;
        object->m_Value = value;
        return SerializedFileWriter::WriteObjectData(*object, 0);
    }

    ScratchFolder m_Scratch;
    std::filesystem::path m_Folder;
    std::vector<Object*> m_Made;
};

// Takes three classes and one external reference through a file on disk. The objects are added as
// 5, 1, 2 and expected as 1, 2, 5, so the order of adding must not show in the identifier list.
TEST_F(SerializedFileTest, WrittenFileReadsBackByIdentifier)
{
    auto* target = Make<BoolIntObject>();
    target->m_Flag = true;
    target->m_Value = 42;
    auto* big = Make<SerializeTestObject>();
    big->m_Count = 9;
    big->m_Label = "serialized";
    big->m_Items = {{1, 2.0f, "x", PPtr<Object>(target)}};
    big->m_Table = {{"k", 3}};
    big->m_Target = PPtr<Object>(target);
    auto* manager = Make<TestGlobalManager>();
    manager->m_Rate = 0.5f;

    SerializedFileWriter writer;
    writer.AddObject(5, *manager);
    writer.AddObject(1, *target);
    writer.AddObject(2, *big);
    ExternalReference external;
    external.pathName = "library/other.assets";
    external.secondPath = "second";
    external.type = 3;
    external.guid[0] = 0x11223344;
    external.guid[3] = 0xAABBCCDD;
    writer.AddExternalReference(external);
    std::string path = (m_Folder / "three.assets").string();
    ASSERT_TRUE(writer.WriteToFile(path));

    SerializedFile file;
    ASSERT_TRUE(file.InitializeFromFile(path)) << "the reader accepts what the writer writes";
    std::vector<int> ids;
    file.CollectLocalIDs(ids);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(file.GetHighestLocalID(), 5);
    EXPECT_EQ(file.GetClassID(2), SerializeTestObject::kClassID);
    EXPECT_EQ(file.GetEngineVersion(), "3.4.0f5");
    EXPECT_EQ(file.GetBuildTarget(), 9);
    ASSERT_EQ(file.GetExternals().size(), 1u);
    EXPECT_EQ(file.GetExternals()[0].pathName, "library/other.assets");
    EXPECT_EQ(file.GetExternals()[0].secondPath, "second");
    EXPECT_EQ(file.GetExternals()[0].type, 3);
    EXPECT_EQ(file.GetExternals()[0].guid[3], 0xAABBCCDDu);

    // Capturing starts after the open, so the check for an empty log concerns the three reads.
    LogCapture log;
    auto* readTarget = dynamic_cast<BoolIntObject*>(Read(file, 1));
    auto* readBig = dynamic_cast<SerializeTestObject*>(Read(file, 2));
    auto* readManager = dynamic_cast<TestGlobalManager*>(Read(file, 5));
    ASSERT_TRUE(readTarget && readBig && readManager) << "each object is produced with its class";
    EXPECT_TRUE(readTarget->m_Flag);
    EXPECT_EQ(readTarget->m_Value, 42);
    EXPECT_TRUE(readTarget->IsPersistent());
    EXPECT_EQ(readBig->m_Count, 9);
    EXPECT_EQ(readBig->m_Label, "serialized");
    EXPECT_EQ(readBig->m_Items, big->m_Items);
    EXPECT_EQ(readBig->m_Table, big->m_Table);
    EXPECT_EQ(readBig->m_Target, big->m_Target);
    EXPECT_EQ(readManager->m_Rate, 0.5f);
    // What follows << is evaluated only when the check fails. The log then has an entry, so
    // front() is not called on an empty list.
    EXPECT_TRUE(log.All().empty()) << "a clean read reports nothing: " << log.All().front();
    EXPECT_EQ(Read(file, 3), nullptr) << "an absent identifier produces nothing";
}

// A round trip would still pass if writer and reader changed together. Literal bytes catch such a
// change, which would make files already written unreadable.
TEST_F(SerializedFileTest, GoldenBytesOfASmallFile)
{
    auto* object = Make<BoolIntObject>();
    object->m_Flag = true;
    object->m_Value = 7;
    SerializedFileWriter writer;
    writer.AddObject(1, *object);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    // How the header numbers come about: 8 bytes of version string, four 4-byte numbers, a 20-byte
    // row, a 4-byte external count and 1 byte for the empty string make 49. 20 + 49 = 69 is padded
    // to 80, and 8 object bytes bring the file to 88.
    const std::vector<unsigned char> expected = {
        // header, big-endian: metadata size 49, file size 88, version 9, data offset 80, little-endian
        0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00, 0x58, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00,
        0x00, 0x00,
        // "3.4.0f5", build target 9, no type trees, 4-byte identifiers, one object
        '3', '.', '4', '.', '0', 'f', '5', 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x00, 0x00,
        // id 1, start 0, size 8, type ID 191, class ID 191, not destroyed
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0xBF, 0x00, 0x00, 0x00, 0xBF, 0x00,
        0x00, 0x00,
        // no externals, empty trailing string, padding to 80
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // the object: bool, padding, int
        0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytes, expected) << "the file format must not drift";
}

// Twelve combinations: versions 0 and 2 to 9 with 4-byte identifiers, and 7 to 9 with 8-byte ones
// too. Version 1 is missing because it is refused, as CraftedFilesAreRefused checks.
TEST_F(SerializedFileTest, EveryAcceptedVersionAndBothLayouts)
{
    std::vector<unsigned char> data = BoolIntData(true, 1234);
    for (int version : {0, 2, 3, 4, 5, 6, 7, 8, 9})
    {
        for (bool wide : {false, true})
        {
            if (wide && version < 7)
                continue;
            CraftedFile craft;
            craft.version = version;
            craft.wide = wide;
            craft.data = data;
            // Trailing layout: byte starts count from the file start (data at 32).
            int32_t start = version == 9 ? 0 : 32;
            // The wide identifier is 0x0000000700000003. Its low 32 bits are 3, so the object is
            // read below as 3 in both widths and the 7 is dropped.
            craft.entries = {{wide ? (int64_t(7) << 32) | 3 : 3, start, 8, BoolIntObject::kClassID, 0}};
            ExternalReference r;
            r.pathName = "ext";
            craft.externals = {r};
            MemoryFile memory(craft.Build());
            SerializedFile file;
            // Below version 7 there is no version string: only the built-in
            // resources file waives the check.
            unsigned options = version < 7 ? kBuiltinResourcesFile : 0;
            ASSERT_TRUE(memory.Open(file, options)) << "version " << version << (wide ? " wide" : "");
            EXPECT_EQ(file.GetFormatVersion(), version);
            EXPECT_EQ(file.GetExternals().size(), 1u);
            EXPECT_EQ(file.GetExternals()[0].pathName, "ext");
            EXPECT_EQ(file.GetTrailingString(), version >= 5 ? "tail" : "") << "version " << version;
            auto* object = dynamic_cast<BoolIntObject*>(Read(file, 3));
            ASSERT_NE(object, nullptr) << "version " << version << ": wide identifiers keep their low half";
            EXPECT_EQ(object->m_Value, 1234);
            if (version < 7)
            {
                EXPECT_EQ(object->GetObjectFlags(), 15) << "objects of the built-in file get all object flags";
            }
        }
    }
}

// Makes the file cross a block boundary. With one small object and no externals it is 88 bytes
// long, 40 in the first block and 48 in the second. The metadata, bytes 20 to 68, is therefore
// split, and the object at 80 lies wholly in the second block.
TEST_F(SerializedFileTest, FileInsideMemoryBlocksAtABaseOffset)
{
    auto* object = Make<BoolIntObject>();
    object->m_Value = -5;
    SerializedFileWriter writer;
    writer.AddObject(10, *object);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    // Large enough to span two memory blocks.
    MemoryFile memory(bytes, MemoryCacherReadBlocks::kBlockSize - 40);
    SerializedFile file;
    ASSERT_TRUE(memory.Open(file));
    EXPECT_TRUE(file.IsMemoryFile());
    auto* back = dynamic_cast<BoolIntObject*>(Read(file, 10));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Value, -5);
}

TEST_F(SerializedFileTest, DestroyedEntriesAreSkipped)
{
    CraftedFile craft;
    craft.data = BoolIntData(false, 1);
    // Both rows name the same eight data bytes, so the destroyed flag alone decides which one can
    // be read.
    craft.entries = {{1, 0, 8, BoolIntObject::kClassID, 0}, {2, 0, 8, BoolIntObject::kClassID, 1}};
    MemoryFile memory(craft.Build());
    SerializedFile file;
    ASSERT_TRUE(memory.Open(file));
    EXPECT_TRUE(file.IsAvailable(1));
    EXPECT_FALSE(file.IsAvailable(2));
    EXPECT_EQ(Read(file, 2), nullptr) << "a destroyed entry is not read";
    std::vector<int> ids;
    file.CollectLocalIDs(ids);
    EXPECT_EQ(ids, (std::vector<int>{1}));

    // The result tells whether the identifier was in the table. 4 was not, yet a destroyed row is
    // added for it, and the highest identifier rises to 4 because destroyed rows count there.
    EXPECT_TRUE(file.MarkObjectDestroyed(1));
    EXPECT_FALSE(file.MarkObjectDestroyed(4)) << "an absent identifier is added as destroyed";
    EXPECT_TRUE(file.IsDirty());
    EXPECT_FALSE(file.IsAvailable(1));
    EXPECT_FALSE(file.IsAvailable(4));
    EXPECT_EQ(file.GetHighestLocalID(), 4);
}

// Each case breaks one rule; all must fail the open without a crash, with
// the message given (or silently).
TEST_F(SerializedFileTest, CraftedFilesAreRefused)
{
    std::vector<unsigned char> data = BoolIntData(true, 1);
    // A file that opens as it stands, as EntryEndingExactlyAtTheLimitIsAccepted shows with the
    // same content. It is 88 bytes long, with 53 bytes of metadata from 20 and the object at 80. A
    // case starts from a fresh copy and breaks a rule in it.
    auto base = [&]()
    {
        CraftedFile craft;
        craft.data = data;
        craft.entries = {{1, 0, 8, BoolIntObject::kClassID, 0}};
        return craft;
    };
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    {
        std::vector<unsigned char> bytes = base().Build();
        bytes.resize(19);
        cases.push_back({"19 bytes", bytes, nullptr});
        cases.push_back({"empty", {}, nullptr});
    }
    // 1 is a gap inside the accepted range; 10 and -1 lie beyond its ends. -1 is stored as FF FF
    // FF FF and must be refused whether it is taken as signed or unsigned.
    for (int version : {1, 10, -1})
    {
        CraftedFile c = base();
        c.version = version;
        cases.push_back({"bad version", c.Build(), nullptr});
    }
    {
        CraftedFile c = base();
        // 2 is no byte order at all and counts as damage, while 1 is a known value refused with a
        // message of its own.
        c.byteOrder = 2;
        cases.push_back({"byte-order byte 2", c.Build(), nullptr});
        c.byteOrder = 1;
        cases.push_back({"big-endian", c.Build(), "is big-endian"});
    }
    {
        CraftedFile c = base();
        c.dataOffset = 10000;
        cases.push_back({"data offset beyond the size", c.Build(), nullptr});
    }
    {
        CraftedFile c = base();
        c.fileSize = 5000;
        cases.push_back({"file size differs from the length", c.Build(), nullptr});
    }
    {
        CraftedFile c = base();
        c.metadataSize = 100000;
        cases.push_back({"metadata past the end of the file", c.Build(), nullptr});
        // Taken as unsigned this is 4294967294, and adding the 20 header bytes wraps to 18 in 32
        // bits, which would look like a small, valid end.
        c.metadataSize = -2;
        cases.push_back({"negative metadata size", c.Build(), nullptr});
    }
    {
        CraftedFile c = base();
        c.entries[0].size = 9; // data is 8 bytes at the end of the file
        cases.push_back({"entry one byte past the limit", c.Build(), nullptr});
        c.entries[0].size = -1;
        cases.push_back({"negative byte size", c.Build(), nullptr});
        c.entries[0].size = 8;
        c.entries[0].start = -100;
        cases.push_back({"negative start", c.Build(), nullptr});
        // 0x7FFFFFF0 + 80 does not fit in a signed 32-bit number. A wrapped sum would be negative
        // and seem to lie below the file size.
        c.entries[0].start = 0x7FFFFFF0;
        cases.push_back({"start overflowing", c.Build(), nullptr});
    }
    {
        CraftedFile c = base();
        c.objectCount = -1;
        cases.push_back({"negative object count", c.Build(), nullptr});
        // The table holds one row. Two more would need 40 bytes, but the external count and the
        // trailing string leave 9.
        c.objectCount = 3;
        cases.push_back({"metadata shorter than its object count", c.Build(), nullptr});
        // Back to the true count, so that the external count is the field at fault in the next two
        // cases.
        c.objectCount = std::nullopt;
        c.externalCount = -5;
        cases.push_back({"negative external count", c.Build(), nullptr});
        c.externalCount = 0x7FFFFFFF;
        cases.push_back({"huge external count", c.Build(), nullptr});
    }
    {
        CraftedFile c = base();
        c.cutMetadata = 30; // ends inside the object entry
        cases.push_back({"metadata cut short", c.Build(), nullptr});
    }
    {
        CraftedFile c = base();
        c.engineVersion = "3.4.0f4";
        cases.push_back({"wrong version string", c.Build(),
                         "Invalid serialized file version. File: \"none\". Expected version: 3.4.0f5. Actual version: "
                         "3.4.0f4."});
    }
    {
        CraftedFile c = base();
        c.version = 6;
        // Version 6 takes the trailing layout, so the row must point to byte 32. No version string
        // is stored, which is why the actual version is reported as empty.
        c.entries[0].start = 32;
        cases.push_back({"no version string below 7", c.Build(), "Actual version: ."});
    }
    {
        CraftedFile c = base();
        c.buildTarget = 5;
        cases.push_back({"wrong build target", c.Build(),
                         "The file can not be loaded because it was created for another build target that is not "
                         "compatible with this platform.\nPlease make sure to build asset bundles using the build "
                         "target platform that it is used by.\nFile's Build target is: 5\nFile: \"none\"\n"});
    }
    {
        CraftedFile c = base();
        c.version = 8;
        c.entries[0].start = 32;
        // The object data ends at 40, the position of the byte-order byte, and 32 + 9 = 41 passes
        // it.
        c.entries[0].size = 9; // runs into the byte-order byte
        cases.push_back({"trailing layout: entry reaching the byte-order byte", c.Build(), nullptr});
        c.entries[0].size = 8;
        c.metadataSize = 0;
        cases.push_back({"trailing layout: metadata size 0", c.Build(), nullptr});
        c.metadataSize = std::nullopt;
        c.byteOrder = 1; // objects are never read as defaults from a file no class can read
        cases.push_back({"trailing layout: big-endian", c.Build(), "is big-endian"});
    }
    // Each case has its own log capture, so counts do not carry over. The number of errors is
    // checked besides the text: a refusal that logged its own reason and then the damage message
    // as well would fail there.
    for (const Case& c : cases)
    {
        LogCapture log;
        MemoryFile memory(c.bytes);
        SerializedFile file;
        EXPECT_FALSE(memory.Open(file)) << c.what;
        // Every refused file says so, once: with its own reason or as damaged.
        const char* expected = c.message ? c.message
                                         : "The serialized file 'none' is damaged: its header or object table does "
                                           "not hold together. It is not loaded.";
        EXPECT_EQ(log.CountContaining(expected), 1) << c.what << ": expected the message \"" << expected << "\"";
        int errors = 0;
        for (const CapturedLogMessage& message : log.Messages())
            errors += (message.mode & kLogModeError) ? 1 : 0;
        EXPECT_EQ(1, errors) << c.what;
    }
}

// The accepted side of the limits tested above: 80 + 8 = 88 is the file size in version 9, and 32
// + 8 = 40 is the position of the byte-order byte in version 8.
TEST_F(SerializedFileTest, EntryEndingExactlyAtTheLimitIsAccepted)
{
    CraftedFile craft;
    craft.data = BoolIntData(true, 1);
    craft.entries = {{1, 0, 8, BoolIntObject::kClassID, 0}};
    MemoryFile v9(craft.Build());
    SerializedFile file9;
    EXPECT_TRUE(v9.Open(file9)) << "version 9: the limit is the file size";

    craft.version = 8;
    craft.entries[0].start = 32;
    MemoryFile v8(craft.Build());
    SerializedFile file8;
    EXPECT_TRUE(v8.Open(file8)) << "version 8: the limit is the byte-order byte";
    auto* object = dynamic_cast<BoolIntObject*>(Read(file8, 1));
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->m_Flag);
}

// The string "other" would have a file with objects refused if the type tree count were 0.
// CraftedFile writes the count with no tree behind it, so the reader must go on with the
// identifier width right after the count.
TEST_F(SerializedFileTest, TypeTreesAreWarnedAboutAndWaiveTheVersionCheck)
{
    CraftedFile craft;
    craft.data = BoolIntData(true, 1);
    craft.entries = {{1, 0, 8, BoolIntObject::kClassID, 0}};
    craft.typeTreeCount = 1;
    craft.engineVersion = "other";
    LogCapture log;
    MemoryFile memory(craft.Build());
    SerializedFile file;
    EXPECT_TRUE(memory.Open(file));
    EXPECT_EQ(log.CountContaining(
                  "Serialized file contains typetree's but the target can't use them. Will ignore typetrees."),
              1);
}

// With no rows in the table there is no object whose layout could depend on the version, and a
// string that is refused in a file with objects is let through.
TEST_F(SerializedFileTest, EmptyTableOpensWhateverItsVersionString)
{
    CraftedFile craft;
    craft.engineVersion = "9.9.9";
    MemoryFile memory(craft.Build());
    SerializedFile file;
    EXPECT_TRUE(memory.Open(file));
}

// Four rows share the same twelve bytes, each at odds with its class in another way. The open
// accepts them because the ranges lie inside the file; the trouble shows when an object is read.
// The log is cleared between reads so that each count refers to one of them.
TEST_F(SerializedFileTest, SizeMismatchAndShortDataAreReported)
{
    // 4 bytes more than the object consumes.
    std::vector<unsigned char> data = BoolIntData(true, 3);
    data.insert(data.end(), 4, 0);
    CraftedFile craft;
    craft.data = data;
    craft.entries = {{1, 0, 12, BoolIntObject::kClassID, 0},
                     {2, 0, 5, BoolIntObject::kClassID, 0},
                     {3, 0, 8, 250, 0},
                     {4, 0, 12, ScriptLikeObject::kClassID, 0}};
    MemoryFile memory(craft.Build());
    SerializedFile file;
    ASSERT_TRUE(memory.Open(file));

    LogCapture log;
    auto* longer = dynamic_cast<BoolIntObject*>(Read(file, 1));
    ASSERT_NE(longer, nullptr);
    EXPECT_EQ(longer->m_Value, 3);
    EXPECT_EQ(log.CountContaining(
                  "Mismatched serialization in the builtin class 'BoolIntObject'. (Read 8 bytes but expected 12 "
                  "bytes)"),
              1);

    log.Clear();
    // The 5 bytes are the bool, its padding and the first byte of the int, which is 3. The int is
    // not put together from that one byte but reads as 0.
    auto* shorter = dynamic_cast<BoolIntObject*>(Read(file, 2));
    ASSERT_NE(shorter, nullptr);
    EXPECT_TRUE(shorter->m_Flag);
    EXPECT_EQ(shorter->m_Value, 0) << "the field past the object's range reads as zero";
    EXPECT_EQ(log.CountContaining("is corrupted! Remove it and launch mirel again!"), 1);

    log.Clear();
    EXPECT_EQ(Read(file, 3), nullptr);
    EXPECT_EQ(log.CountContaining("Could not produce class with ID 250"), 1);

    log.Clear();
    // As in row 1, 8 of 12 bytes are consumed, but the text differs: the class decides which
    // message is logged. The object is still returned.
    ASSERT_NE(Read(file, 4), nullptr);
    EXPECT_EQ(log.CountContaining(
                  "A script behaviour has a different serialization layout when loading. (Read 8 bytes but "
                  "expected 12 bytes)\nDid you #ifdef MIREL_EDITOR a section of your serialized properties in "
                  "any of your scripts?"),
              1)
        << "class 114 gets the script message, bytes read first";
}

} // namespace
} // namespace Mirel
