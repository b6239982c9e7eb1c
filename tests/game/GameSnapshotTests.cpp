// The game snapshot file: the last move's record, then tower 1, then tower 0.
// It comes from another player: a damaged, hostile or unreadable file is
// refused with a reason and leaves the record and both towers as they were.

#include "SaveFixtureCalls.h"
#include "tests/support/LittleEndianWords.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace SaveFixtureCalls;
using Mirel::FloatAt;
using Mirel::PutWord;
using Mirel::WordAt;

namespace
{

// t1 and t0 are top layer indices, so an index n means n + 1 layers. The file stays in the folder
// as LastMove.sav, where the tests load it from, and its bytes are returned.
Bytes GameFile(const Mirel::ScratchFolder& folder, int t1, int t0)
{
    return CallBytes("TowerFixtures.GameFile", {ToText(folder.Path()), &t1, &t0});
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a Load opens the file. Opening truncates, which lets one path serve case after case.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

std::string Load(const std::string& path)
{
    // Gives "taken", or "refused: " followed by the reason, so the tests below match either the
    // start of the text or the reason inside it.
    return CallText("TowerFixtures.LoadGameFile", {ToText(path)});
}

} // namespace

TEST(GameSnapshot, FileIsTheRecordThenTowerOneThenTowerZero)
{
    Mirel::ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const Bytes bytes = GameFile(folder, 5, 4);
    // The record takes 36 bytes and a tower 1520 plus 4 for each layer: index 5 gives 1544, index
    // 4 gives 1540, 3120 in all. This is an ASSERT because the offsets read below rely on the
    // size.
    ASSERT_EQ(36u + (1520 + 4 * 6) + (1520 + 4 * 5), bytes.size());
    EXPECT_EQ(4, WordAt(bytes, 0));
    EXPECT_EQ(17, WordAt(bytes, 4));
    EXPECT_EQ(1.25f, FloatAt(bytes, 8));
    EXPECT_EQ(-3.75f, FloatAt(bytes, 16));
    EXPECT_EQ(0.6f, FloatAt(bytes, 24));
    EXPECT_EQ(0.8f, FloatAt(bytes, 32));
    EXPECT_EQ(5, WordAt(bytes, 36)) << "tower 1 first";
    EXPECT_EQ(7, WordAt(bytes, 40));
    // Tower 1 ends at 36 + 1544 = 1580, and tower 0 begins there with its own top layer index.
    EXPECT_EQ(4, WordAt(bytes, 36 + 1544)) << "then tower 0";
    EXPECT_EQ(14, WordAt(bytes, 36 + 1544 + 4));
    EXPECT_EQ("taken", Load(folder.File("LastMove.sav")));

    // Written anew each time: a smaller file leaves nothing of a larger one.
    GameFile(folder, 18, 18);
    // Index 0 still means one layer, so the smallest tower takes 1524 bytes. The file before it
    // had 36 + 2 * 1596 = 3228 bytes, and writing over it without truncation would leave that
    // length.
    EXPECT_EQ(36u + 2 * 1524, GameFile(folder, 0, 0).size());
    EXPECT_EQ("taken", Load(folder.File("LastMove.sav")));
}

TEST(GameSnapshot, BlockIndexAndStateRules)
{
    // 54 and -1 leave the index; once 8, the state stays 8.
    EXPECT_EQ("5 53 3 8", CallText("TowerFixtures.StateRules", {}));
}

TEST(GameSnapshot, UnreadableAndHostileFilesAreRefusedWithNothingChanged)
{
    Mirel::ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const Bytes valid = GameFile(folder, 18, 17);

    EXPECT_EQ(0u, Load(folder.File("missing.sav")).find("refused: the game's state file ")) << "missing";
    EXPECT_NE(std::string::npos, Load(folder.File("missing.sav")).find(" is missing"));

    WriteBytes(folder.File("empty.sav"), Bytes());
    EXPECT_NE(std::string::npos, Load(folder.File("empty.sav")).find("is too short (0 bytes)"));

    std::filesystem::create_directory(folder.File("folder.sav"));
    EXPECT_NE(std::string::npos, Load(folder.File("folder.sav")).find("cannot be read: it is a folder"));

    // A pipe with no writer: refused at once, no wait for a writer.
    ASSERT_EQ(0, mkfifo(folder.File("pipe.sav").c_str(), 0600));
    EXPECT_EQ(0u, Load(folder.File("pipe.sav")).find("refused: ")) << Load(folder.File("pipe.sav"));

    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // The bytes come in by value, so each case patches its own copy and valid stays whole for the
    // next one.
    auto with = [](Bytes bytes, size_t offset, int32_t word)
    {
        PutWord(bytes, offset, word);
        return bytes;
    };
    Bytes longer = valid;
    longer.push_back(0);
    const size_t tower0 = 36 + 1596;
    // The swapped indices claim 1592 and 1596 bytes in place of 1596 and 1592, so the total length
    // still adds up and cannot give the damage away. 0x7FFFFFFF is the largest int32_t, where
    // adding one for the layer count would overflow. 0x7FC00000 holds the bits of a float NaN.
    const Case cases[] = {
        {"cut in the record", Bytes(valid.begin(), valid.begin() + 20)},
        {"cut in tower 0", Bytes(valid.begin(), valid.end() - 1)},
        {"one byte more than its top layers say", longer},
        {"tower 1 claims 54 layers", with(valid, 36, 53 + 1)},
        {"tower 0 claims layer index -1", with(valid, tower0, -1)},
        {"the top layer indices swapped", with(with(valid, 36, 17), tower0, 18)},
        {"tower 0 claims the largest index", with(valid, tower0, 0x7FFFFFFF)},
        {"taken block 54", with(valid, 4, 54)},
        {"taken block -5", with(valid, 4, -5)},
        {"a pose that is no number", with(valid, 20, 0x7FC00000)},
        {"tower 0 names block 200", with(valid, tower0 + 8, 200 << 16 | 1 << 24)},
    };
    for (const Case& c : cases)
    {
        WriteBytes(folder.File("hostile.sav"), c.bytes);
        const std::string outcome = Load(folder.File("hostile.sav"));
        EXPECT_EQ(0u, outcome.find("refused: the game's state file ")) << c.name << ": " << outcome;
    }
}

TEST(GameSnapshot, DamagedCopiesAreRefusedOrTakenWhole)
{
    Mirel::ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    int seed = 20261214, count = 3000;
    const std::string outcome = CallText("TowerFixtures.Mutations", {ToText(folder.Path()), &seed, &count});
    int accepted = -1, refused = -1;
    ASSERT_EQ(2, sscanf(outcome.c_str(), "%d %d", &accepted, &refused)) << outcome;
    // Each copy has to end in one of two outcomes; a third outcome or an early stop would make the
    // sum differ from 3000.
    EXPECT_EQ(count, accepted + refused);
    // Both ends are exercised: harmless flips are taken, most damage refused.
    EXPECT_GT(accepted, 100);
    // Without the two lower bounds, a loader that refused everything or took everything would
    // still satisfy the sum above.
    EXPECT_GT(refused, 1000);
}
