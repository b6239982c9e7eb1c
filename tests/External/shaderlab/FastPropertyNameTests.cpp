#include "External/shaderlab/Library/BuiltinShaderParamNames.h"
#include "External/shaderlab/Library/FastPropertyName.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirel
{
namespace
{

class FastPropertyNameTest : public ::testing::Test
{
protected:
    void SetUp() override { FastPropertyName::ResetForTests(); }
    void TearDown() override { FastPropertyName::ResetForTests(); }
};

TEST_F(FastPropertyNameTest, BuiltinNamesGetTaggedIDs)
{
    struct NameCase
    {
        const char* name;
        unsigned id;
        const char* printed;
    };
    const NameCase cases[] = {
        {"mirel_FogColor", 0x4000003Cu, "mirel_FogColor"},
        {"_Projector", 0x80000007u, "_Projector"},
        {"bump", 0xC0000007u, "bump"},
        {"white", 0xC0000000u, "white"},
        {"glstate_light1_diffuse", 0x40000001u, "mirel_LightColor1"},
        {"glstate_light2_position", 0x40000006u, "mirel_LightPosition2"},
        {"glstate_light3_attenuation", 0x4000000Fu, "mirel_LightAtten3"},
        {"mirel_World2Shadow0", 0x80000002u, "_World2Shadow"},
        {"mirel_World2Shadow3", 0x80000005u, "_World2Shadow3"},
        {"_LightTextureB0_TexelSize", 0x40000048u, "_LightTextureB0_TexelSize"},
        {"_GUIClipTexture_TexelSize", 0x40000049u, "_GUIClipTexture_TexelSize"},
        {"mirel_LightmapInd", 0xC000000Au, "mirel_LightmapInd"},
    };
    for (const NameCase& c : cases)
    {
        FastPropertyName id;
        id.Init(c.name);
        EXPECT_EQ(static_cast<unsigned>(id.index), c.id) << c.name;
        EXPECT_STREQ(id.GetName(), c.printed) << c.name;
        EXPECT_TRUE(id.IsBuiltin()) << c.name;
    }
    FastPropertyName first;
    first.Init("_MainTex");
    EXPECT_EQ(first.index, 0) << "built-in names take no sequence number";
}

TEST_F(FastPropertyNameTest, OrdinaryNamesAreNumberedInFirstUseOrderAndCaseSensitively)
{
    EXPECT_EQ(GetPropertyID("_MainTex"), 0);
    EXPECT_EQ(GetPropertyID("_Color"), 1);
    EXPECT_EQ(GetPropertyID("_MainTex"), 0) << "a second registration gives the same ID";
    EXPECT_EQ(GetPropertyID("White"), 2) << "\"White\" is an ordinary name";
    EXPECT_EQ(static_cast<unsigned>(GetPropertyID("white")), 0xC0000000u);
    FastPropertyName id;
    id.index = 1;
    EXPECT_STREQ(id.GetName(), "_Color");
    EXPECT_FALSE(id.IsBuiltin());
}

TEST_F(FastPropertyNameTest, UnknownIDsPrintAsNonInit)
{
    FastPropertyName none;
    EXPECT_EQ(none.index, -1);
    EXPECT_STREQ(none.GetName(), "<noninit>");
    FastPropertyName never;
    never.index = 12345;
    EXPECT_STREQ(never.GetName(), "<noninit>");
    FastPropertyName madeUp;
    madeUp.index = static_cast<int>(0x40000000u | 500);
    EXPECT_STREQ(madeUp.GetName(), "<noninit>");
}

TEST_F(FastPropertyNameTest, CleanupKeepsTheSequenceCounting)
{
    EXPECT_EQ(GetPropertyID("_A"), 0);
    FastPropertyName::Cleanup();
    EXPECT_EQ(GetPropertyID("_B"), 1) << "IDs stay unique for the whole run";
    EXPECT_EQ(GetPropertyID("_A"), 2);
}

TEST(BuiltinShaderParamNames, SearchesAnswerAliasTargetsAndWriteOnlyOnAHit)
{
    int index = -7;
    EXPECT_TRUE(GetBuiltinVectorParamIndex("glstate_light0_attenuation", &index));
    EXPECT_EQ(index, 12);
    EXPECT_FALSE(GetBuiltinVectorParamIndex("_Nothing", &index));
    EXPECT_EQ(index, 12);
    EXPECT_TRUE(GetBuiltinMatrixParamIndex("mirel_World2Shadow", nullptr));
    EXPECT_TRUE(GetBuiltinTexParamIndex("greyscaleRamp", &index));
    EXPECT_EQ(index, 6);
    EXPECT_FALSE(GetBuiltinTexParamIndex("_LightTextureB0", &index));
    EXPECT_STREQ(GetBuiltinVectorParamName(73), "_GUIClipTexture_TexelSize");
    EXPECT_STREQ(GetBuiltinMatrixParamName(11), "_LightMatrix0");
}

TEST(BuiltinShaderParamNames, StateMatricesBindByName)
{
    BuiltinStateMatrixBindings bindings;
    EXPECT_EQ(bindings.entries[0].registerIndex, -1);
    EXPECT_TRUE(BindBuiltinStateMatrix(&bindings, "glstate_matrix_texture7", 12, 4, 3));
    EXPECT_EQ(bindings.entries[14].registerIndex, 12);
    EXPECT_EQ(bindings.entries[14].rows, 4);
    EXPECT_EQ(bindings.entries[14].columns, 3);
    EXPECT_FALSE(BindBuiltinStateMatrix(&bindings, "_Projector", 1, 4, 4)) << "not a fixed-function matrix";
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(bindings.entries[i].registerIndex, -1) << i;
    FastPropertyName::ResetForTests();
    EXPECT_EQ(GetPropertyID("glstate_matrix_mvp"), 0) << "state matrices get no tag";
    FastPropertyName::ResetForTests();
}

} // namespace
} // namespace Mirel
