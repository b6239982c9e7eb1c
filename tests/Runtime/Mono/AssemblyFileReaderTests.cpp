// Reading assemblies from the data folder: what is refused before a byte is
// read, and the header checks that keep damaged images from the runtime.

#include "TestSupport.h"

#include "Runtime/Mono/AssemblyFileReader.h"
#include "support/ScratchFolder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace MirelTest
{
namespace
{

std::vector<char> Bytes(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

// Copies the bytes because an offset into an image need not be aligned for a uint32_t. The value
// is read in the host's byte order, and the caller must make sure that four bytes exist at the
// offset.
uint32_t U32(const std::vector<char>& bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void PutU32(std::vector<char>& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// Gives the offset of the first match, or bytes.size() if there is none.
size_t Find(const std::vector<char>& bytes, const std::string& text)
{
    return size_t(std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) - bytes.begin());
}

TEST(AssemblyFileReader, ReadsARegularFileWhole)
{
    ScratchFolder folder;
    WriteFile(folder.File("a.dll"), std::string("MZ\0\1", 4));
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(AssemblyFileReader::ReadFile(folder.File("a.dll"), bytes, error)) << error;
    EXPECT_EQ(Bytes(std::string("MZ\0\1", 4)), bytes);

    EXPECT_FALSE(AssemblyFileReader::ReadFile(folder.File("missing.dll"), bytes, error));
    EXPECT_EQ("", error) << "a missing file has no reason: it is left out silently";
}

TEST(AssemblyFileReader, RefusesWhatIsNotABoundedRegularFileWithoutReadingIt)
{
    ScratchFolder folder;
    std::filesystem::create_directory(folder.File("directory.dll"));
    // Opening a pipe for reading blocks until a writer appears, so a reader that opened the file
    // before looking at its type would hang here.
    ASSERT_EQ(0, mkfifo(folder.File("pipe.dll").c_str(), 0600)) << "opening it must not wait for a writer";
    // A device that supplies zeros without end: reading it to the end would not finish.
    std::filesystem::create_symlink("/dev/zero", folder.File("zero.dll"));
    {
        // Sparse: no disk space, but a size far beyond the bound.
        WriteFile(folder.File("huge.dll"), "MZ");
        // The cast comes before the shift because 4 << 30 does not fit in an int. The result,
        // 4294967296, would become 0 if cut to 32 bits, so the size has to be compared in 64 bits
        // to be refused.
        std::filesystem::resize_file(folder.File("huge.dll"), uint64_t(4) << 30);
    }
    struct Case
    {
        const char* name;
        std::string reason;
    };
    for (const Case& c :
         {Case{"directory.dll", "not a regular file"}, Case{"pipe.dll", "not a regular file"},
          Case{"zero.dll", "not a regular file"}, Case{"huge.dll", "too large (4294967296 bytes, at most 67108864)"}})
    {
        // Starts with one byte so that the check below proves a refusal empties the output.
        std::vector<char> bytes(1, 'x');
        std::string error;
        EXPECT_FALSE(AssemblyFileReader::ReadFile(folder.File(c.name), bytes, error)) << c.name;
        EXPECT_EQ(c.reason, error) << c.name;
        EXPECT_TRUE(bytes.empty()) << c.name;
    }
}

TEST(AssemblyFileReader, TheBuiltAssembliesPassTheImageCheck)
{
    // Undamaged images have to pass, or the refusals in the next test would say nothing about the
    // damage.
    for (const char* name : {"MirelEngine.dll", "MirelTestScripts.dll", "MirelScript.Lang.dll"})
    {
        std::vector<char> bytes;
        std::string error;
        ASSERT_TRUE(AssemblyFileReader::ReadFile(ManagedFolder() + "/" + name, bytes, error)) << error;
        EXPECT_TRUE(AssemblyFileReader::CheckImage(bytes, error)) << name << ": " << error;
    }
}

TEST(AssemblyFileReader, DamagedHeadersAreRefusedWithTheirPlace)
{
    std::vector<char> engine;
    std::string error;
    ASSERT_TRUE(AssemblyFileReader::ReadFile(ManagedFolder() + "/MirelEngine.dll", engine, error));
    // The DOS header holds the offset of the PE header at 0x3C, which is byte 60 in the reasons
    // below.
    const size_t pe = U32(engine, 0x3C);
    const size_t metadata = Find(engine, "BSJB");
    // A stream header is a 4-byte offset, a 4-byte size and then the name, so it starts 8 bytes
    // before the name. Its offset counts from the metadata signature.
    const size_t tableStreamHeader = Find(engine, std::string("#~\0", 3)) - 8;
    ASSERT_LT(metadata, engine.size());
    ASSERT_LT(tableStreamHeader, engine.size());
    // The module's name: the first row of the first table, after the table
    // header and the row counts.
    const size_t tables = metadata + U32(engine, tableStreamHeader);
    // The 64-bit mask at byte 8 of the table stream has one bit for each table that is present.
    uint64_t present = 0;
    std::memcpy(&present, engine.data() + tables + 8, 8);
    size_t tableCount = 0;
    // present & (present - 1) clears the lowest set bit, so the loop runs once per table: binary
    // 1011 goes to 1010, 1000 and 0, which counts 3.
    for (; present != 0; present &= present - 1)
        ++tableCount;
    // Skips the 24-byte table header, a 4-byte row count per table and the 2-byte field that opens
    // the module row. With three tables that is tables + 24 + 12 + 2, or tables + 38.
    const size_t moduleName = tables + 24 + tableCount * 4 + 2;

    struct Case
    {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
        // Empty means that the case asks for some reason but does not fix which one.
        std::string reason;
    };
    // The place in a reason is that of the field at fault, not of what it points to: both PE cases
    // name byte 60, and the stream size case names the stream header. Values such as 0x7FFFFFF0
    // lie just below the signed 32-bit limit, where a bounds check that adds to them could
    // overflow. The row count case names moduleName - 2, where the first table's rows begin.
    const std::vector<Case> cases = {
        {"empty", [](std::vector<char>& b) { b.clear(); }, "no DOS header (at byte 0)"},
        {"zeroed", [](std::vector<char>& b) { std::fill(b.begin(), b.end(), 0); }, "no DOS header (at byte 0)"},
        {"PE header offset past the end", [](std::vector<char>& b) { PutU32(b, 0x3C, 0x7FFFFFF0); },
         "no PE signature (at byte 60)"},
        {"PE signature", [pe](std::vector<char>& b) { b[pe + 1] = 'X'; }, "no PE signature (at byte 60)"},
        {"truncated to its headers", [](std::vector<char>& b) { b.resize(0x200); }, ""},
        {"metadata signature", [metadata](std::vector<char>& b) { b[metadata] = 'X'; },
         "no metadata signature (at byte " + std::to_string(metadata) + ")"},
        {"metadata stream size",
         [tableStreamHeader](std::vector<char>& b) { PutU32(b, tableStreamHeader + 4, 0x7FFFFFFF); },
         "metadata stream runs past the metadata (at byte " + std::to_string(tableStreamHeader) + ")"},
        {"string index past the string heap",
         [moduleName](std::vector<char>& b)
         {
             // Turns the low 16 bits of the name's index into 65535. The refusal relies on the
             // string heap of this assembly being shorter than 65536 bytes.
             b[moduleName] = char(0xFF);
             b[moduleName + 1] = char(0xFF);
         },
         "metadata index out of range (at byte " + std::to_string(moduleName) + ")"},
        {"row counts beyond the table stream", [tables](std::vector<char>& b) { PutU32(b, tables + 24, 0x00FFFFFF); },
         "metadata table runs past its stream (at byte " + std::to_string(moduleName - 2) + ")"},
    };
    for (const Case& c : cases)
    {
        // Damages a fresh copy each time, so that a refusal comes from this case alone and not
        // from an earlier one.
        std::vector<char> damaged = engine;
        c.damage(damaged);
        error.clear();
        EXPECT_FALSE(AssemblyFileReader::CheckImage(damaged, error)) << c.what;
        if (!c.reason.empty())
            EXPECT_EQ(c.reason, error) << c.what;
        else
            EXPECT_FALSE(error.empty()) << c.what;
    }
}

} // namespace
} // namespace MirelTest
