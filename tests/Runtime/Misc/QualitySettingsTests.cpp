/*
 * These tests cover the quality levels: their defaults, the choice of the current level, the
 * repair of bad values, the applying of a level and the stored form. The fixture replaces the
 * preference reader and the three hooks with functions that write to file-wide lists, so a test
 * sees which key was asked for and which calls were made, in order. SetUp clears those lists and
 * TearDown removes the replacements, because both outlive a single test. Load imitates the loading
 * of a manager, and Describe turns a level into one line of text for comparison.
 */
#include "Runtime/Utilities/StringUtility.h"
#include "SettingsTestSupport.h"
#include "tests/support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Mirel;

namespace
{

// A stored preference, or none.
bool gHasPreference = false;
// Looked at only while gHasPreference is true, so a value left from an earlier test does no harm
// and SetUp need not reset it.
int gPreference = 0;
std::vector<std::string> gPreferenceKeys;
// Notes the key even when no preference is stored, so a test can count the reads and not only see
// their result.
int FakePlayerPrefsGetInt(const char* key, int defaultValue)
{
    gPreferenceKeys.push_back(key);
    return gHasPreference ? gPreference : defaultValue;
}

// One entry per hook call, in the order of the calls.
std::vector<std::string> gApplied;
void RecordAnisotropicMode(int mode)
{
    gApplied.push_back("aniso " + std::to_string(mode));
}
// The suffix appears only when a reload is asked for, so \"mipskip 1\" and \"mipskip 1 reload\"
// are different results to a test.
void RecordUploadMipSkip(int skip, bool reload)
{
    gApplied.push_back("mipskip " + std::to_string(skip) + (reload ? " reload" : ""));
}
void RecordResolutionRequest()
{
    gApplied.push_back("resolution");
}

class QualitySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSettingsClasses();
        gHasPreference = false;
        gPreferenceKeys.clear();
        gApplied.clear();
        SetQualityPreferenceReader(&FakePlayerPrefsGetInt);
        QualitySettingsHooks hooks;
        hooks.setAnisotropicMode = &RecordAnisotropicMode;
        hooks.setUploadMipSkip = &RecordUploadMipSkip;
        hooks.requestCurrentResolution = &RecordResolutionRequest;
        SetQualitySettingsHooks(hooks);
    }
    // The hooks are process-wide; without this, later tests would go on calling the recorders of
    // this one.
    void TearDown() override
    {
        SetQualityPreferenceReader(nullptr);
        SetQualitySettingsHooks(QualitySettingsHooks());
    }

    // A manager as loading leaves it: read from the data, then awoken.
    void Load(QualitySettings& target, QualitySettings& source)
    {
        // The three steps follow the order of a real load: the data is read, its values are
        // repaired, and only then does the manager awake and look up the preference. A failed read
        // leaves this helper early but does not stop the calling test.
        ASSERT_TRUE(ReadObjectBytes(target, WriteObjectBytes(source)));
        target.CheckConsistency();
        target.AwakeObject(kDidLoadFromDisk);
    }
};

// The text follows the order of the arguments below, not the stored order: vSyncCount comes before
// the two soft flags here but after them in the data. %g drops trailing zeros, so a distance of 15
// prints as \"15\".
std::string Describe(const QualitySetting& l)
{
    return Format("%d %d %d %d %d %g %d %d %d %d %d %d %d", l.pixelLightCount, l.shadows, l.shadowResolution,
                  l.shadowProjection, l.shadowCascades, double(l.shadowDistance), l.blendWeights, l.textureQuality,
                  l.anisotropicTextures, l.antiAliasing, l.vSyncCount, int(l.softParticles), int(l.softVegetation));
}

} // namespace

TEST_F(QualitySettingsTest, DefaultLevels)
{
    Made<QualitySettings> quality;
    EXPECT_EQ(quality->GetCurrentIndex(), 3);
    EXPECT_EQ(quality->m_DefaultStandaloneQuality, 3);
    EXPECT_EQ(quality->m_DefaultWebPlayerQuality, 3);
    EXPECT_EQ(quality->m_DefaultMobileQuality, 2);
    // One line per level in the order of Describe. Level 3, for example, has 2 pixel lights,
    // shadows 2, shadow resolution 1, projection 1, 2 cascades, distance 40, 2 blend weights,
    // texture quality 0, anisotropic mode 1, no antialiasing, vertical sync 1, soft particles off
    // and soft vegetation on.
    const char* const expected[QualitySettings::kLevelCount] = {
        "0 0 0 1 1 15 1 1 0 0 0 0 0", "0 0 0 1 1 20 2 0 0 0 0 0 0", "1 1 0 1 1 20 2 0 1 0 0 0 0",
        "2 2 1 1 2 40 2 0 1 0 1 0 1", "3 2 2 1 2 70 4 0 2 2 1 1 1", "4 2 2 1 4 150 4 0 2 2 1 1 1",
    };
    for (int i = 0; i < QualitySettings::kLevelCount; ++i)
        EXPECT_EQ(Describe(quality->GetLevel(i)), expected[i]) << "level " << QualitySettings::kLevelNames[i];
}

