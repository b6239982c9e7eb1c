/*
 * Checks how shader property names turn into integer IDs and back. Built-in names have fixed IDs
 * made of a tag in the top bits and an index into a built-in table, while other names take the
 * next sequence number at first use. The name tables belong to the "shader language" layer state,
 * which the fixture resets around each of its tests, but the sequence counter outlives the reset.
 * Expected ordinary IDs are therefore written relative to one read in the same test.
 */
#include "External/shaderlab/Library/BuiltinShaderParamNames.h"
#include "External/shaderlab/Library/FastPropertyName.h"
#include "Runtime/Utilities/LayerState.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirel
{
namespace
{

// Each test starts with empty name tables. Ordinary IDs are handed out once
// per process, so a test reads them from a first name of its own.
class FastPropertyNameTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetLayerStateForTests("shader language"); }
    void TearDown() override { ResetLayerStateForTests("shader language"); }
};

TEST_F(FastPropertyNameTest, BuiltinNamesGetTaggedIDs)
{
    // The printed name differs from the name looked up where that is an alias: both get the
    // target's ID, and the ID prints as the target.
    struct NameCase
    {
        const char* name;
        unsigned id;
        const char* printed;
    };
    // The tag tells the table: 0x40000000 for vectors, 0x80000000 for matrices, 0xC0000000 for
    // textures. 0x40000049 is thus vector 73 (0x49), the index under which the table test below
    // finds _GUIClipTexture_TexelSize.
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
        // The index is a signed int, so matrix and texture IDs are negative in it; the cast lets
        // them compare with the hexadecimal values.
        EXPECT_EQ(static_cast<unsigned>(id.index), c.id) << c.name;
        EXPECT_STREQ(id.GetName(), c.printed) << c.name;
        EXPECT_TRUE(id.IsBuiltin()) << c.name;
    }
    // This takes one sequence number before the built-in names are asked for again. Had any of
    // them used one too, _MainTex would land past before + 1.
    const int before = GetPropertyID("_Before");
    for (const NameCase& c : cases)
        GetPropertyID(c.name);
    EXPECT_EQ(GetPropertyID("_MainTex"), before + 1) << "built-in names take no sequence number";
}

TEST_F(FastPropertyNameTest, OrdinaryNamesAreNumberedInFirstUseOrderAndCaseSensitively)
{
    const int first = GetPropertyID("_MainTex");
    EXPECT_EQ(GetPropertyID("_Color"), first + 1);
    EXPECT_EQ(GetPropertyID("_MainTex"), first) << "a second registration gives the same ID";
    EXPECT_EQ(GetPropertyID("White"), first + 2) << "\"White\" is an ordinary name";
    EXPECT_EQ(static_cast<unsigned>(GetPropertyID("white")), 0xC0000000u);
    FastPropertyName id;
    id.index = first + 1;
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
    // A vector tag with an index that has no name behind it: the tag alone does not make an ID
    // printable.
    madeUp.index = static_cast<int>(0x40000000u | 500);
    EXPECT_STREQ(madeUp.GetName(), "<noninit>");
}

TEST_F(FastPropertyNameTest, AFreshStateKeepsTheSequenceCounting)
{
    const int first = GetPropertyID("_A");
    ResetLayerStateForTests("shader language");
    FastPropertyName old;
    old.index = first;
    EXPECT_STREQ(old.GetName(), "<noninit>") << "the names went with the state";
    EXPECT_EQ(GetPropertyID("_B"), first + 1) << "IDs stay unique for the whole process";
    // A name known before the reset does not get its old ID back: it counts as new and takes the
    // number after _B.
    EXPECT_EQ(GetPropertyID("_A"), first + 2);
}

TEST(BuiltinShaderParamNames, SearchesAnswerAliasTargetsAndWriteOnlyOnAHit)
{
    int index = -7;
    EXPECT_TRUE(GetBuiltinVectorParamIndex("glstate_light0_attenuation", &index));
    // The alias resolves to its target's index. The four lights' attenuations lie in a row, so
    // light 0 at 12 agrees with light 3 at 15 (0x4000000F) above.
    EXPECT_EQ(index, 12);
    EXPECT_FALSE(GetBuiltinVectorParamIndex("_Nothing", &index));
    EXPECT_EQ(index, 12);
    // The index pointer may be null when only the presence of a name matters.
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
    // _Projector is a built-in matrix with a tagged ID, yet it has no entry among the state
    // matrices, so the call is refused and the entries checked below stay at -1.
    EXPECT_FALSE(BindBuiltinStateMatrix(&bindings, "_Projector", 1, 4, 4)) << "not a fixed-function matrix";
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(bindings.entries[i].registerIndex, -1) << i;
    const int before = GetPropertyID("_BeforeStateMatrix");
    EXPECT_EQ(GetPropertyID("glstate_matrix_mvp"), before + 1) << "state matrices get no tag";
}

} // namespace
} // namespace Mirel
