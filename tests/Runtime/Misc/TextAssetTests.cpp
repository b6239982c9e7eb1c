/*
 * Checks how a text asset keeps its content: bytes stored as is survive writing and reading back,
 * while text that is not valid UTF-8 is cut down to ASCII. Made produces the assets by class ID,
 * so the fixture registers the classes before each test.
 */
#include "SettingsTestSupport.h"
#include "tests/support/TransferRoundTrip.h"

#include <gtest/gtest.h>

using namespace Mirel;

namespace
{

class TextAssetTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterSettingsClasses(); }
};

} // namespace

TEST_F(TextAssetTest, BytesWithAZeroSurviveTheStoredForm)
{
    Made<TextAsset> asset;
    // The explicit length keeps the bytes after the zero. 0xFF cannot occur in UTF-8, so the
    // content survives whole because it is set with the keep-as-is flag.
    const std::string content("ab\0cd\xff", 6);
    EXPECT_TRUE(asset->SetScriptText(content, true));
    asset->SetPathName("Assets/Data/level.bytes");
    EXPECT_EQ(asset->GetScript(), content) << "kept as is";

    const std::vector<unsigned char> bytes = WriteObjectBytes(*asset);
    Made<TextAsset> copy;
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_EQ(copy->GetScript().size(), 6u) << "the zero byte does not end the content";
    EXPECT_EQ(copy->GetScript(), content);
    EXPECT_EQ(copy->GetPathName(), "Assets/Data/level.bytes");

    TypeTree tree;
    BuildTypeTree(*asset, tree);
    const std::vector<std::string> fields = TypeTreeFields(tree);
    ASSERT_GE(fields.size(), 2u);
    const std::string flags = std::to_string(kMarkedFieldFlag);
    // Counting from the end leaves room for other fields ahead of these two.
    EXPECT_EQ(fields[fields.size() - 2], "m_Script:string:" + flags) << tree.DebugString();
    EXPECT_EQ(fields.back(), "m_PathName:string:" + flags) << "the content, then the path";
}

TEST_F(TextAssetTest, TextThatIsNotUTF8KeepsOnlyItsASCII)
{
    Made<TextAsset> asset;
    // 0xE9 and 0xE8 are each followed by ASCII, which makes the text invalid UTF-8. The filter
    // then removes three bytes, 0x7F among them.
    const std::string latin1 = "caf\xe9 cr\xe8me\x7f!";
    EXPECT_TRUE(asset->SetScriptText(latin1, false));
    EXPECT_EQ(asset->GetScript(), "caf crme!") << "bytes of 127 and above are dropped";

    EXPECT_TRUE(asset->SetScriptTextChecked(latin1));
    EXPECT_EQ(asset->GetScript(), "caf crme!");

    const std::string utf8 = "caf\xc3\xa9";
    asset->SetScriptText(utf8, false);
    EXPECT_EQ(asset->GetScript(), utf8) << "valid UTF-8 is kept whole";

    asset->SetScriptText(latin1, true);
    EXPECT_EQ(asset->GetScript(), latin1) << "keep-as-is keeps every byte";
    asset->AssignScriptText(latin1);
    EXPECT_EQ(asset->GetScript(), latin1);

    EXPECT_EQ(asset->GetScriptClassName(), "") << "a plain text asset has no script class";
}