TEST_F(QualitySettingsTest, LevelComesFromTheDataThenThePreference)
{
    Made<QualitySettings> source;
    // The current level is not among the stored fields, so this 5 must not turn up in the loaded
    // manager; its level comes from the stored default.
    source->SetCurrentIndex(5);

    Made<QualitySettings> loaded;
    Load(*loaded, *source);
    EXPECT_EQ(loaded->GetCurrentIndex(), 2) << "no preference: the mobile default (\"Simple\")";
    ASSERT_EQ(gPreferenceKeys.size(), 1u) << "the preference is read once, when the manager awakes";
    EXPECT_EQ(gPreferenceKeys[0], "MirelGraphicsQuality");

    // Preference and resulting level. Values are held to 0 through 5: 9 gives 5 and -1 gives 0.
    const std::pair<int, int> cases[] = {{9, 5}, {-1, 0}, {4, 4}, {0, 0}};
    for (auto [stored, level] : cases)
    {
        gHasPreference = true;
        gPreference = stored;
        Load(*loaded, *source);
        EXPECT_EQ(loaded->GetCurrentIndex(), level) << "preference " << stored;
    }

    source->m_DefaultMobileQuality = 12;
    gHasPreference = false;
    Load(*loaded, *source);
    EXPECT_EQ(loaded->GetCurrentIndex(), 5) << "an out-of-range default in the data is repaired";
}

TEST_F(QualitySettingsTest, OutOfRangeLevelValuesAreRepaired)
{
    Made<QualitySettings> quality;
    // Each pair holds the value put in and the value expected after CheckConsistency.
    struct Case
    {
        int antiAliasing, antiAliasingRepaired;
        int cascades, cascadesRepaired;
        int weights, weightsRepaired;
    };
    // A value drops to the nearest allowed one below it, or rises to the lowest if there is none
    // below. Antialiasing allows 0, 2, 4 and 8, so 6 becomes 4 and -5 becomes 0; cascades and
    // blend weights allow 1, 2 and 4, so 3 becomes 2 and 0 becomes 1.
    const Case cases[] = {
        {3, 2, 3, 2, 3, 2},  {6, 4, 0, 1, 7, 4}, {16, 8, 9, 4, 0, 1},
        {1, 0, -2, 1, 5, 4}, {8, 8, 4, 4, 4, 4}, {-5, 0, 2, 2, 2, 2},
    };
    for (const Case& c : cases)
    {
        QualitySetting& level = quality->GetLevel(0);
        level.antiAliasing = c.antiAliasing;
        level.shadowCascades = c.cascades;
        level.blendWeights = c.weights;
        quality->CheckConsistency();
        EXPECT_EQ(level.antiAliasing, c.antiAliasingRepaired) << "antiAliasing " << c.antiAliasing;
        EXPECT_EQ(level.shadowCascades, c.cascadesRepaired) << "shadowCascades " << c.cascades;
        EXPECT_EQ(level.blendWeights, c.weightsRepaired) << "blendWeights " << c.weights;
    }

    // The plain ranges are checked on the last level, which also shows that the repair reaches
    // beyond level 0.
    QualitySetting& level = quality->GetLevel(5);
    level.pixelLightCount = -1;
    level.shadows = 3;
    level.shadowResolution = 4;
    level.shadowProjection = -1;
    level.shadowDistance = -10.0f;
    level.textureQuality = 4;
    level.anisotropicTextures = 7;
    level.vSyncCount = 3;
    quality->SetCurrentIndex(6);
    quality->CheckConsistency();
    // Negative values rise to 0 and the others fall to their upper limit, such as shadows 3 to 2
    // and texture quality 4 to 3. The fields not touched above, such as 4 cascades and
    // antialiasing 2, keep their values.
    EXPECT_EQ(Describe(level), "0 2 3 0 4 0 4 3 3 2 2 1 1");
    EXPECT_EQ(quality->GetCurrentIndex(), 5);
}

