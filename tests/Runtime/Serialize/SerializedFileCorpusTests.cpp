// Runs the reader over the fixture files in tests/fixtures/serialize: valid
// files read cleanly; truncated and corrupted ones are refused or reported,
// never a crash. The fixtures are made by the writer: run this executable
// with MIREL_WRITE_FIXTURES=1 to make them again.

#include "SerializeTestSupport.h"

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Mirel
{
namespace
{

const std::filesystem::path kFolder = std::filesystem::path(MIREL_FIXTURES_DIR) / "serialize";

// A file that cannot be opened gives an empty vector, so a comparison with real bytes then fails.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The valid fixture: three objects with fixed contents (references hold fixed IDs).
std::vector<unsigned char> MakeValidFile(std::vector<Object*>& made)
{
    // Every value below ends up in the committed fixture, so changing one means writing the
    // fixtures again.
    auto* small = static_cast<BoolIntObject*>(Object::Produce(BoolIntObject::kClassID));
    small->m_Flag = true;
    small->m_Value = 31337;
    auto* big = static_cast<SerializeTestObject*>(Object::Produce(SerializeTestObject::kClassID));
    big->m_Enabled = true;
    big->m_Count = 3;
    big->m_Speed = 0.75f;
    big->m_Label = "fixture";
    // The IDs 2, 4, 6 and 8 need no living objects behind them. Fixed numbers keep the output the
    // same on every run.
    big->m_Items = {{1, 1.5f, "first", PPtr<Object>(2)}, {2, -2.5f, "second", PPtr<Object>(4)}};
    big->m_Table = {{"alpha", 1}, {"beta", 2}};
    big->m_Target = PPtr<Object>(6);
    big->m_Nested = {9, 9.5f, "nested", PPtr<Object>(8)};
    auto* manager = static_cast<TestGlobalManager*>(Object::Produce(TestGlobalManager::kClassID));
    manager->m_Rate = 60.0f;
    // The objects are still alive on return, and the caller has to destroy them.
    made = {small, big, manager};

    SerializedFileWriter writer;
    // The local IDs leave a gap between 2 and 5, so a reader cannot pass by counting from 1.
    writer.AddObject(1, *small);
    writer.AddObject(2, *big);
    writer.AddObject(5, *manager);
    ExternalReference external;
    external.pathName = "sharedassets0.assets";
    writer.AddExternalReference(external);
    std::vector<unsigned char> bytes;
    writer.WriteToMemory(bytes);
    return bytes;
}

class SerializedFileCorpusTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterSerializeTestClasses(); }
};

