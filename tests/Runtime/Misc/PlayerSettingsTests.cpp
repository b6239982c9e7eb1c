/*
 * These tests fix what the player settings manager promises: its default values, access through
 * its manager slot, the repair of bad values and the stored layout. The fixture registers the
 * classes before each test, and each test then makes settings of its own, so no values pass
 * between tests. The layout is checked from two sides: the type tree gives names, types and
 * alignment flags in order, and the round trip writes one object to bytes and reads them into
 * another. A stored field that is added, moved or renamed needs the expected list changed too, and
 * the byte count where the length changes.
 */
#include "SettingsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TransferRoundTrip.h"

#include <gtest/gtest.h>

using namespace Mirel;

namespace
{

class PlayerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterSettingsClasses(); }
};

} // namespace

TEST_F(PlayerSettingsTest, DefaultConstructedManager)
{
    Made<PlayerSettings> settings;
    EXPECT_EQ(settings->defaultScreenWidth, 1024);
    EXPECT_EQ(settings->defaultScreenHeight, 768);
    EXPECT_EQ(settings->defaultScreenWidthWeb, 600);
    EXPECT_EQ(settings->defaultScreenHeightWeb, 450);
    EXPECT_EQ(settings->m_RenderingPath, 1);
    EXPECT_EQ(settings->defaultScreenOrientation, 0);
    EXPECT_EQ(settings->targetDevice, 2);
    EXPECT_EQ(settings->targetPlatform, 1);
    EXPECT_EQ(settings->targetResolution, 0);
    EXPECT_EQ(settings->displayResolutionDialog, 1);
    // Indices 0 to 3 are the four orientations that have a flag of their own; all are allowed by
    // default.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(settings->GetAutorotationAllowed(i)) << "orientation " << i;
    EXPECT_TRUE(settings->useOSAutorotation);
    EXPECT_TRUE(settings->usePlayerLog);
    EXPECT_TRUE(settings->xboxSkinOnGPU);
    const AspectRatios& ratios = settings->m_SupportedAspectRatios;
    EXPECT_TRUE(ratios.ratio4x3 && ratios.ratio5x4 && ratios.ratio16x10 && ratios.ratio16x9 && ratios.others);
    EXPECT_FALSE(settings->AndroidProfiler || settings->use32BitDisplayBuffer || settings->defaultIsFullScreen ||
                 settings->useAlphaInDashboard || settings->runInBackground || settings->captureSingleScreen ||
                 settings->overrideIPodMusic)
        << "every other bool is false";
    EXPECT_TRUE(settings->companyName.empty() && settings->productName.empty());
    EXPECT_TRUE(settings->absoluteURL.empty()) << "the phone player has no start URL";
    EXPECT_TRUE(settings->srcValue.empty());
}

TEST_F(PlayerSettingsTest, SlotAccessorsAndShellReaders)
{
    // The slot has to be empty at this point, so a manager left behind by an earlier test would
    // fail here.
    EXPECT_EQ(GetPlayerSettingsIfExists(), nullptr);
    // Created straight into the slot rather than through Made, which is why the test destroys it
    // by hand below and can then check that the slot is empty again.
    PlayerSettings* settings = CreateManagerInSlot<PlayerSettings>(kPlayerSettingsSlot);
    EXPECT_EQ(&GetPlayerSettings(), settings) << "slot 0";
    settings->useOSAutorotation = false;
    settings->targetResolution = 2;
    EXPECT_FALSE(UseOSAutorotation());
    EXPECT_EQ(GetTargetResolutionSetting(), 2);
    DestroySingleObject(settings);
    EXPECT_EQ(GetPlayerSettingsIfExists(), nullptr);
}

TEST_F(PlayerSettingsTest, RenderingPathIsClampedAndOrientationIndexChecked)
{
    Made<PlayerSettings> settings;
    // Stored value and expected repair. The path is held to 0 through 2: 7 drops to 2, -3 rises to
    // 0, and values inside the range stay as they are.
    const std::pair<int, int> cases[] = {{7, 2}, {-3, 0}, {0, 0}, {2, 2}, {1, 1}};
    for (auto [stored, repaired] : cases)
    {
        settings->m_RenderingPath = stored;
        settings->CheckConsistency();
        EXPECT_EQ(settings->m_RenderingPath, repaired) << "rendering path " << stored;
    }

    // The two landscape flags get opposite values, so a mix-up of indices 2 and 3 fails; with
    // equal flags it would pass unseen.
    settings->allowedAutorotateToLandscapeRight = false;
    settings->allowedAutorotateToLandscapeLeft = true;
    LogCapture log;
    EXPECT_FALSE(settings->GetAutorotationAllowed(2)) << "index 2 is landscape right";
    EXPECT_TRUE(settings->GetAutorotationAllowed(3)) << "index 3 is landscape left";
    // Checked before the bad indices are tried, so that the two messages counted below can only
    // come from 4 and -1.
    EXPECT_TRUE(log.All().empty());
    EXPECT_FALSE(settings->GetAutorotationAllowed(4));
    EXPECT_FALSE(settings->GetAutorotationAllowed(-1));
    const std::vector<CapturedLogMessage> messages = log.Messages();
    // Fatal on a mismatch, because the next lines index into the list.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, "orientation out of range");
    EXPECT_EQ(messages[0].mode, kLogModeError);
}

