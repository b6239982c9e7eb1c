// Sampler settings: defaults, repair of values from files, the anisotropy a
// texture is applied with, and the engine-wide limits.

#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/TexturesState.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "support/LogCapture.h"
#include "support/TransferRoundTrip.h"

#include <gtest/gtest.h>

using namespace Mirel;

namespace
{

// SetAnisoLimits writes the shared gTexturesState, so each test ends by resetting that layer;
// limits left behind would change the anisotropy computed in the next one.
class TextureSettingsTest : public ::testing::Test
{
protected:
    void TearDown() override { ResetLayerStateForTests("textures"); }
};

GLTextureSettings Settings(int filter, int aniso)
{
    GLTextureSettings settings;
    settings.m_FilterMode = filter;
    settings.m_Aniso = aniso;
    return settings;
}

} // namespace

TEST_F(TextureSettingsTest, DefaultsAndRepair)
{
    GLTextureSettings settings;
    EXPECT_EQ(settings.m_FilterMode, 1);
    EXPECT_EQ(settings.m_Aniso, 1);
    EXPECT_EQ(settings.m_MipBias, 0.0f);
    EXPECT_EQ(settings.m_WrapMode, 0);

    settings.m_FilterMode = 7;
    settings.m_WrapMode = -3;
    settings.m_Aniso = 99;
    settings.m_MipBias = -2.5f;
    // Only the two mode numbers are repaired: 7 comes down to 2 and -3 goes up to 0, while
    // anisotropy and mip bias pass through.
    settings.CheckConsistency();
    EXPECT_EQ(settings.m_FilterMode, 2);
    EXPECT_EQ(settings.m_WrapMode, 0);
    EXPECT_EQ(settings.m_Aniso, 99) << "limited when applied, never stored";
    EXPECT_EQ(settings.m_MipBias, -2.5f);
}

TEST_F(TextureSettingsTest, AnisotropyUnderEachModesLimits)
{
    struct Case
    {
        int minimum, maximum, filter, aniso, expected;
        const char* what;
    };
    // Point filtering or an anisotropy of 0 gives 1 even under a minimum of 9. Otherwise the value
    // is held between the limits: 1 becomes 9 under 9 to 16, and 32 becomes 16 under 1 to 16.
    const Case cases[] = {
        {9, 16, 1, 1, 9, "forced: raised to the minimum"},
        {1, 1, 2, 8, 1, "off: every texture 1"},
        {1, 16, 1, 32, 16, "per texture: held to 16"},
        {1, 16, 1, 4, 4, "per texture: as asked"},
        {9, 16, 0, 8, 1, "point filtering"},
        {9, 16, 1, 0, 1, "no anisotropy asked for"},
    };
    for (const Case& c : cases)
    {
        // The limits are engine-wide and not an argument of CalculateAnisotropy, so they have to
        // be set before it is called.
        GLTextureSettings::SetAnisoLimits(c.minimum, c.maximum);
        EXPECT_EQ(Settings(c.filter, c.aniso).CalculateAnisotropy(), c.expected) << c.what;
    }
}

TEST_F(TextureSettingsTest, LimitsOutsideOneToSixteenAreReportedAndKept)
{
    LogCapture log;
    GLTextureSettings::SetAnisoLimits(0, 17);
    EXPECT_EQ(gTexturesState->userMinAniso, 0);
    EXPECT_EQ(gTexturesState->userMaxAniso, 17);
    const std::vector<CapturedLogMessage> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, "gUserMinAniso < 1");
    // The reported line and file are compared too, so a change to the reporting code has to keep
    // 14 and 15.
    EXPECT_EQ(messages[0].line, 14);
    EXPECT_EQ(messages[1].message, "gUserMaxAniso > 16");
    EXPECT_EQ(messages[1].line, 15);
    EXPECT_EQ(messages[1].file, "Runtime/Graphics/TextureSettings");
    EXPECT_EQ(messages[1].mode, kLogModeError);
}

TEST_F(TextureSettingsTest, FieldsInTransferOrder)
{
    GLTextureSettings settings;
    TypeTree tree;
    TypeTreeTransfer describe(tree);
    describe.Transfer(settings, "m_TextureSettings");
    EXPECT_EQ(tree.m_Type, "GLTextureSettings");
    // The list is compared whole and in order, so adding, dropping, renaming or reordering a
    // serialized field fails here.
    EXPECT_EQ(TypeTreeFields(tree), (std::vector<std::string>{"m_FilterMode:int:0", "m_Aniso:int:0",
                                                              "m_MipBias:float:0", "m_WrapMode:int:0"}));
}