TEST_F(QualitySettingsTest, ApplyingALevel)
{
    Made<QualitySettings> quality;
    quality->SetCurrentIndex(0);
    // With -1 there is no earlier level to compare with, so the textures are reloaded. The skip of
    // 1 is the texture quality of level 0.
    quality->ApplySettings(-1, false);
    EXPECT_EQ(gApplied, (std::vector<std::string>{"aniso 0", "mipskip 1 reload"}));

    gApplied.clear();
    // Starting from a copy of level 0 leaves texture quality as the only difference between the
    // two levels, so no other field can cause a call.
    quality->GetLevel(1) = quality->GetLevel(0);
    quality->GetLevel(1).textureQuality = 3;
    quality->SetCurrentIndex(1);
    quality->ApplySettings(0, true);
    EXPECT_EQ(gApplied, (std::vector<std::string>{"aniso 0", "mipskip 3 reload"}))
        << "a texture-only change asks for no new surface";

    gApplied.clear();
    // The texture quality still differs from level 0 as well, which is why the reload shows up
    // again next to the resolution request.
    quality->GetLevel(1).vSyncCount = 2;
    quality->ApplySettings(0, true);
    EXPECT_EQ(gApplied, (std::vector<std::string>{"aniso 0", "mipskip 3 reload", "resolution"}))
        << "a vertical-sync change asks for the current resolution again";

    gApplied.clear();
    quality->GetLevel(1) = quality->GetLevel(0);
    // Antialiasing differs from level 0, yet with false as the second argument only the
    // anisotropic and mip skip calls are made.
    quality->GetLevel(1).antiAliasing = 4;
    quality->ApplySettings(0, false);
    EXPECT_EQ(gApplied.size(), 2u) << "cheap application never touches the surface";

    SetQualitySettingsHooks(QualitySettingsHooks());
    quality->ApplySettings(0, true); // nothing installed: nothing to drive, no crash
}

TEST_F(QualitySettingsTest, StoredForm)
{
    Made<QualitySettings> quality;
    TypeTree tree;
    BuildTypeTree(*quality, tree);
    EXPECT_EQ(tree.m_Version, 3);
    std::vector<std::string> expected = {
        "Base:GlobalGameManager:0",           "m_DefaultStandaloneQuality:int:2048",
        "m_DefaultWebPlayerQuality:int:2048", "m_DefaultMobileQuality:int:2048",
        "m_EditorQuality:int:2048",
    };
    for (const char* name : QualitySettings::kLevelNames)
        expected.push_back(std::string(name) + ":QualitySetting:2048");
    EXPECT_EQ(TypeTreeFields(tree), expected) << tree.DebugString();

    const TypeTree* level = tree.FindByPath("Beautiful");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_Version, 2);
    // The last of the two bools carries the alignment flag, which brings the stream back to four
    // bytes before vSyncCount.
    const std::string aligned = std::to_string(2048 | 0x1 | kAlignBytesFlag);
    const std::vector<std::string> fields = {
        "pixelLightCount:int:2048",
        "shadows:int:2048",
        "shadowResolution:int:2048",
        "shadowProjection:int:2048",
        "shadowCascades:int:2048",
        "shadowDistance:float:2048",
        "blendWeights:int:2048",
        "textureQuality:int:2048",
        "anisotropicTextures:int:2048",
        "antiAliasing:int:2048",
        "softParticles:bool:2048",
        "softVegetation:bool:" + aligned,
        "vSyncCount:int:" + std::to_string(2048 | kAlignBytesFlag),
    };
    EXPECT_EQ(TypeTreeFields(*level), fields) << tree.DebugString();

    quality->GetLevel(4).shadowDistance = 99.5f;
    quality->GetLevel(4).softVegetation = false;
    const std::vector<unsigned char> bytes = WriteObjectBytes(*quality);
    // Four ints take 16 bytes. Each of the six levels takes ten four-byte values, two bools padded
    // to 4 and vSyncCount, so 48; the total is 304.
    EXPECT_EQ(bytes.size(), 16u + 6 * (10 * 4 + 4 + 4));
    Made<QualitySettings> copy;
    copy->Reset();
    // Level 4 is overwritten with a bare setting, so that only the bytes can bring back the
    // changed distance and flag. The other levels hold their defaults on both sides.
    copy->GetLevel(4) = QualitySetting();
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    for (int i = 0; i < QualitySettings::kLevelCount; ++i)
        EXPECT_EQ(Describe(copy->GetLevel(i)), Describe(quality->GetLevel(i))) << "level " << i;
}