TEST_F(PlayerSettingsTest, StoredFieldsInOrder)
{
    Made<PlayerSettings> settings;
    TypeTree tree;
    BuildTypeTree(*settings, tree);
    EXPECT_EQ(tree.m_Version, 2) << "type-tree version 2";
    // The flag sits on the last field of each run of bools, where the stream is padded to four
    // bytes again, and also on targetResolution, which closes a run of ints. Moving a bool to the
    // end of a run means moving the flag with it.
    const int align = kAlignBytesFlag;
    const std::vector<std::string> expected = {
        "Base:GlobalGameManager:0",
        "AndroidProfiler:bool:" + std::to_string(align),
        "defaultScreenOrientation:int:0",
        "targetDevice:int:0",
        "targetPlatform:int:0",
        "targetResolution:int:" + std::to_string(align),
        "companyName:string:0",
        "productName:string:0",
        "defaultScreenWidth:int:0",
        "defaultScreenHeight:int:0",
        "defaultScreenWidthWeb:int:0",
        "defaultScreenHeightWeb:int:0",
        "m_RenderingPath:int:0",
        "displayResolutionDialog:int:0",
        "allowedAutorotateToPortrait:bool:0",
        "allowedAutorotateToPortraitUpsideDown:bool:0",
        "allowedAutorotateToLandscapeRight:bool:0",
        "allowedAutorotateToLandscapeLeft:bool:0",
        "useOSAutorotation:bool:0",
        "use32BitDisplayBuffer:bool:" + std::to_string(align),
        "defaultIsFullScreen:bool:0",
        "useAlphaInDashboard:bool:0",
        "runInBackground:bool:0",
        "captureSingleScreen:bool:0",
        "Override IPod Music:bool:0",
        "usePlayerLog:bool:0",
        "xboxSkinOnGPU:bool:" + std::to_string(align),
        "m_SupportedAspectRatios:AspectRatios:0",
    };
    EXPECT_EQ(TypeTreeFields(tree), expected) << tree.DebugString();
    const TypeTree* ratios = tree.FindByPath("m_SupportedAspectRatios");
    ASSERT_NE(ratios, nullptr);
    // The stored names are the ratios themselves, not the member names such as ratio4x3; loading
    // matches the stored form, so these strings are part of the format.
    const std::vector<std::string> ratioFields = {"4:3:bool:0", "5:4:bool:0", "16:10:bool:0", "16:9:bool:0",
                                                  "Others:bool:" + std::to_string(align)};
    EXPECT_EQ(TypeTreeFields(*ratios), ratioFields);
}

TEST_F(PlayerSettingsTest, RoundTripKeepsEveryStoredField)
{
    Made<PlayerSettings> source;
    // Every value set here differs from its default, so finding it in the copy shows that it came
    // through the bytes and was not simply there from construction.
    source->companyName = "Maker";
    source->productName = "Vexil";
    source->AndroidProfiler = true;
    source->defaultScreenOrientation = 3;
    source->targetResolution = 2;
    source->defaultScreenWidth = 320;
    source->m_RenderingPath = 0;
    source->allowedAutorotateToPortraitUpsideDown = false;
    source->useOSAutorotation = false;
    source->runInBackground = true;
    source->overrideIPodMusic = true;
    source->usePlayerLog = false;
    source->m_SupportedAspectRatios.ratio5x4 = false;
    source->absoluteURL = "http://example.invalid/"; // run time only
    // Both names have five characters: a four-byte length and five bytes padded to eight make 12
    // each. The bool runs of 6, 7 and 5 each pad to 8, and the sum is 92 bytes.
    const std::vector<unsigned char> bytes = WriteObjectBytes(*source);
    // 1 bool + pad, 4 ints, two strings, 6 ints, 6 bools + pad, 7 bools + pad, 5 bools + pad.
    EXPECT_EQ(bytes.size(), 4u + 16 + (4 + 8) + (4 + 8) + 24 + 8 + 8 + 8);

    Made<PlayerSettings> copy;
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_EQ(copy->companyName, "Maker");
    EXPECT_EQ(copy->productName, "Vexil");
    EXPECT_TRUE(copy->AndroidProfiler);
    EXPECT_EQ(copy->defaultScreenOrientation, 3);
    EXPECT_EQ(copy->targetResolution, 2);
    EXPECT_EQ(copy->defaultScreenWidth, 320);
    EXPECT_EQ(copy->m_RenderingPath, 0);
    EXPECT_FALSE(copy->allowedAutorotateToPortraitUpsideDown);
    EXPECT_FALSE(copy->useOSAutorotation);
    EXPECT_TRUE(copy->runInBackground);
    EXPECT_TRUE(copy->overrideIPodMusic);
    EXPECT_FALSE(copy->usePlayerLog);
    EXPECT_FALSE(copy->m_SupportedAspectRatios.ratio5x4);
    // Left at its default in the source, next to the cleared 5:4 flag, so a shift among the ratio
    // bools would show.
    EXPECT_TRUE(copy->m_SupportedAspectRatios.ratio16x9);
    EXPECT_TRUE(copy->absoluteURL.empty()) << "the start URL is not stored";
}