TEST_F(SerializedFileCorpusTest, WriteFixturesWhenAsked)
{
    // Ordinary runs stop here and leave the committed files untouched.
    if (!std::getenv("MIREL_WRITE_FIXTURES"))
        GTEST_SKIP() << "set MIREL_WRITE_FIXTURES=1 to write the fixtures";
    std::vector<Object*> made;
    std::vector<unsigned char> valid = MakeValidFile(made);
    for (Object* object : made)
        DestroySingleObject(object);
    std::filesystem::create_directories(kFolder);
    WriteBytes(kFolder / "valid-three-objects.assets", valid);

    std::vector<unsigned char> truncated(valid.begin(), valid.begin() + std::ptrdiff_t(valid.size() * 2 / 3));
    WriteBytes(kFolder / "truncated-two-thirds.assets", truncated);
    // The header takes 20 bytes, so 19 leaves it one byte short.
    std::vector<unsigned char> header(valid.begin(), valid.begin() + 19);
    WriteBytes(kFolder / "truncated-header.assets", header);

    // Bytes the header and metadata depend on, broken one at a time.
    auto corrupt = [&](const char* name, size_t at, unsigned char value)
    {
        // Starts from a fresh copy each time, so each file has exactly one damaged byte.
        std::vector<unsigned char> bytes = valid;
        bytes[at] = value;
        WriteBytes(kFolder / name, bytes);
    };
    corrupt("corrupted-version.assets", 11, 0x0A);
    corrupt("corrupted-byte-order.assets", 16, 0x02);
    // Header numbers are stored high byte first, so 0x7F in byte 1 claims at least 0x7F0000, or
    // 8323072, bytes of metadata.
    corrupt("corrupted-metadata-size.assets", 1, 0x7F);
    // Numbers after the header are stored low byte first. The count starts at byte 40, so 0x40 in
    // byte 43 adds 1073741824 objects. The entries follow at byte 44 with 20 bytes each, which
    // puts the second at 64 and its size at 72.
    corrupt("corrupted-object-count.assets", 20 + 8 + 12 + 3, 0x40);
    // The big object's first entry: its size one past the file.
    corrupt("corrupted-entry-size.assets", 20 + 8 + 16 + 20 + 8, 0xFF);
    // The big object's label length (after bool, padding, count, speed): huge.
    {
        std::vector<unsigned char> bytes = valid;
        // Puts the big-endian offset together from bytes 12 to 15; 00 00 01 00, for example, would
        // give 256.
        int32_t dataOffset = int32_t(bytes[12]) << 24 | bytes[13] << 16 | bytes[14] << 8 | bytes[15];
        // The second object starts at the first multiple of 8 after the 8-byte first one.
        size_t label = size_t(dataOffset) + 8 + 12;
        // Byte 3 is the high byte of the length, so the 7 characters of the label become
        // 0x7F000007, or 2130706439.
        bytes[label + 3] = 0x7F;
        WriteBytes(kFolder / "corrupted-string-length.assets", bytes);
        // Starting from the valid bytes again undoes the damage to the label, so that the reader
        // gets as far as the vector.
        bytes = valid;
        // The vector count right after the 8-character label: 0x7FFFFFFF.
        size_t count = label + 4 + 8;
        // The label takes 4 bytes of length plus 7 characters padded to 8, so the count lies 12
        // bytes after its start. These four bytes, low byte first, make it the largest signed
        // 32-bit value.
        bytes[count] = 0xFF;
        bytes[count + 1] = 0xFF;
        bytes[count + 2] = 0xFF;
        bytes[count + 3] = 0x7F;
        WriteBytes(kFolder / "corrupted-vector-count.assets", bytes);
    }
}

TEST_F(SerializedFileCorpusTest, ValidFixtureIsWhatTheWriterWritesToday)
{
    std::vector<Object*> made;
    std::vector<unsigned char> bytes = MakeValidFile(made);
    for (Object* object : made)
        DestroySingleObject(object);
    // A mismatch calls for a decision: either the format changed by accident, or the fixtures have
    // to be written again.
    EXPECT_EQ(bytes, ReadBytes(kFolder / "valid-three-objects.assets"))
        << "the writer's output drifted from the committed fixture";
}

TEST_F(SerializedFileCorpusTest, EveryFixtureReadsOrIsRefusedWithoutACrash)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder))
    {
        ++files;
        const std::string name = entry.path().filename().string();
        // The name alone decides what is expected, so a new fixture needs the "valid-" prefix if
        // it is meant to read without messages.
        const bool valid = name.rfind("valid-", 0) == 0;
        // A new capture for each file keeps the messages of one fixture from counting for the
        // next.
        LogCapture log;
        SerializedFile file;
        bool opened = file.InitializeFromFile(entry.path().string());
        int read = 0;
        if (opened)
        {
            std::vector<int> ids;
            file.CollectLocalIDs(ids);
            for (int id : ids)
            {
                Object* object = nullptr;
                // The pointer stays null if nothing was created. The loop goes on, so the other
                // objects of a damaged file are tried too.
                file.ReadObject(id, 0, kCreateObjectDefault, true, nullptr, object);
                if (object)
                {
                    ++read;
                    DestroySingleObject(object);
                }
            }
        }
        if (valid)
        {
            EXPECT_TRUE(opened) << name;
            EXPECT_EQ(read, 3) << name;
            // The message after the check is built only if the check fails, so front() is not
            // called on an empty log.
            EXPECT_TRUE(log.All().empty()) << name << ": " << log.All().front();
        }
        else
        {
            // A damaged file may open and even yield some objects, but then at least one
            // corruption message is required.
            EXPECT_TRUE(!opened || log.CountContaining("is corrupted!") > 0)
                << name << ": a damaged file is refused at open or its damage is reported";
        }
    }
    // Guards against an empty or incomplete folder, where the loop would check little and still
    // pass. The writing test above makes ten files.
    EXPECT_GE(files, 8) << "the fixtures are missing from " << kFolder;
}

} // namespace
} // namespace Mirel
