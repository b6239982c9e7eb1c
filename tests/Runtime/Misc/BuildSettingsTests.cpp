/*
 * Checks how build settings turn a version string into a sortable number, how they name level
 * files and scenes, and how they are laid out when stored. The settings object is filled through
 * its public fields and then awoken, because the number is derived from the text at that point.
 * The stored form is compared field by field and byte by byte, then read back into a second
 * object. The version packing tests need no registered classes and so use no fixture.
 */
#include "SettingsTestSupport.h"
#include "tests/support/TransferRoundTrip.h"

#include <gtest/gtest.h>

using namespace Mirel;

namespace
{

class BuildSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterSettingsClasses(); }
};

} // namespace

TEST(VersionStringToNumber, PacksDecimalNibbles)
{
    struct Case
    {
        const char* version;
        uint32_t number;
    };
    // Reading the hex digits from the left: two for the major number, one for the minor, one for
    // the patch, one for the release letter and three for the number after it. "3.5.2b12" gives
    // 03, 5, 2, 6, 012. The letter digit is 2 for d, 4 for a, 6 for b and 8 for f, F, r or no
    // letter; other letters, B included, give 0. Missing parts count as 0, and a fourth digit
    // after the letter is dropped, so f1234 ends in 123.
    const Case cases[] = {
        {"3.4.0f5", 0x03408005u},
        {"1.6.0", 0x01608000u},
        {"2.7a1", 0x02704001u},
        {"3", 0x03008000u},
        {"12.0", 0x12008000u},
        {"9.1", 0x09108000u},
        {"", 0u},
        {"3.5.2b12", 0x03526012u},
        {"2.6.1d3", 0x02612003u},
        {"3.0.0r2", 0x03008002u},
        {"3.0.0F2", 0x03008002u},
        {"4.1.2x7", 0x04120007u},
        {"3.4.0f1234", 0x03408123u},
        {"3.4.0f", 0x03408000u},
        {"10.2", 0x10208000u},
        {"3.0.0B1", 0x03000001u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uint32_t(VersionStringToNumber(c.version)), c.number)
            << "\"" << c.version << "\" packs to 0x" << std::hex << c.number;
    // Ordering works because the major number sits in the highest digits and the letter digit, 6
    // for b against 8 for f, ranks above the number after it. So 3.4.0b9 stays below 3.4.0f1
    // although 9 is greater than 1.
    EXPECT_LT(uint32_t(VersionStringToNumber("2.7a1")), uint32_t(VersionStringToNumber("3.4.0f5")))
        << "numeric order is version order";
    EXPECT_LT(uint32_t(VersionStringToNumber("3.4.0b9")), uint32_t(VersionStringToNumber("3.4.0f1")));
}

TEST_F(BuildSettingsTest, LevelFilesAndNames)
{
    Made<BuildSettings> build;
    EXPECT_EQ(uint32_t(build->GetVersionNumber()), 0x01608000u) << "the default until read and awoken";

    build->levels = {"Assets/Scenes/Menu.scene", "Assets/Levels/Main.scene", "Assets/Levels/Ending.scene"};
    build->m_Version = "3.4.0f5";
    // Awaking parses m_Version; setting the field alone leaves the old number in place.
    build->AwakeObject(kDidLoadFromDisk);
    EXPECT_EQ(uint32_t(build->GetVersionNumber()), 0x03408005u);
    EXPECT_EQ(build->GetLevelCount(), 3);
    // The first level lives in the main data file, so the numbered files lag the level index by
    // one: index 2 is level1.
    EXPECT_EQ(build->GetLevelFileName(0), "mainData");
    EXPECT_EQ(build->GetLevelFileName(1), "level0");
    EXPECT_EQ(build->GetLevelFileName(2), "level1");
    EXPECT_EQ(build->GetLevelFileName(3), "");
    EXPECT_EQ(build->GetLevelFileName(-1), "");

    // The name is the path without its folders and extension, so "Assets/Levels/Main.scene"
    // becomes "Main".
    EXPECT_EQ(build->GetLevelName(1), "Main");
    EXPECT_EQ(build->GetLevelName(3), "");
    EXPECT_EQ(build->GetLevelName(-1), "");
    EXPECT_EQ(build->GetLevelIndexByName("MAIN"), 1) << "names match ignoring case";
    EXPECT_EQ(build->GetLevelIndexByName("ending"), 2);
    EXPECT_EQ(build->GetLevelIndexByName("Main.scene"), -1) << "the extension is not part of the name";
    EXPECT_EQ(build->GetLevelIndexByName("Levels/Main"), -1);
    EXPECT_EQ(build->GetLevelIndexByName(""), -1);
}

TEST_F(BuildSettingsTest, ABuildWithoutLevelsHasOneInTheMainData)
{
    Made<BuildSettings> build;
    build->AwakeObject(kDidLoadFromDisk);
    EXPECT_EQ(build->GetLevelCount(), 1);
    EXPECT_EQ(build->GetLevelFileName(0), "mainData");
    EXPECT_EQ(build->GetLevelName(0), "");
    // With real levels the same lookup gives -1, because no scene name is empty there.
    EXPECT_EQ(build->GetLevelIndexByName(""), 0) << "the one level's scene name is empty";
}

TEST_F(BuildSettingsTest, StoredForm)
{
    Made<BuildSettings> build;
    TypeTree tree;
    BuildTypeTree(*build, tree);
    EXPECT_EQ(tree.m_Version, 2);
    // Entries read name, type and flags. The first bool carries no align flag, so the two bools
    // are packed together and padding follows the second.
    const std::vector<std::string> expected = {
        "Base:GlobalGameManager:0",
        "levels:vector:0",
        "enableDynamicBatching:bool:0",
        "isDebugBuild:bool:" + std::to_string(kAlignBytesFlag),
        "m_Version:string:" + std::to_string(kAlignBytesFlag),
    };
    EXPECT_EQ(TypeTreeFields(tree), expected) << tree.DebugString();

    build->levels = {"A/B.scene", "C.scene"};
    build->enableDynamicBatching = false;
    build->m_Version = "3.4.0f5";
    const std::vector<unsigned char> bytes = WriteObjectBytes(*build);
    // Strings are a four-byte length, the characters and zero bytes up to a multiple of 4:
    // "A/B.scene" has 9 characters and gets 3 zeros. The 1 in the bool row is isDebugBuild, which
    // the test leaves at its default.
    const std::vector<unsigned char> golden = {
        2, 0, 0, 0,                                                       // two levels
        9, 0, 0, 0, 'A', '/', 'B', '.', 's', 'c', 'e', 'n', 'e', 0, 0, 0, // padded to 4
        7, 0, 0, 0, 'C', '.', 's', 'c', 'e', 'n', 'e', 0,                 //
        0, 1, 0, 0,                                                       // the two bools, aligned
        7, 0, 0, 0, '3', '.', '4', '.', '0', 'f', '5', 0,                 // m_Version
    };
    EXPECT_EQ(bytes, golden);

    Made<BuildSettings> copy;
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    // The packed number is not among the stored fields, so the copy has to be awoken before it can
    // report one.
    copy->AwakeObject(kDidLoadFromDisk);
    EXPECT_EQ(copy->levels, build->levels);
    EXPECT_FALSE(copy->enableDynamicBatching);
    EXPECT_TRUE(copy->isDebugBuild);
    EXPECT_EQ(uint32_t(copy->GetVersionNumber()), 0x03408005u);
    EXPECT_EQ(copy->GetLevelName(0), "B");
}
