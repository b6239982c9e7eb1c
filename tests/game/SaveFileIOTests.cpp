// The save-file layer's byte encodings, its scrambled texts and CRC-32, and
// how it refuses misuse and damaged data.

#include "SaveFixtureCalls.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace SaveFixtureCalls;

namespace
{

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

size_t FileSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file ? size_t(file.tellg()) : 0;
}

} // namespace

TEST(SaveFileIO, TextsCarryTheirUtf8ByteCountInSevenBitGroups)
{
    EXPECT_EQ(Bytes({0x03, 'a', 'b', 'c'}), CallBytes("SaveFileFixtures.TextBytes", {ToText("abc")}));
    EXPECT_EQ(Bytes({0x00}), CallBytes("SaveFileFixtures.TextBytes", {ToText("")}));
    // The prefix counts bytes, not characters.
    EXPECT_EQ(Bytes({0x02, 0xC3, 0xA9}), CallBytes("SaveFileFixtures.TextBytes", {ToText("\xC3\xA9")}));

    const Bytes long128 = CallBytes("SaveFileFixtures.TextBytes", {ToText(std::string(128, 'a'))});
    ASSERT_EQ(130u, long128.size());
    EXPECT_EQ(0x80, long128[0]);
    EXPECT_EQ(0x01, long128[1]);

    for (const std::string& text : {std::string(), std::string("abc"), std::string(128, 'q'), std::string(20000, 'z'),
                                    std::string("h\xC3\xA9llo \xE2\x82\xAC")})
        EXPECT_EQ(text, CallText("SaveFileFixtures.ReadText",
                                 {ToArray(CallBytes("SaveFileFixtures.TextBytes", {ToText(text)}))}))
            << text.size() << " bytes";
}

TEST(SaveFileIO, TypedValuesAreLittleEndian)
{
    const Bytes golden = {0xAB, 0x01, 0x00, 0xC3, 0xA9,                   // byte, true, false, 'é'
                          0xFE, 0xFF, 0xFF, 0xFF,                         // int -2
                          0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // long
                          0x00, 0x00, 0xC0, 0x3F,                         // float 1.5
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0xBF, // double -0.25
                          0x09, 0x08};                                    // the first 2 of 3 raw bytes
    EXPECT_EQ(golden, CallBytes("SaveFileFixtures.TypedBytes", {}));
    // Any non-zero byte reads as true; raw reads stop at the end of the data.
    Bytes variant = golden;
    variant[1] = 0x7F;
    EXPECT_EQ("171|True|False|\xC3\xA9|-2|72623859790382856|1.5|-0.25|09-08",
              CallText("SaveFileFixtures.ReadTyped", {ToArray(variant)}));
}

TEST(SaveFileIO, ScrambledTextsAreRaisedByTheRepeatingKey)
{
    // One-letter key: every byte raised by 'K' (0x4B); "é" is no ASCII and becomes '?'.
    EXPECT_EQ(Bytes({3, 0, 0, 0, 0x41 + 0x4B, 0x7A + 0x4B, 0x3F + 0x4B}),
              CallBytes("SaveFileFixtures.ScrambledBytes", {ToText("K"), ToText("Az\xC3\xA9")}));
    // Two-letter key: the raise repeats with period 2.
    EXPECT_EQ(Bytes({3, 0, 0, 0, 0x61 + 0x61, 0x62 + 0x62, 0x63 + 0x61}),
              CallBytes("SaveFileFixtures.ScrambledBytes", {ToText("ab"), ToText("abc")}));

    const Bytes scrambled = CallBytes("SaveFileFixtures.ScrambledBytes", {ToText("key9"), ToText("Az\xC3\xA9 pass")});
    EXPECT_EQ("Az? pass", CallText("SaveFileFixtures.ReadScrambled", {ToText("key9"), ToArray(scrambled)}));

    // An empty text and a null are both the int 0, read back as null.
    const Bytes empty = CallBytes("SaveFileFixtures.ScrambledBytes", {ToText("k"), ToText("")});
    EXPECT_EQ(Bytes({0, 0, 0, 0}), empty);
    EXPECT_EQ(empty, CallBytes("SaveFileFixtures.ScrambledBytes", {ToText("k"), nullptr}));
    EXPECT_EQ("(null)", CallText("SaveFileFixtures.ReadScrambled", {ToText("k"), ToArray(empty)}));
}

TEST(SaveFileIO, Crc32OfArraysAndFileRanges)
{
    EXPECT_EQ(0xCBF43926u,
              *static_cast<uint32_t*>(mono_object_unbox(
                  Call("SaveFileFixtures.Crc32", {ToArray(Bytes({'1', '2', '3', '4', '5', '6', '7', '8', '9'}))}))));
    EXPECT_EQ(0u, *static_cast<uint32_t*>(mono_object_unbox(Call("SaveFileFixtures.Crc32", {ToArray(Bytes())}))));

    Mirel::ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string guarded = folder.File("guarded.sav");
    WriteFile(guarded, "HEAD123456789");
    int start = 4, end = 13;
    // The range's CRC; the position is where it was (1) before and after.
    EXPECT_EQ("CBF43926 1 1", CallText("SaveFileFixtures.FileCrc", {ToText(guarded), &start, &end}));
    // A file of exactly 4 bytes: the CRC of no bytes.
    WriteFile(guarded, "HEAD");
    end = 4;
    EXPECT_EQ("00000000 1 1", CallText("SaveFileFixtures.FileCrc", {ToText(guarded), &start, &end}));
}

