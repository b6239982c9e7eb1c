// The player's profile: its file (the current format item by item, the
// older formats, damaged and foreign files), the operations on its fields,
// score records and rivals, the achievement catalogue and the per-frame
// update with its posts to a leaderboard host on 127.0.0.1.

#include "AnalyticsRecorder.h"
#include "SaveFixtureCalls.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptLogCapture.h"

#include "Platform/os/OSHttpTransfer.h"
#include "Runtime/WebStream/WWW.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

using namespace SaveFixtureCalls;

namespace
{

// Beside the other fixture-calling helpers of this test program.
using SaveFixtureCalls::Call;

// Finish adds this to the CRC-32 modulo 2^32, so a file that carries the bare CRC-32 of its bytes
// does not pass as a profile.
const int32_t kChecksumAddend = 0x5645584C;
const char* const kProfileKey = "VxProfile1";

// The reflected CRC-32 with polynomial 0xEDB88320, worked out bit by bit without a table. The from
// argument lets callers pass a whole file and skip its first four bytes, where the checksum itself
// lies.
uint32_t Crc32(const Bytes& bytes, size_t from)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i)
    {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// A profile file built by hand, item by item, in the file's encodings.
class FileBytes
{
public:
    // Reserves the four bytes that Finish overwrites with the checksum. The first real item
    // therefore starts at offset 4, and the offsets used in the damage tests count from the
    // checksum.
    FileBytes() { Int(0); }
    // Copies the value's memory as it stands, so the byte order is that of the machine running the
    // test.
    FileBytes& Int(int32_t value) { return Raw(&value, 4); }
    FileBytes& Float(float value) { return Raw(&value, 4); }
    FileBytes& Bool(bool value)
    {
        m_Bytes.push_back(value ? 1 : 0);
        return *this;
    }
    // The count goes in front of the values, so {5, 6} takes twelve bytes: 2, 5, 6.
    FileBytes& Ints(std::vector<int32_t> values)
    {
        Int(int32_t(values.size()));
        for (int32_t v : values)
            Int(v);
        return *this;
    }
    FileBytes& Zeros(int count)
    {
        Int(count);
        for (int i = 0; i < count; ++i)
            Int(0);
        return *this;
    }
    FileBytes& Text(const std::string& text)
    {
        // The length is written in groups of seven bits, lowest first, with the high bit set while
        // more groups follow. A length of 200 gives 0xC8 0x01, and 127 still fits in one byte. The
        // loop tests at its end so that an empty text still writes its single 0 byte.
        size_t n = text.size();
        do
        {
            m_Bytes.push_back(uint8_t((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
            n >>= 7;
        } while (n);
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        return *this;
    }
    // Scrambled with the profile's key; null is the int 0.
    FileBytes& Scrambled(const char* text)
    {
        if (!text)
            return Int(0);
        // An empty text also ends as the int 0, so null and empty look the same in the file.
        const size_t n = strlen(text), k = strlen(kProfileKey);
        Int(int32_t(n));
        // Each byte is raised by the key's byte at the same place, the key starting again after
        // its ten characters, and the sum is cut to eight bits. "Ann" is stored as 151, 230, 190.
        for (size_t i = 0; i < n; ++i)
            m_Bytes.push_back(uint8_t(text[i] + kProfileKey[i % k]));
        return *this;
    }
    FileBytes& Entry(const std::string& name, int32_t score, float time) { return Text(name).Int(score).Float(time); }
    // The checksum in front: CRC-32 of the bytes after it plus the addend.
    Bytes Finish() const
    {
        Bytes bytes = m_Bytes;
        // The sum is made in unsigned arithmetic, where wrapping round is defined, and only then
        // turned into the signed value the file holds.
        const int32_t checksum = int32_t(Crc32(bytes, 4) + uint32_t(kChecksumAddend));
        memcpy(bytes.data(), &checksum, 4);
        return bytes;
    }

private:
    FileBytes& Raw(const void* data, size_t size)
    {
        const uint8_t* first = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), first, first + size);
        return *this;
    }
    Bytes m_Bytes;
};

const char* const kDefaultNames[2][10] = {
    {"Hazel", "Bruno", "Clementine", "Dominik", "Evangeline", "Florian", "Gus", "Henrietta", "Ignatius Blake", "Juno"},
    {"Tilly Marsh", "Oskar Lind", "Bo", "Marisol", "Lorcan", "Nadia", "Pim", "Quincy", "Rafael", "Sunny"}};
// Both rows run from high to low, with ties on board 0 (27 twice, 22 twice, 20 twice). The
// expected tables and rivals in the tests below are worked out from these rows.
const int32_t kDefaultScores[2][10] = {{27, 27, 26, 24, 22, 22, 21, 20, 20, 19},
                                       {50000, 30000, 25000, 20000, 15000, 10000, 7500, 5000, 2500, 1000}};
const float kDefaultTimes[10] = {9.63f, 11.53f, 5.85f, 10.36f, 4.95f, 7.983f, 2.933f, 3.016f, 1.716f, 0.533f};

// Writes the number of boards, one count of ten, then both tables in turn. Only board 0 has times;
// the entries of board 1 get 0. Returns the builder so that calls can be chained.
FileBytes& DefaultTables(FileBytes& file)
{
    file.Int(2).Int(10);
    for (int board = 0; board < 2; ++board)
        for (int i = 0; i < 10; ++i)
            file.Entry(kDefaultNames[board][i], kDefaultScores[board][i], board == 0 ? kDefaultTimes[i] : 0.f);
    return file;
}

// A file that cannot be opened reads as no bytes, so a missing file shows up as a failed
// comparison and not as an exception.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    // Several tests delete the Local folder before they write into it, so the folder is made again
    // here.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the loader is called. An existing file is replaced whole.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class Profile : public ::testing::Test
{
protected:
    // Each test starts with no leaderboard host and reachability 0, which is offline. The same
    // reset in TearDown runs while m_Folder, and in the derived fixture the server, still exist,
    // because members are destroyed only after it.
    void SetUp() override { Reset("", 0); }
    void TearDown() override { Reset("", 0); }

    void Reset(const std::string& hostRoot, int reachability)
    {
        // The int is passed by its address, as Mono takes value types, while texts go as objects.
        Call("ProfileFixtures.Reset", {ToText(m_Folder.Path()), ToText(hostRoot), &reachability});
        // Cleared after the reset call, so that whatever the reset itself reports is not counted
        // by Summary.
        AnalyticsRecorder::lines.clear();
    }
    std::string Text(const char* fixture) { return CallText(fixture, {}); }
    // The loaded profile's summary and the test-group events the analytics
    // module was given since the reset: each group's key and label as one
    // "key|value" pair, untimed.
    std::string Summary()
    {
        static const std::regex kGroupEvent("ProfileGroups\\|grp[A-D]\\|[AB]\\|plain");
        int events = 0;
        // The whole line has to match, and each match adds 1. Four is what one event for each of
        // grpA to grpD gives, but the sum does not tell whether the groups were distinct.
        for (const std::string& line : AnalyticsRecorder::lines)
            events += std::regex_match(line, kGroupEvent);
        return Text("ProfileFixtures.Summary") + " groupEvents " + std::to_string(events);
    }
    // The fixture returns a boxed int; its value is copied out at once, so no pointer into the
    // managed object is kept.
    int Int(const char* fixture) { return *static_cast<int*>(mono_object_unbox(Call(fixture, {}))); }
    std::string ProfileFile() const { return m_Folder.File("Local/Profile.dat"); }
    void Frame(float deltaTime) { Call("ProfileFixtures.Frame", {&deltaTime}); }

    Mirel::ScratchFolder m_Folder;
};

// The sample profile of the fixtures, as the current format must hold it.
Bytes SampleFile()
{
    FileBytes file;
    // The format number comes first, right after the checksum, then the two volumes. 1.51 is the
    // current format; the tests of older and newer files vary this item.
    file.Float(1.51f).Float(25.5f).Float(75.f).Int(3).Bool(true);
    // The account text keeps its "gc:" prefix in the file, although the name shown is just "Ann".
    // The password's digest follows, then a third text that the older formats do not have.
    file.Scrambled("gc:Ann")
        .Scrambled("2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b")
        .Scrambled("x");
    file.Ints({1});
    // Two best records, one for each board. Each is an entry of name, score and time, followed by
    // the period's score, time and number: 24, 2.5 and 7 for board 0, all zero for board 1.
    file.Int(2).Entry("Ann", 25, 3.f).Int(24).Float(2.5f).Int(7).Entry("Bo", 1200, 0.f).Int(0).Float(0.f).Int(0);
    std::vector<int32_t> earned(28, 0);
    // Only the first and the last of the 28 achievements are set, so a list shifted by one place
    // or cut short would show.
    earned[0] = earned[27] = 1;
    file.Ints(earned).Ints({5, 6, 7, 8});
    DefaultTables(file);
    // The friend count, then five ints for each friend, the id first. The second friend has a
    // negative id and ends in -2, so the signs must survive as well.
    file.Int(2).Int(42).Int(0).Int(1).Int(0).Int(1).Int(-3).Int(0).Int(0).Int(2).Int(-2);
    file.Bool(false).Bool(true);
    std::vector<int32_t> stats;
    // Every statistic gets its own value, 0 to 170, so two swapped items cannot go unnoticed.
    for (int i = 0; i < 18; ++i)
        stats.push_back(i * 10);
    // The last item holds the flags: 0x281 has bits 0, 7 and 9 set, which covers both ends of the
    // ten flags.
    file.Ints(stats).Int(1234).Bool(true).Bool(true).Int(0x281);
    return file.Finish();
}

TEST_F(Profile, TheCurrentFormatIsWrittenItemByItemAndReadBackWhole)
{
    Call("ProfileFixtures.NewProfile", {});
    Call("ProfileFixtures.FillSample", {});
    Call("ProfileFixtures.Save", {});
    // The expected bytes come from FileBytes and not from the game's own writer, so a mistake made
    // alike in its writer and its reader still shows here.
    const Bytes written = ReadFile(ProfileFile());
    EXPECT_EQ(SampleFile(), written) << "the file differs from the format's items";
    EXPECT_EQ(0, Int("ProfileFixtures.ChangeCount")) << "a save leaves no change pending";

    struct stat info = {};
    ASSERT_EQ(0, stat(ProfileFile().c_str(), &info));
    // The mask drops the file type, which stat keeps in the same field. The folder below needs
    // 0700 because its owner must also be able to enter it.
    EXPECT_EQ(0600u, info.st_mode & 0777u) << "the profile is the owner's alone";
    ASSERT_EQ(0, stat(m_Folder.File("Local").c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777u);
    EXPECT_FALSE(std::filesystem::exists(ProfileFile() + ".tmp")) << "the temporary file took the file's place";

    const std::string saved = Text("ProfileFixtures.Dump");
    // NewProfile starts a fresh manager that loads whatever file is in the folder, here the one
    // just saved. A default profile results only when there is no file that can be read.
    Call("ProfileFixtures.NewProfile", {});
    EXPECT_EQ(saved, Text("ProfileFixtures.Dump")) << "the round trip keeps every saved field";
    EXPECT_EQ(0, Int("ProfileFixtures.ChangeCount")) << "loading the current format counts no change";
    EXPECT_NE(std::string::npos, saved.find("shown Ann")) << saved;
    // The folder's name is stored with its length in front, 5 and then "Local", like the texts
    // inside the profile.
    EXPECT_EQ(Bytes({5, 'L', 'o', 'c', 'a', 'l'}), ReadFile(m_Folder.File("Recent")))
        << "without a game centre the default profile is remembered as the last one";
    EXPECT_EQ(m_Folder.Path() + "/Local/", Text("ProfileFixtures.ProfileFolder"));
}

// An older file: the common items up to the friends, then what each format
// adds. Sample values: music 10, sound 20, coins 77, one friend.
Bytes OlderFile(float version, bool periods, bool friendRecords, bool motion, bool flags,
                const char* password = nullptr)
{
    // The flags choose the optional parts and are not derived from the version, so the caller has
    // to pass a set that fits the format number. A wrong set shifts every later item.
    FileBytes file;
    file.Float(version).Float(10.f).Float(20.f).Int(1);
    file.Bool(true).Bool(false).Bool(true).Int(1).Int(2).Int(3).Int(4).Bool(true); // retired settings
    file.Bool(true).Scrambled("Ann").Scrambled(password);
    file.Ints({1});
    file.Int(2).Entry("Ann", 25, 3.f);
    // The period part follows each of the two best records, once here for Ann's 25 and once after
    // the second entry. Formats without it must load with period values of 0.
    if (periods)
        file.Int(24).Float(2.5f).Int(7);
    file.Entry("Ann", 900, 0.f);
    if (periods)
        file.Int(0).Float(0.f).Int(0);
    file.Zeros(28).Zeros(4);
    // The loader has to step over exactly ten values whatever the count says. If it believed the
    // 12, it would take the first two ints of the default tables as part of this list.
    file.Int(12); // a retired list said to be longer than the ten that were written
    for (int i = 0; i < 10; ++i)
        file.Int(9);
    DefaultTables(file);
    // The count of one friend is written in every older format, but the five ints of that friend
    // only where friendRecords is set. Without them the file must load with no friends, as the
    // cases for 1.0 and 1.2 expect.
    file.Int(1);
    if (friendRecords)
        file.Int(42).Int(0).Int(3).Int(1).Int(2);
    // The coins, 77, come last in this group. They appear in each expected summary, so any misread
    // length further up shows as a wrong number there.
    file.Bool(true).Bool(true).Zeros(18).Int(5).Int(77);
    if (motion)
        file.Bool(true).Bool(true);
    if (flags)
        file.Int(0x80);
    return file.Finish();
}

TEST_F(Profile, AFileThatMayNotBeWrittenIsReadAndKeptAndSavingIsOffSaidOnce)
{
    Call("ProfileFixtures.NewProfile", {});
    Call("ProfileFixtures.FillSample", {});
    Call("ProfileFixtures.Save", {});
    const std::string sample = Text("ProfileFixtures.Dump");
    const Bytes file = ReadFile(ProfileFile());
    // From here the owner may read the file but not write it, which the loader must tell apart
    // from a damaged file.
    ASSERT_EQ(0, chmod(ProfileFile().c_str(), 0400));
    {
        // The capture lives only in this block, so the one for the folder case further down starts
        // with no lines from this case.
        Mirel::ScriptLogCapture log;
        Call("ProfileFixtures.NewProfile", {});
        EXPECT_EQ(sample, Text("ProfileFixtures.Dump")) << "read, read-only";
        EXPECT_TRUE(log.Contains("ProfileManager: the profile " + ProfileFile() +
                                 " is read-only: it is loaded, and saving is off for this run"));
        EXPECT_FALSE(log.Contains("unreadable"));
        // The profile is changed before saving, so that a save that was carried out after all
        // would alter the file compared below.
        Call("ProfileFixtures.FillLarge", {});
        Call("ProfileFixtures.Save", {});
        // A save while saving is off still sets the count of changes back to 0.
        EXPECT_EQ(0, Int("ProfileFixtures.ChangeCount"));
        EXPECT_FALSE(log.Contains("could not be saved"));
    }
    EXPECT_EQ(file, ReadFile(ProfileFile())) << "the player's file is left as it is";
    EXPECT_FALSE(std::filesystem::exists(ProfileFile() + ".1")) << "and never set aside";
    struct stat info = {};
    ASSERT_EQ(0, stat(ProfileFile().c_str(), &info));
    EXPECT_EQ(0400u, info.st_mode & 0777u);

    // A folder where the file belongs: said once at the load, no save tried.
    std::filesystem::remove(ProfileFile());
    // A folder now has the profile's name. It is there before the load, so the loader finds it and
    // turns saving off; in the idle save test it appears after the load and the write itself
    // fails.
    std::filesystem::create_directory(ProfileFile());
    Mirel::ScriptLogCapture log;
    Call("ProfileFixtures.NewProfile", {});
    Call("ProfileFixtures.FillSample", {});
    Call("ProfileFixtures.Save", {});
    Call("ProfileFixtures.Save", {});
    int lines = 0;
    // The comparison adds 1 for each line of the manager. One load and two saves must together
    // leave a single line.
    for (const Mirel::ScriptLogCapture::Entry& entry : log.Entries())
        lines += entry.message.find("ProfileManager:") != std::string::npos;
    EXPECT_EQ(1, lines);
    EXPECT_TRUE(log.Contains("ProfileManager: the profile " + ProfileFile() +
                             " is a folder, not a profile: a new profile is kept for this run only, and saving is "
                             "off for this run"));
    EXPECT_TRUE(std::filesystem::is_directory(ProfileFile()));
    std::filesystem::remove(ProfileFile());
}

TEST_F(Profile, OlderFormatsLoadWithTheirDefaultsAndOneChange)
{
    struct Case
    {
        float version;
        bool periods, friends, motion, flags;
        const char* summary;
    };
    // The three parts after best0 are the best score, the period's time and the period's number. A
    // file with period parts gives 25/2.5/7, one without gives 25/0/0. The one change stands for
    // the conversion to the current format. Only format 1.0, which has neither flags nor the
    // motion item, is followed by four group events.
    const Case cases[] = {
        {1.0f, false, false, false, false,
         "coins 77 best0 25/0/0 friends 0 flags 0 motion False extra (null) password (null) changes 1 groupEvents 4"},
        {1.2f, false, false, true, true,
         "coins 77 best0 25/0/0 friends 0 flags 128 motion True extra (null) password (null) changes 1 groupEvents 0"},
        {1.3f, false, true, true, true,
         "coins 77 best0 25/0/0 friends 1 flags 128 motion True extra (null) password (null) changes 1 groupEvents 0"},
        {1.41f, true, true, true, true,
         "coins 77 best0 25/2.5/7 friends 1 flags 128 motion True extra (null) password (null) changes 1 "
         "groupEvents 0"},
    };
    for (const Case& c : cases)
    {
        // Clears the recorded analytics lines as well, so the events of one format are not added
        // to the next.
        Reset("", 0);
        WriteFile(ProfileFile(), OlderFile(c.version, c.periods, c.friends, c.motion, c.flags));
        Call("ProfileFixtures.NewProfile", {});
        EXPECT_EQ(c.summary, Summary()) << "format " << c.version;
    }

    // A password kept in the clear by an older file is digested on load, one
    // more change, so that the next save keeps only the digest.
    Reset("", 0);
    // "Secret" must give the same digest as "SeCrEt" in the account test, since the password is
    // put in lower case first. The two changes are the conversion and the digest.
    WriteFile(ProfileFile(), OlderFile(1.3f, false, true, true, true, "Secret"));
    Call("ProfileFixtures.NewProfile", {});
    EXPECT_EQ("coins 77 best0 25/0/0 friends 1 flags 128 motion True extra (null) password "
              "2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b changes 2 groupEvents 0",
              Summary());
}

TEST_F(Profile, UnreadableFilesGiveADefaultProfileAndAreKeptAsNumberedCopies)
{
    const Bytes good = SampleFile();
    Bytes flipped = good;
    // One bit of one byte behind the checksum is changed. A CRC-32 detects every single-bit error,
    // so the stored checksum can no longer match.
    flipped[40] ^= 0x01;
    Bytes checksumOnly = good;
    checksumOnly[0] ^= 0x80;
    FileBytes newer;
    // The checksum of this file is right, so it can be turned down only for its version, one step
    // above 1.51.
    newer.Float(1.52f).Float(1.f);
    // Valid checksums over counts that the bytes cannot hold.
    auto withFriendCount = [](int32_t count)
    {
        FileBytes file;
        file.Float(1.51f).Float(1.f).Float(1.f).Int(0).Bool(false).Scrambled(nullptr).Scrambled(nullptr);
        file.Scrambled(nullptr).Ints({0}).Int(2).Entry("a", 1, 0.f).Int(0).Float(0.f).Int(0);
        file.Entry("b", 1, 0.f).Int(0).Float(0.f).Int(0).Zeros(28).Zeros(4);
        DefaultTables(file);
        // Five ints follow the count, enough for just one friend. A count of 2 therefore runs past
        // the end of the file, and 0x7FFFFFFF friends of twenty bytes each is a size that does not
        // fit in 32 bits. The count has to be checked before anything is reserved or read by it.
        file.Int(count).Int(1).Int(0).Int(0).Int(0).Int(0);
        return file.Finish();
    };
    FileBytes tooMany;
    tooMany.Float(1.51f).Float(1.f).Float(1.f).Int(0).Bool(false).Scrambled(nullptr).Scrambled(nullptr);
    tooMany.Scrambled(nullptr).Ints({0}).Int(2).Entry("a", 1, 0.f).Int(0).Float(0.f).Int(0);
    // One achievement more than the 28 that exist. The file ends here, because the loader should
    // get no further than this count.
    tooMany.Entry("b", 1, 0.f).Int(0).Float(0.f).Int(0).Zeros(29);

    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"under 8 bytes", Bytes({1, 2, 3, 4, 5, 6, 7})},
        {"a flipped byte", flipped},
        {"a changed checksum", checksumOnly},
        {"version 1.52", newer.Finish()},
        {"a huge friend count", withFriendCount(0x7FFFFFFF)},
        {"a negative friend count", withFriendCount(-1)},
        {"a friend count past the end", withFriendCount(2)},
        {"29 achievements", tooMany.Finish()},
    };
    for (const Case& c : cases)
    {
        Reset("", 0);
        // Removes the copy left by the case before. Otherwise the copy of this case would get the
        // number 2 and the checks for ".1" would look at the wrong file.
        std::filesystem::remove_all(m_Folder.File("Local"));
        WriteFile(ProfileFile(), c.bytes);
        Mirel::ScriptLogCapture log;
        Call("ProfileFixtures.NewProfile", {});
        // The default profile has 200 coins and a best of 18. Its change count is 0 because it has
        // already been written in place of the bad file.
        EXPECT_EQ("coins 200 best0 18/0/0 friends 0 flags 0 motion False extra (null) password (null) changes 0 "
                  "groupEvents 4",
                  Summary())
            << c.name;
        int lines = 0;
        for (const Mirel::ScriptLogCapture::Entry& entry : log.Entries())
            lines += entry.message.find("ProfileManager:") != std::string::npos;
        EXPECT_EQ(1, lines) << c.name << ": one line says what happened";
        EXPECT_TRUE(log.Contains("kept as " + ProfileFile() + ".1")) << c.name;
        EXPECT_EQ(c.bytes, ReadFile(ProfileFile() + ".1")) << c.name << ": the old file is kept as it was";
        EXPECT_NE(c.bytes, ReadFile(ProfileFile())) << c.name << ": a default profile took its place";
    }

    // A second damaged file goes beside the first copy, which stays.
    WriteFile(ProfileFile(), flipped);
    Call("ProfileFixtures.NewProfile", {});
    EXPECT_EQ(std::end(cases)[-1].bytes, ReadFile(ProfileFile() + ".1")) << "the first copy is kept";
    EXPECT_EQ(flipped, ReadFile(ProfileFile() + ".2"));

    // A missing file is a new player: no copy.
    std::filesystem::remove_all(m_Folder.File("Local"));
    Mirel::ScriptLogCapture log;
    Call("ProfileFixtures.NewProfile", {});
    EXPECT_TRUE(log.Contains("ProfileManager: a new profile starts in " + m_Folder.Path() + "/Local/"));
    EXPECT_FALSE(log.Contains("unreadable"));
    EXPECT_FALSE(std::filesystem::exists(ProfileFile() + ".1"));
}

// Damage that the checksum does not catch (a file written wrong, or
// damaged and checksummed again): every item changed in turn loads as some
// profile, never an exception out of the loader.
TEST_F(Profile, DamagedItemsUnderAValidChecksumNeverEscapeTheLoader)
{
    const Bytes sample = SampleFile();
    // Starts behind the checksum and the version, four bytes each. The step of 5 shares no factor
    // with 4, so the changed byte falls in turn on each of the four places in an int: 8, 13, 18,
    // 23.
    for (size_t offset = 8; offset < sample.size(); offset += 5)
    {
        // Both values have the high bit set. In the top byte of an int they make it negative, and
        // in a text's length byte they announce a further byte that was never meant as one.
        for (uint8_t value : {uint8_t(0xFF), uint8_t(0x80)})
        {
            Bytes damaged = sample;
            damaged[offset] = value;
            // The checksum is made again after the damage, or the loader would stop at the
            // checksum and never reach the damaged item.
            const int32_t checksum = int32_t(Crc32(damaged, 4) + uint32_t(kChecksumAddend));
            memcpy(damaged.data(), &checksum, 4);
            std::filesystem::remove_all(m_Folder.File("Local"));
            WriteFile(ProfileFile(), damaged);
            Call("ProfileFixtures.NewProfile", {});
            // Searching backwards from position 0 can match only at the very start, so this checks
            // that the summary begins with "coins ". Which values were loaded does not matter.
            EXPECT_EQ(0u, Summary().rfind("coins ", 0)) << "byte " << offset;
        }
    }
}

TEST_F(Profile, PlayerNamesBecomeFolderNamesInsideTheSaveFolder)
{
    // Letters, digits, "-" and "_" stay, and every other character in these cases becomes "_".
    // Dots are replaced too, so ".." cannot lead to the parent folder. The two bytes of the
    // accented letter make a single "_", which shows that characters are replaced and not bytes.
    const std::pair<const char*, const char*> cases[] = {
        {"G:1234/56", "G_1234_56"}, {".", "_"},          {"..", "__"},      {"../x", "___x"},
        {"ok-Name_9", "ok-Name_9"}, {"a b\\c", "a_b_c"}, {"\xC3\xA9", "_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, CallText("ProfileFixtures.SafeName", {ToText(c.first)})) << c.first;
}

TEST_F(Profile, FriendsAreAddedRemovedAndCounted)
{
    // In the scripts, + adds an id, - removes it, and w and l record a game won or lost. A friend
    // prints as id:wins/losses/streak. Adding the same id twice keeps two records, and one removal
    // takes both. Removing an unknown id, or recording a game, counts no change. The streak starts
    // again when the result turns: two losses and a win give 1, not -1.
    const std::pair<const char*, const char*> cases[] = {
        {"+7 +7", "count 2 changes 2 7:0/0/0 7:0/0/0 ids -1,-1 unknown 0,0"},
        {"+7 +7 -7", "count 0 changes 3 ids -1,-1 unknown 0,0"},
        {"+7 -8", "count 1 changes 1 7:0/0/0 ids -1,-1 unknown 0,0"},
        {"+7 l7 l7 w7", "count 1 changes 1 7:1/2/1 ids -1,-1 unknown 0,0"},
        {"+7 w7 w7 l7", "count 1 changes 1 7:2/1/-1 ids -1,-1 unknown 0,0"},
        {"+1 +2 +3 -2 w3", "count 2 changes 4 1:0/0/0 3:1/0/1 ids -1,-1 unknown 0,0"},
        {"w5", "count 0 changes 0 ids -1,-1 unknown 0,0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, CallText("ProfileFixtures.Friends", {ToText(c.first)})) << c.first;
}

TEST_F(Profile, FlagsAreTenIndependentCountedBits)
{
    struct Case
    {
        int flags, n;
        bool value;
        const char* result;
    };
    // Flag n is bit n. Setting 3 in 0 gives 8, clearing 3 in 0x3FF gives 1023 - 8 = 1015, and
    // setting 7 beside 0x100 gives 384. The result lists the flags, the flag read back and the
    // change count; the last case shows that setting a flag already set still counts as a change.
    const Case cases[] = {
        {0, 3, true, "8 True 1"},      {0x3FF, 3, false, "1015 False 1"}, {0x100, 7, true, "384 True 1"},
        {0x80, 7, false, "0 False 1"}, {0, 9, true, "512 True 1"},        {1, 0, true, "1 True 1"},
    };
    for (const Case& c : cases)
    {
        // The call takes the addresses of its arguments as plain pointers, so the values are
        // copied out of the const case first.
        int flags = c.flags, n = c.n;
        bool value = c.value;
        EXPECT_EQ(c.result, CallText("ProfileFixtures.Flag", {&flags, &n, &value})) << "flag " << c.n;
    }
}

TEST_F(Profile, AccountTextsAndBlankTexts)
{
    // The prefix is matched by case, so "GC:Ann" stays whole. The last case shows that "gc:" is
    // found anywhere in the text while the cut takes the first three characters: "abgc:c" leaves
    // "c:c".
    const std::pair<const char*, const char*> names[] = {
        {"gc:", ""}, {"", "(null)"}, {"gc:Ann", "Ann"}, {"Bo", "Bo"}, {"GC:Ann", "GC:Ann"}, {"abgc:c", "c:c"},
    };
    for (const auto& c : names)
        EXPECT_EQ(c.second, CallText("ProfileFixtures.DisplayName", {ToText(c.first)})) << c.first;

    // Only spaces count as blank. A tab does not, and neither does null, which the line after the
    // loop checks.
    const std::pair<const char*, bool> blanks[] = {{"", true}, {"   ", true}, {" a ", false}, {"\t", false}};
    for (const auto& c : blanks)
        EXPECT_EQ(c.second, *static_cast<bool*>(mono_object_unbox(Call("ProfileFixtures.IsBlank", {ToText(c.first)}))))
            << "'" << c.first << "'";
    EXPECT_FALSE(*static_cast<bool*>(mono_object_unbox(Call("ProfileFixtures.IsBlank", {nullptr}))));

    // The answer lists whether the name was accepted, the name now held and the change count. A
    // refused name leaves the earlier one, "before", and counts nothing.
    EXPECT_EQ("True Ann 1", CallText("ProfileFixtures.AccountName", {ToText("Ann")}));
    EXPECT_EQ("False before 0", CallText("ProfileFixtures.AccountName", {ToText("J\xC3\xB6rg")}))
        << "a name the file cannot keep is refused";

    // The SHA-256 digest of "secret" in lower-case hex, the same value that SampleFile stores.
    const std::string digest = "2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b";
    EXPECT_EQ(digest + " 1", CallText("ProfileFixtures.Password", {ToText("SeCrEt")}))
        << "only the digest of the lower-case password is kept";
    EXPECT_EQ("(null) 1", CallText("ProfileFixtures.Password", {nullptr}));

    // Two well-known MD5 results. That of "abc" returns in the host test as the device parameter
    // of the posts.
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", CallText("ProfileFixtures.Md5Hex", {ToText("abc")}));
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", CallText("ProfileFixtures.Md5Hex", {ToText("")}));
}

std::string Submit(int board, int score, float time)
{
    return CallText("ProfileFixtures.Submit", {&board, &score, &time});
}

std::string Rival(int board, int score)
{
    return CallText("ProfileFixtures.Rival", {&board, &score});
}

TEST_F(Profile, ScoresAreClassifiedAndRecorded)
{
    Call("ProfileFixtures.NewProfile", {});
    // The default best of 18 has to be exceeded, so it keeps its time of 0 even though this run
    // has a time of 1. The period record was still empty and takes 18/1.
    EXPECT_EQ("class 0 notice False 10 best 18/0 Player period 18/1@0 table 27,27,26,24,22,22,21,20,20,19 changes 1",
              Submit(0, 18, 1.f))
        << "at the threshold: only the period record";
    int period = 5;
    Call("ProfileFixtures.SetPeriod", {&period});
    // 25 beats the best, the period record and part of the table. It goes in at index 3, between
    // 26 and 24. The count is 2, for the best and the period record; the table entry adds none.
    // The count covers this submission alone.
    EXPECT_EQ("class 4 notice True 10 best 25/3 Me period 25/3@5 table 27,27,26,25,24,22,22,21,20,20 changes 2",
              Submit(0, 25, 3.f))
        << "beats the best and enters the table at 3; the old 19 drops out";

    // Beats the best and the period record but only equals the lowest entry, which gives class 3
    // where a table entry gave class 4.
    EXPECT_EQ("class 3 notice True 10 best 1000/0 Me period 1000/0@5 table "
              "50000,30000,25000,20000,15000,10000,7500,5000,2500,1000 changes 2",
              Submit(1, 1000, 0.f))
        << "equal to the last preset on board 1: no table entry";
    EXPECT_EQ("class 0 notice False 10 best 1000/0 Me period 1000/0@5 table "
              "50000,30000,25000,20000,15000,10000,7500,5000,2500,1000 changes 0",
              Submit(1, 1000, 0.f))
        << "equal score and time never beat";

    // The best is set to 500 and the period's score to 2000, so that a score of 1000 lies between
    // them and can beat only the first.
    int board = 1, best = 500, periodScore = 2000;
    float time = 0.f;
    Call("ProfileFixtures.SetBest", {&board, &best, &time, &periodScore, &time, &period});
    EXPECT_EQ("class 1 notice True 10 best 1000/0 Me period 2000/0@5 table "
              "50000,30000,25000,20000,15000,10000,7500,5000,2500,1000 changes 1",
              Submit(1, 1000, 0.f))
        << "beats the best only";
}

TEST_F(Profile, TheRivalIsTheNextEntryAboveAndForgottenWhenTheBoardChanges)
{
    Call("ProfileFixtures.NewProfile", {});
    EXPECT_EQ("0:27:Hazel", Rival(0, 100)) << "above every entry: the top one";
    EXPECT_EQ("9:19:Juno", Rival(0, 0)) << "below every entry: the last one";
    // The rival must be strictly above: 22 is itself in the table at 4 and 5, so the answer is the
    // 24 at index 3.
    EXPECT_EQ("3:24:Dominik", Rival(0, 22));
    EXPECT_EQ("3:24:Dominik", Rival(0, 22)) << "asked again";
    // 26 goes in after the entry that already has 26 and pushes Dominik from index 3 to 4. An
    // answer remembered from the calls before would still say 3.
    Submit(0, 26, 1.f);
    EXPECT_EQ("4:24:Dominik", Rival(0, 22)) << "the table changed: the rival is looked up again";

    int board = 1;
    Call("ProfileFixtures.FriendsBoard", {&board, ToText("a:3000 me:2900 b:10")});
    // With the player's own 2900 left in, that would be the nearest score above 20. Without it the
    // answer is 3000 at index 0, and b moves up to index 1.
    EXPECT_EQ("0:3000:alias-a", Rival(1, 20)) << "the friends board without the player's own entry";
    EXPECT_EQ("1:10:alias-b", Rival(1, 5));
}

TEST_F(Profile, NoticeTimersStepByTheFrameUpToAFiftiethOfASecondAndStopAtZero)
{
    const struct
    {
        float score, achievement, delta;
        const char* result;
    } cases[] = {{10.f, 0.03f, 0.2f, "9.95 0"}, {0.f, 5.f, 0.01f, "0 4.99"}, {1.f, 1.f, 0.f, "1 1"}};
    for (const auto& c : cases)
    {
        float score = c.score, achievement = c.achievement, delta = c.delta;
        EXPECT_EQ(c.result, CallText("ProfileFixtures.Timers", {&score, &achievement, &delta}));
    }
}

TEST_F(Profile, TheCatalogueHoldsTwentyEightAchievementsWorth550Points)
{
    // Per index: the longest title and descriptions the screens make room
    // for, the points, the longest icon path.
    const int limits[28][5] = {{10, 52, 36, 5, 40},  {9, 52, 36, 15, 38},  {16, 52, 36, 30, 45}, {11, 34, 30, 5, 40},
                               {20, 35, 31, 15, 49}, {17, 35, 31, 30, 46}, {10, 40, 42, 5, 39},  {10, 40, 42, 15, 39},
                               {10, 41, 43, 30, 39}, {14, 34, 43, 10, 43}, {9, 58, 50, 5, 38},   {18, 30, 39, 10, 47},
                               {15, 59, 51, 20, 42}, {22, 23, 31, 20, 51}, {11, 21, 30, 20, 40}, {16, 64, 52, 10, 39},
                               {15, 57, 51, 10, 44}, {7, 35, 37, 10, 36},  {11, 49, 39, 15, 40}, {20, 41, 54, 20, 49},
                               {14, 41, 44, 50, 44}, {11, 30, 39, 15, 40}, {8, 33, 41, 25, 33},  {7, 24, 33, 30, 35},
                               {10, 28, 35, 20, 39}, {22, 42, 49, 30, 51}, {10, 48, 56, 40, 39}, {13, 32, 41, 40, 40}};
    const std::string catalogue = Text("ProfileFixtures.Catalogue");
    size_t at = 0;
    for (int i = 0; i < 28; ++i)
    {
        const size_t end = catalogue.find('\n', at);
        // Checked before the cut, because a missing line end would otherwise make the rest of the
        // text pass as one line.
        ASSERT_NE(std::string::npos, end);
        const std::string line = catalogue.substr(at, end - at);
        at = end + 1;
        int title = 0, todo = 0, done = 0, points = 0, icon = 0;
        char same[8] = "";
        // A line holds five numbers, and a sixth word only when the two descriptions are alike.
        // Five results are therefore enough, and the word, if present, fills the buffer that must
        // stay empty. The width of 7 leaves room for the closing zero.
        ASSERT_GE(sscanf(line.c_str(), "%d|%d|%d|%d|%d %7s", &title, &todo, &done, &points, &icon, same), 5) << line;
        EXPECT_TRUE(title > 0 && title <= limits[i][0]) << "title of " << i << ": " << line;
        EXPECT_TRUE(todo > 0 && todo <= limits[i][1]) << "description of " << i << ": " << line;
        EXPECT_TRUE(done > 0 && done <= limits[i][2]) << "earned description of " << i << ": " << line;
        EXPECT_EQ(limits[i][3], points) << "points of " << i;
        EXPECT_TRUE(icon > 0 && icon <= limits[i][4]) << "icon of " << i << ": " << line;
        EXPECT_STREQ("", same) << "the descriptions of " << i << " differ";
    }
    // What follows the 28 lines is the sum of the points, which agrees with the points column
    // above, and two entries without texts or points.
    EXPECT_EQ("sum 550 (null),(null),0,(null),(null) (null),(null),0,(null),(null)", catalogue.substr(at));
}

// The per-frame update in frames of 0.1 s: the first loads the profile,
// the jobs it requests are taken (or dropped offline) one a frame.
TEST_F(Profile, IdleFramesSaveOnlyPastFifteenChangesAndResetStalePeriods)
{
    Frame(0.1f);
    EXPECT_EQ(m_Folder.Path() + "/Local/", Text("ProfileFixtures.ProfileFolder"))
        << "without a game centre: the default profile";
    EXPECT_TRUE(std::filesystem::exists(ProfileFile()));
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ("index 0", Text("ProfileFixtures.Jobs")) << "offline: both requested jobs were dropped";

    const Bytes before = ReadFile(ProfileFile());
    // The count is set directly, so the limit can be tested exactly: 15 must wait and 16 must
    // save.
    int changes = 15;
    Call("ProfileFixtures.SetChangeCount", {&changes});
    Frame(0.1f);
    EXPECT_EQ(15, Int("ProfileFixtures.ChangeCount"));
    EXPECT_EQ(before, ReadFile(ProfileFile())) << "15 changes are not saved yet";

    int board = 0, score = 20, period = 3;
    float time = 1.f;
    // Gives board 0 a best and a period record of 20/1, both from period 3. With the current
    // period set to 9 below, the period part is out of date while the best is not.
    Call("ProfileFixtures.SetBest", {&board, &score, &time, &score, &time, &period});
    int current = 9;
    Call("ProfileFixtures.SetPeriod", {&current});
    changes = 16;
    Call("ProfileFixtures.SetChangeCount", {&changes});
    Frame(0.1f);
    EXPECT_EQ(0, Int("ProfileFixtures.ChangeCount"));
    // The frame hands the bytes to the writer's thread.
    Call("ProfileFixtures.WaitForSaves", {});
    EXPECT_NE(before, ReadFile(ProfileFile())) << "16 changes are saved on an idle frame";
    // Loads the file again, so the check covers what was saved and not only what was in memory.
    Call("ProfileFixtures.NewProfile", {});
    EXPECT_EQ("notice False 0 best 20/1 Player period 0/0@0 table 27,27,26,24,22,22,21,20,20,19 changes 0",
              CallText("ProfileFixtures.Records", {&board}))
        << "the record of period 3 lost its period part in period 9";
}

// The idle frame's save is written beside the frame: a load right after it
// reads what it saved (the load waits for the write); a write that fails
// (the file's place taken by a folder) is logged once it is found, and the
// profile stays changed for the save at pause and quit.
TEST_F(Profile, AnIdleSaveIsWrittenBesideTheFrameAndItsFailureIsKept)
{
    for (int i = 0; i < 3; ++i)
        Frame(0.1f); // the load, then the two jobs dropped offline
    int board = 0, score = 20, period = 0;
    float time = 1.f;
    Call("ProfileFixtures.SetBest", {&board, &score, &time, &score, &time, &period});
    // Set after the record, so the count is exactly 16 whatever the calls before have added.
    int changes = 16;
    Call("ProfileFixtures.SetChangeCount", {&changes});
    Frame(0.1f);
    EXPECT_EQ(0, Int("ProfileFixtures.ChangeCount")) << "the frame handed the save on";
    // There is no WaitForSaves before this on purpose: the load itself has to wait for the write
    // that is still under way.
    Call("ProfileFixtures.NewProfile", {});
    EXPECT_EQ(0, CallText("ProfileFixtures.Records", {&board}).find("notice False 0 best 20/1 "))
        << CallText("ProfileFixtures.Records", {&board});

    std::filesystem::remove(ProfileFile());
    // The folder appears after the load, so saving is still on. The write is tried and cannot put
    // its temporary file in this place.
    std::filesystem::create_directory(ProfileFile());
    Mirel::ScriptLogCapture log;
    Call("ProfileFixtures.SetChangeCount", {&changes});
    Frame(0.1f);
    // The failure happens away from the frame. Waiting for the writer lets its result be taken in
    // before the log and the count are checked.
    Call("ProfileFixtures.WaitForSaves", {});
    EXPECT_TRUE(log.Contains("ProfileManager: the profile could not be saved")) << "the failed write was not told";
    EXPECT_EQ(1, Int("ProfileFixtures.ChangeCount")) << "a failed write leaves the profile changed";
    EXPECT_FALSE(std::filesystem::exists(ProfileFile() + ".tmp")) << "the temporary file was left behind";
    std::filesystem::remove(ProfileFile());
}

// A leaderboard host on 127.0.0.1: each request recorded, "/leaderboard/
// period" answered by the reply the test sets, a post to the path the test
// names held without an answer.
class ProfileHost : public Profile
{
protected:
    void SetUp() override
    {
        // Takes the place of the base class's offline reset and does not call it. The server is
        // already listening, since members are built before SetUp runs.
        Reset(m_Server.Url("/"), 1);
        Frame(0.1f); // loads the default profile and requests both jobs
    }

    bool Busy() { return *static_cast<bool*>(mono_object_unbox(Call("ProfileFixtures.Busy", {}))); }

    // Frames of dt until both jobs are over; the frames it took.
    int RunJobs(float dt)
    {
        // The jobs count time in frames of dt, while the network needs real time. The deadline is
        // in real time, so that a job that never ends fails the test and does not hang it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int frames = 0;
        while (Busy() && std::chrono::steady_clock::now() < deadline)
        {
            // Finished transfers are taken in before the frame, so the jobs see them in that same
            // frame. The wait at the end of the loop keeps it from running through many frames
            // before the host can answer.
            Mirel::UpdateWWWDownloads();
            Frame(dt);
            ++frames;
            Mirel::OSHttpTransfer::WaitForActivity(5);
        }
        EXPECT_FALSE(Busy()) << "the jobs did not end";
        return frames;
    }

    std::vector<std::string> Seen()
    {
        std::vector<std::string> seen;
        for (const Mirel::HttpTestRequest& request : m_Server.Requests())
            seen.push_back(request.method + " " + request.target + (request.body.empty() ? "" : " " + request.body));
        return seen;
    }

    std::mutex m_Lock;
    std::string m_PeriodReply = "1234";
    int m_PeriodStatus = 200;
    std::string m_HeldPath;
    // Declared last, so that the lock and the texts its handler uses exist before the server
    // starts and are still there when it is destroyed.
    Mirel::HttpTestServer m_Server{[this](const Mirel::HttpTestRequest& request)
                                   {
                                       std::lock_guard<std::mutex> lock(m_Lock);
                                       // A target begins with "/", so the empty default path holds
                                       // nothing back. A held request waits until the test opens
                                       // gate 1.
                                       if (request.target == m_HeldPath)
                                           return Mirel::HttpTestScript{Mirel::HttpTestStep::WaitGate(1)};
                                       // Matches the posts to the period boards as well as the
                                       // period query, so those posts get the same status and
                                       // reply.
                                       const bool period = request.target.find("period") != std::string::npos;
                                       return Mirel::HttpTestScript{Mirel::HttpTestStep::Send(Mirel::HttpTestResponse(
                                           period ? m_PeriodStatus : 200, period ? m_PeriodReply : "ok"))};
                                   }};
};

TEST_F(ProfileHost, TheSynchronisationTakesTheHostsPeriodAndRecordsAboveThresholdArePosted)
{
    int board = 0, score = 25, period = 0, best1 = 1200, board1 = 1;
    float time = 3.f, zero = 0.f;
    // The records are set after the frame in SetUp has requested the jobs but before RunJobs
    // carries them out, so the submission already finds them.
    Call("ProfileFixtures.SetBest", {&board, &score, &time, &score, &time, &period});
    Call("ProfileFixtures.SetBest", {&board1, &best1, &zero, &best1, &zero, &period});
    RunJobs(0.1f);
    EXPECT_EQ(1234, Int("ProfileFixtures.Period"));
    // The device by the MD5 digest of its identifier ("abc"), the digest by
    // which the leaderboard pages find its own place; the hardware type is
    // the system-information module's answer for a machine that the
    // settings do not name.
    const std::string device = "&device=900150983cd24fb0d6963f7d28e17f72&app=Vexil&hardware=IPHONE_4";
    // The exact order matters: the period query first, then both best records, then both period
    // records. Board 0 sends its score as "layers", board 1 as "score". The period records carry
    // 0, the period they were set in, and not the host's 1234.
    const std::vector<std::string> expected = {
        "GET /leaderboard/period",
        "POST /leaderboard/tower/best player_name=Player&layers=25&time=3" + device,
        "POST /leaderboard/target/best player_name=Player&score=1200&time=0" + device,
        "POST /leaderboard/tower/period player_name=Player&layers=25&time=3" + device + "&period=0",
        "POST /leaderboard/target/period player_name=Player&score=1200&time=0" + device + "&period=0",
    };
    EXPECT_EQ(expected, Seen());
}

TEST_F(ProfileHost, RecordsAtTheThresholdAreNotPostedAndASlowPostIsGivenUp)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_HeldPath = "/leaderboard/target/best";
    }
    int board1 = 1, best1 = 1200, none = 0;
    float zero = 0.f;
    // Only the best of board 1 is above its threshold; the period score of 0 leaves nothing else
    // to send.
    Call("ProfileFixtures.SetBest", {&board1, &best1, &zero, &none, &zero, &none});
    const int frames = RunJobs(0.25f);
    const std::vector<std::string> seen = Seen();
    ASSERT_EQ(2u, seen.size()) << "the period query and the held post; board 0's 18 and the empty period records "
                                  "are not posted";
    // The target and method take 29 characters; the body behind them is checked in the test above.
    EXPECT_EQ("POST /leaderboard/target/best", seen[1].substr(0, 29));
    // Sixteen frames of 0.25 s make the 4 s. The number is a lower bound, as the query and the
    // start of the post take frames too.
    EXPECT_GE(frames, 16) << "the held post was waited for 4 s of frames";
    // Lets the held handler finish, so that no request is still waiting when the server is
    // destroyed.
    m_Server.OpenGate(1);
}

TEST_F(ProfileHost, APeriodReplyThatIsNoNumberLeavesThePeriod)
{
    RunJobs(0.1f);
    // The period has to be 1234 first; had it still been its starting value, an unchanged period
    // would prove nothing.
    ASSERT_EQ(1234, Int("ProfileFixtures.Period"));
    // One reply is no number, one is a good number under an error status, and one is empty.
    const std::pair<int, const char*> replies[] = {{200, "abc"}, {500, "77"}, {200, ""}};
    for (const auto& reply : replies)
    {
        {
            // The lock is held only while the reply is changed. The handler takes the same lock,
            // so keeping it through RunJobs would block every answer.
            std::lock_guard<std::mutex> lock(m_Lock);
            m_PeriodStatus = reply.first;
            m_PeriodReply = reply.second;
        }
        Call("ProfileFixtures.RequestSync", {});
        RunJobs(0.1f);
        EXPECT_EQ(1234, Int("ProfileFixtures.Period")) << reply.first << " " << reply.second;
    }
}

TEST_F(ProfileHost, AJobAskedForOfflineIsDropped)
{
    RunJobs(0.1f);
    // The jobs requested in SetUp are over by now, so any request beyond this number could come
    // only from the submission asked for below.
    const size_t before = m_Server.Requests().size();
    int offline = 0, online = 1;
    Call("ProfileFixtures.SetReachability", {&offline});
    Call("ProfileFixtures.RequestSubmission", {});
    Frame(0.1f);
    EXPECT_EQ("index 0", Text("ProfileFixtures.Jobs")) << "the request was taken and dropped";
    Call("ProfileFixtures.SetReachability", {&online});
    // Gives a job that was merely put off several frames online in which to start.
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    EXPECT_EQ(before, m_Server.Requests().size()) << "nothing was sent for it later";
}

} // namespace
