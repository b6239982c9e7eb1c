// Tower snapshots in a save file: the byte layout of their layer and block
// words, the rebuilt rotation, and how damaged or hostile towers are refused
// without touching the snapshot they were read for.

#include "SaveFixtureCalls.h"
#include "tests/support/LittleEndianWords.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

using namespace SaveFixtureCalls;
using Mirel::FloatAt;
using Mirel::PutFloat;
using Mirel::PutWord;
using Mirel::WordAt;

namespace
{

// Mono takes value-type arguments by address, so the pointers to these two parameters only have to
// last for the call.
Bytes EncodedTower(int top, int seed)
{
    return CallBytes("TowerFixtures.EncodedTower", {&top, &seed});
}

// The offset of block b's entry in a tower whose top layer index is top.
size_t BlockOffset(int top, int b)
{
    // Two header words, one word for each of the layers 0 to top, then 28 bytes a block. With top
    // 18 the blocks begin at 8 + 76 = 84, so block 7 begins at 84 + 196 = 280 and its packed word
    // lies at 304.
    return 8 + 4 * size_t(top + 1) + 28 * size_t(b);
}

} // namespace

// Checks fixed offsets instead of reading the tower back, so a layout change made alike in writer
// and reader still fails here.
TEST(TowerSnapshot, EighteenLayerTowerGolden)
{
    // 84 bytes of header and layer words plus 54 blocks of 28 bytes make the 1596 expected below.
    const Bytes bytes = EncodedTower(18, 1);
    ASSERT_EQ(1596u, bytes.size());
    EXPECT_EQ(18, WordAt(bytes, 0));
    EXPECT_EQ(7, WordAt(bytes, 4)) << "the reserved word is carried";
    // Layer 4: blocks 12, 13, 14 (slot 0 in bits 16-23), three of them, the
    // centre supported (bit 27); layer 5 the same without bit 27.
    EXPECT_EQ(14 | 13 << 8 | 12 << 16 | 3 << 24 | 1 << 27, WordAt(bytes, 8 + 4 * 4));
    EXPECT_EQ(17 | 16 << 8 | 15 << 16 | 3 << 24, WordAt(bytes, 8 + 4 * 5));
    // 54 blocks at three a layer fill layers 0 to 17, so layer 18 has a count of 0 and empty
    // slots, yet it keeps its bit 27.
    EXPECT_EQ(1 << 27, WordAt(bytes, 8 + 4 * 18)) << "the layer being filled holds no blocks";
    // Block 7: slot 1, layer 2, off centre, grade 2, friction class 3.
    const size_t block7 = BlockOffset(18, 7);
    // Slot in bits 0-1, layer in bits 2-7, the off-centre flag in bit 8, grade from bit 9 and
    // friction class from bit 11: 1 + 8 + 256 + 1024 + 6144 = 7433. Slot and layer are 7 % 3 and 7
    // / 3.
    EXPECT_EQ(1 | 2 << 2 | 1 << 8 | 2 << 9 | 3 << 11, WordAt(bytes, block7 + 24));
    EXPECT_EQ(7.0f, FloatAt(bytes, block7));
    EXPECT_EQ(4.5f, FloatAt(bytes, block7 + 4));
    EXPECT_EQ(-7.0f, FloatAt(bytes, block7 + 8));
    // Block 53: slot 2, layer 17, off centre, grade 3, friction class 1.
    EXPECT_EQ(2 | 17 << 2 | 1 << 8 | 3 << 9 | 1 << 11, WordAt(bytes, BlockOffset(18, 53) + 24));
    // All 54 blocks are written whatever the top layer is; only the number of layer words changes,
    // here to one, for 1524 bytes.
    EXPECT_EQ(4 + 4 + 4 * 1 + 1512, int(EncodedTower(0, 1).size()));
}

// Between the position and the word at byte 24 there is room for three rotation floats only, so w
// has to be rebuilt from them and its sign would be lost. A quaternion and its negation are the
// same rotation, which lets the writer flip all four parts when w is negative.
TEST(TowerSnapshot, RotationsAreStoredWithWAtLeastZero)
{
    // Negated in memory by the writing, read back as that negation.
    EXPECT_EQ("-0.5 0.5 -0.5 0.5 | -0.5 0.5 -0.5 0.5", CallText("TowerFixtures.NegativeW", {}));
    EXPECT_EQ("0", CallText("TowerFixtures.SmallRemainder", {}));
    // Odd blocks of the fixture tower have w < 0: every stored rotation, read back, is whole.
    for (int top : {0, 17, 18, 53})
        for (int seed : {1, 5})
            EXPECT_EQ("", CallText("TowerFixtures.RoundTrip", {&top, &seed})) << "top " << top << " seed " << seed;
}