TEST(SaveFileIO, DamagedDataAndMisuseAreErrors)
{
    // A length prefix longer than the bytes left is an error, not a short text.
    EXPECT_EQ(
        0u,
        Thrown("SaveFileFixtures.ReadText", {ToArray(Bytes({5, 'a', 'b'}))}).find("System.IO.EndOfStreamException|"));
    EXPECT_EQ(0u, Thrown("SaveFileFixtures.ReadText", {ToArray(Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}))})
                      .find("System.FormatException|"));
    EXPECT_EQ(0u, Thrown("SaveFileFixtures.ReadScrambled", {ToText("k"), ToArray(Bytes({9, 0, 0, 0, 'x'}))})
                      .find("System.IO.EndOfStreamException|"));
    EXPECT_EQ(0u, Thrown("SaveFileFixtures.ReadScrambled", {ToText(""), ToArray(Bytes({1, 0, 0, 0, 'x'}))})
                      .find("System.InvalidOperationException|"));
    EXPECT_EQ(0u, Thrown("SaveFileFixtures.TextBytes", {nullptr}).find("System.ArgumentNullException|"));
    Mirel::ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    EXPECT_EQ("System.InvalidOperationException|SaveFileIO: the open stream cannot be read",
              Thrown("SaveFileFixtures.ReadIntInWriteMode", {ToText(folder.File("written.sav"))}));
    EXPECT_EQ("System.InvalidOperationException|SaveFileIO: nothing is open",
              Thrown("SaveFileFixtures.CloseWithNothingOpen", {}));
}

TEST(SaveFileIO, OneStreamAtATimeAndLengthsThroughTheirOwnStream)
{
    Mirel::ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string first = folder.File("first.sav"), second = folder.File("second.sav");
    WriteFile(second, "12345");

    // Opening while open is refused; the first stream stays open and whole.
    EXPECT_EQ("InvalidOperationException", CallText("SaveFileFixtures.OpenWhileOpen", {ToText(first), ToText(second)}));
    EXPECT_EQ(8u, FileSize(first));

    // A length taken while another file is open leaves that file in place.
    EXPECT_EQ("5 2 False", CallText("SaveFileFixtures.LengthWhileOpen", {ToText(first), ToText(second)}));
    EXPECT_EQ("5 1 False", CallText("SaveFileFixtures.FileLength", {ToText(second)}));
    EXPECT_EQ(0u, Thrown("SaveFileFixtures.FileLength", {ToText(folder.File("missing.sav"))})
                      .find("System.IO.FileNotFoundException|"));

    EXPECT_EQ("False 1601 True True False False False",
              CallText("SaveFileFixtures.FileQueries", {ToText(folder.Path())}));
}

// A file being written lies beside its path until Close renames it over the
// old one: a save cut short (killed, failed, discarded) leaves the old file
// whole. What a killed save left under the temporary name is written over.
TEST(SaveFileIO, WrittenFilesReplaceTheOldOneOnlyWhenComplete)
{
    Mirel::ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.File("slot.sav");
    struct Case
    {
        const char* label;
        const char* before;
        const char* leftover;
        int mode;
        bool discard;
        const char* outcome;
    };
    const Case cases[] = {
        {"write, close", "old", nullptr, 0, false, "old + > new - False"},
        {"read-write, close", "old", nullptr, 2, false, "old + > new - False"},
        {"write, no old file", nullptr, nullptr, 0, false, "- + > new - False"},
        {"write, discard", "old", nullptr, 0, true, "old + > old - False"},
        {"read-write, discard", "old", nullptr, 2, true, "old + > old - False"},
        {"discard, no old file", nullptr, nullptr, 0, true, "- + > - - False"},
        {"a killed save's leftover", "old", "cut sh", 0, false, "old + > new - False"},
    };
    for (const Case& c : cases)
    {
        std::remove(path.c_str());
        std::remove((path + ".tmp").c_str());
        if (c.before)
            WriteFile(path, c.before);
        if (c.leftover)
            WriteFile(path + ".tmp", c.leftover);
        int mode = c.mode;
        bool discard = c.discard;
        EXPECT_EQ(c.outcome, CallText("SaveFileFixtures.WriteOver", {ToText(path), &mode, &discard})) << c.label;
    }

    // A game state file whose writing fails half-way: the old file stays.
    WriteFile(path, "old");
    EXPECT_EQ("NullReferenceException old - False", CallText("SaveFileFixtures.FailedGameSave", {ToText(path)}));

    // The rename fails (a folder where the file should go): the error
    // reaches the caller, the temporary file is gone and nothing is open.
    const std::string blocked = folder.File("blocked.sav");
    std::filesystem::create_directory(blocked);
    int mode = 0;
    bool discard = false;
    EXPECT_EQ(0u,
              Thrown("SaveFileFixtures.WriteOver", {ToText(blocked), &mode, &discard}).find("System.IO.IOException|"));
    EXPECT_FALSE(std::filesystem::exists(blocked + ".tmp"));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_EQ("System.InvalidOperationException|SaveFileIO: nothing is open",
              Thrown("SaveFileFixtures.CloseWithNothingOpen", {}));
}