TEST(TowerSnapshot, HostileTowersAreRefusedAndChangeNothing)
{
    const Bytes valid = EncodedTower(18, 3);
    // The undamaged tower has to be taken first, or the refusals below could come from something
    // other than the one word each case changes.
    ASSERT_EQ("taken", CallText("TowerFixtures.ReadTower", {ToArray(valid)}));

    // Each case overwrites four bytes at offset, with value when isFloat is set and with word
    // otherwise. The outcome is only the beginning of the expected answer.
    struct Case
    {
        const char* name;
        size_t offset;
        int32_t word;
        bool isFloat;
        float value;
        const char* outcome;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Top layer 53 is in range but needs 8 + 216 + 1512 = 1736 bytes where 1596 exist. A layer
    // count of 1 uses slot 0 alone, in bits 16-23, so 0xFF in the other two slots is accepted.
    const Case cases[] = {
        {"top layer -1", 0, -1, false, 0, "refused: saved tower: top layer index -1 is outside 0 to 53"},
        {"top layer 54", 0, 54, false, 0, "refused: saved tower: top layer index 54 is outside 0 to 53"},
        {"top layer huge", 0, 0x7FFFFFFF, false, 0,
         "refused: saved tower: top layer index 2147483647 is outside 0 to 53"},
        {"top layer past the data", 0, 53, false, 0, "refused: "},
        {"layer names block 54", 8 + 4 * 2, 8 | 7 << 8 | 54 << 16 | 3 << 24, false, 0,
         "refused: saved tower: layer 2 names block 54"},
        {"layer names block 255 in a used slot", 8 + 4 * 2, 0xFF | 7 << 8 | 6 << 16 | 3 << 24, false, 0,
         "refused: saved tower: layer 2 names block 255"},
        {"unused slots carry anything", 8 + 4 * 2, 0xFF | 0xFF << 8 | 6 << 16 | 1 << 24, false, 0, "taken"},
        {"block in slot 3", BlockOffset(18, 4) + 24, 3 | 1 << 2, false, 0,
         "refused: saved tower: block 4 sits in slot 3"},
        {"block in layer 63", BlockOffset(18, 4) + 24, 1 | 63 << 2, false, 0,
         "refused: saved tower: block 4 lies in layer 63"},
        {"position not a number", BlockOffset(18, 9) + 4, 0, true, nan,
         "refused: saved tower: block 9 has a position that is not a finite number"},
        {"rotation infinite", BlockOffset(18, 50) + 20, 0, true, -inf,
         "refused: saved tower: block 50 has a rotation that is not a finite number"},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case keeps one case's damage out of the next.
        Bytes bytes = valid;
        if (c.isFloat)
            PutFloat(bytes, c.offset, c.value);
        else
            PutWord(bytes, c.offset, c.word);
        const std::string outcome = CallText("TowerFixtures.ReadTower", {ToArray(bytes)});
        // Finding the text at position 0 means the answer begins with it; a missing text gives
        // npos and fails too.
        EXPECT_EQ(0u, outcome.find(c.outcome)) << c.name << ": " << outcome;
    }
    // The cuts fall before the header, between its two words, at byte 84 where the blocks would
    // begin, and one byte short of the end.
    for (size_t length : {size_t(0), size_t(4), size_t(8 + 4 * 19), valid.size() - 1})
    {
        const std::string outcome =
            CallText("TowerFixtures.ReadTower", {ToArray(Bytes(valid.begin(), valid.begin() + long(length)))});
        EXPECT_EQ(0u, outcome.find("refused: ")) << "cut at " << length << ": " << outcome;
    }
}

TEST(TowerSnapshot, FileOfItsOwnIsTheSnapshotEncodingAndIsReadWholeOrNotAtAll)
{
    Mirel::ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    // The writing fixture is given only the folder, so this must be the name it chooses for its
    // file.
    const std::string path = folder.File("Tower.sav");
    int top = 18, seed = 1;
    const Bytes bytes = CallBytes("TowerFixtures.TowerFile", {ToText(folder.Path()), &top, &seed});
    ASSERT_EQ(1596u, bytes.size());
    EXPECT_EQ(EncodedTower(18, 1), bytes) << "the file holds the snapshot's encoding and nothing else";
    EXPECT_EQ("taken", CallText("TowerFixtures.LoadTowerFile", {ToText(path)}));
    // The second tower is 72 bytes shorter than the first. Old bytes left at the end would break
    // the match between length and top layer, and the load would be refused.
    top = 0;
    CallBytes("TowerFixtures.TowerFile", {ToText(folder.Path()), &top, &seed});
    EXPECT_EQ("taken", CallText("TowerFixtures.LoadTowerFile", {ToText(path)})) << "written anew";

    auto write = [&](const Bytes& content) {
        // The temporary stream truncates the old file and closes at the end of the statement, so
        // the content is on disk before the next load.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), long(content.size()));
    };
    Bytes longer = bytes;
    longer.push_back(0);
    // A top layer of 17 calls for 1592 bytes, four fewer than the file has.
    Bytes claims17 = bytes;
    PutWord(claims17, 0, 17);
    // The length stays right here, so only the check of the block words can refuse it.
    Bytes badBlock = bytes;
    PutWord(badBlock, BlockOffset(18, 30) + 24, 3);
    const std::pair<const char*, Bytes> refused[] = {
        {"empty", Bytes()},
        {"cut", Bytes(bytes.begin(), bytes.end() - 1)},
        {"one byte more", longer},
        {"a top layer its length does not match", claims17},
        {"a block in slot 3", badBlock},
    };
    for (const auto& [name, content] : refused)
    {
        write(content);
        const std::string outcome = CallText("TowerFixtures.LoadTowerFile", {ToText(path)});
        EXPECT_EQ(0u, outcome.find("refused: the tower file ")) << name << ": " << outcome;
    }
    // The file has to go before the folder is made, because both use the same name.
    std::filesystem::remove(path);
    EXPECT_NE(std::string::npos, CallText("TowerFixtures.LoadTowerFile", {ToText(path)}).find(" is missing"));
    std::filesystem::create_directory(path);
    EXPECT_NE(std::string::npos, CallText("TowerFixtures.LoadTowerFile", {ToText(path)}).find("it is a folder"));
}

TEST(TowerSnapshot, PlainPosesAreSevenFloatsABlockWithTheRotationAsItIs)
{
    int seed = 2;
    const Bytes bytes = CallBytes("TowerFixtures.PoseBytes", {&seed});
    // No header, layer words or packed words here: byte 24 of each entry holds w instead.
    ASSERT_EQ(54u * 28, bytes.size());
    // Block 5 of the fixture tower: position (5, 4.5, -5), its rotation's w
    // negative (odd blocks) and written so, not turned round.
    EXPECT_EQ(5.0f, FloatAt(bytes, 5 * 28));
    EXPECT_EQ(2.5f + 2, FloatAt(bytes, 5 * 28 + 4));
    EXPECT_EQ(-5.0f, FloatAt(bytes, 5 * 28 + 8));
    EXPECT_LT(FloatAt(bytes, 5 * 28 + 24), 0.0f);
    // Even block 4 keeps a positive w, which shows that the sign is carried over and not forced
    // either way.
    EXPECT_GT(FloatAt(bytes, 4 * 28 + 24), 0.0f);

    EXPECT_EQ("same as seed 2", CallText("TowerFixtures.ReadPoseBytes", {ToArray(bytes), &seed}));
    Bytes bad = bytes;
    // Byte 12 of an entry is the first rotation float, after the three of the position.
    PutFloat(bad, 40 * 28 + 12, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ("refused: saved tower: block 40 has a rotation that is not a finite number",
              CallText("TowerFixtures.ReadPoseBytes", {ToArray(bad), &seed}));
    // Two bytes less end the data in the middle of block 53's w.
    const std::string cut =
        CallText("TowerFixtures.ReadPoseBytes", {ToArray(Bytes(bytes.begin(), bytes.end() - 2)), &seed});
    EXPECT_EQ(0u, cut.find("refused: ")) << cut;
}
