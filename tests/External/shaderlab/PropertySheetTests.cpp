/*
 * Checks how shader property values are stored, copied and looked up, down to the 4x4 matrix that
 * places a texture. Tests write into a PropertySheet, into the sheet from GetGlobalProperties or
 * into the fixture's built-in values, then read back through lookup functions such as GetFloat,
 * GetVector and GetTexEnv. Texture entries tie the parts together: each points at a TexEnv and at
 * vectors kept elsewhere, so many checks compare addresses rather than values. The fixture has to
 * install its built-in values before a lookup and withdraw them afterwards, because the library
 * keeps only a pointer to them.
 */
#include "External/shaderlab/Library/BuiltinShaderParamValues.h"
#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/ParsedProperty.h"
#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "External/shaderlab/Library/VectorVal.h"
#include "Runtime/Utilities/LayerState.h"

#include <gtest/gtest.h>

namespace Mirel
{
namespace
{

using ShaderLab::PropertySheet;
using ShaderLab::TexEnv;
using ShaderLab::TextureProperty;

// The shader language's globals and a set of built-in values installed as
// the device would.
class PropertySheetTest : public ::testing::Test
{
protected:
    // The language is reset first, then the built-in values are installed, so a test body starts
    // with both in place.
    void SetUp() override
    {
        ResetLayerStateForTests("shader language");
        SetBuiltinShaderParamValues(&builtins);
    }
    // The installed pointer refers to a member of this fixture, so it is withdrawn here, before
    // the fixture is destroyed and the pointer would dangle.
    void TearDown() override { SetBuiltinShaderParamValues(nullptr); }
    static int ID(const char* name) { return GetPropertyID(name); }

    // Tests change what a built-in name resolves to by writing here directly. No second install
    // call is needed, since the lookups read through the pointer.
    BuiltinShaderParamValues builtins;
};

void ExpectVector(const Vector4f& actual, float x, float y, float z, float w, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, x) << what;
    EXPECT_FLOAT_EQ(actual.y, y) << what;
    EXPECT_FLOAT_EQ(actual.z, z) << what;
    EXPECT_FLOAT_EQ(actual.w, w) << what;
}

// (u, v) through the texture matrix.
void ExpectMaps(const TexEnv& texEnv, float u, float v, float expectedU, float expectedV)
{
    // Texture coordinates are treated as (u, v, 0, 1): column 3 is the translation and column 2 is
    // left out because its factor is zero.
    const Matrix4x4f& m = texEnv.GetMatrix();
    float outU = m.Get(0, 0) * u + m.Get(0, 1) * v + m.Get(0, 3);
    float outV = m.Get(1, 0) * u + m.Get(1, 1) * v + m.Get(1, 3);
    EXPECT_NEAR(outU, expectedU, 1e-5f) << "u of (" << u << ", " << v << ")";
    EXPECT_NEAR(outV, expectedV, 1e-5f) << "v of (" << u << ", " << v << ")";
}

TEST(BuiltinShaderParamValues, ResetLeavesZerosButTheLightPositions)
{
    BuiltinShaderParamValues values;
    values.vectors[60] = Vector4f(1, 2, 3, 4);
    values.Reset();
    for (int i = 0; i < kBuiltinVectorCount; ++i)
    {
        // Vectors 4 to 7 come out of Reset as (1, 0, 0, 0), the others as all zeros. Vector 60 was
        // filled beforehand to show that Reset really overwrites old contents.
        float x = (i >= 4 && i <= 7) ? 1.0f : 0.0f;
        ExpectVector(values.vectors[i], x, 0, 0, 0, "built-in vector");
    }
    // A reset matrix is all zeros, not identity, so even its diagonal reads 0.
    EXPECT_EQ(values.matrices[7].Get(0, 0), 0.0f);
    EXPECT_EQ(values.texEnvs[3].GetAssignedTextureID(), 0);
}

TEST(TexEnv, PlacementFoldsIntoTheMatrix)
{
    TexEnv nearOne;
    // The scale differs from 1 by about 5e-7, which a float can still represent. The exact
    // comparison below therefore passes only if the setter snaps near-identity values to 1.
    nearOne.SetScale(1.0000005f, 1.0f);
    EXPECT_TRUE(nearOne.IsIdentity());
    EXPECT_EQ(nearOne.GetPlacement(TexEnv::kPlacementScaleX), 1.0f);

    TexEnv rotated;
    rotated.SetPivot(0.5f, 0.5f);
    rotated.SetRotation(90.0f);
    EXPECT_FALSE(rotated.IsIdentity());
    // Relative to the pivot, this rotation takes (x, y) to (y, -x). The corner (0, 0) is (-0.5,
    // -0.5) from the pivot, turns into (-0.5, 0.5) and lands on (0, 1).
    ExpectMaps(rotated, 0, 0, 0, 1);
    ExpectMaps(rotated, 1, 0, 0, 0);

    TexEnv placed;
    placed.SetScale(2, 3);
    placed.SetOffset(0.25f, 0.5f);
    // Scale applies before offset: 1 * 2 + 0.25 = 2.25 and 1 * 3 + 0.5 = 3.5.
    ExpectMaps(placed, 1, 1, 2.25f, 3.5f);
    placed.SetOffset(0.0000001f, 0);
    // The new offset replaces the old one instead of adding to it, while the scale stays.
    // ExpectMaps tolerates 1e-5, so this line alone does not tell an offset of 1e-7 from zero.
    ExpectMaps(placed, 1, 1, 2, 3);

    TexEnv component;
    component.SetPivot(0.5f, 0.5f);
    component.SetPlacementComponent(TexEnv::kPlacementOffsetX, 0.5f);
    EXPECT_FALSE(component.IsIdentity());
    ExpectMaps(component, 0, 0, 0.5f, 0); // without rotation the pivot does not apply

    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 3) = 7;
    // An explicit matrix takes the place of the one built from the placement: the earlier x offset
    // of 0.5 is gone and only the translation of 7 remains.
    component.SetMatrix(matrix);
    ExpectMaps(component, 0, 0, 7, 0);
    // Resetting the placement also discards the matrix set explicitly above, so coordinates pass
    // through unchanged.
    component.ResetPlacement();
    EXPECT_TRUE(component.IsIdentity());
    ExpectMaps(component, 0.3f, 0.6f, 0.3f, 0.6f);
    // An ID of -1 means that no matrix property is attached.
    EXPECT_EQ(component.GetMatrixPropertyID(), -1);
}

TEST_F(PropertySheetTest, TexEnvFromAParsedTextureProperty)
{
    ParsedTextureProperty parsed;
    parsed.defaultName = "white";
    parsed.dimension = kTexDimensionCube;
    parsed.texGen = ShaderLab::kTexGenCubeReflect;
    parsed.matrixName = "_Proj";
    TexEnv texEnv(parsed);
    // The default texture is kept as a property ID rather than as a string, so it is compared with
    // the interned name.
    EXPECT_EQ(texEnv.GetDefaultTextureName(), ID("white"));
    EXPECT_EQ(texEnv.GetMatrixPropertyID(), ID("_Proj"));
    EXPECT_FALSE(texEnv.IsIdentity()) << "a matrix property makes the matrix unknown";
    EXPECT_EQ(texEnv.GetTexGen(), ShaderLab::kTexGenCubeReflect);
    EXPECT_EQ(texEnv.GetBoundDimension(), kTexDimensionCube);
    EXPECT_EQ(texEnv.GetDeclaredDimension(), kTexDimensionCube);
}

TEST_F(PropertySheetTest, TexturePropertiesHaveCompanionVectors)
{
    PropertySheet sheet;
    TextureProperty& property = sheet.GetOrCreateTextureProperty(ID("_MainTex"));
    // The companions are ordinary vector entries of the sheet, found under the texture's name plus
    // a suffix. The entry and the sheet must share one vector, so that a change through either is
    // seen by both; hence the pointer comparisons.
    const Vector4f* scaleOffset = sheet.FindVector(ID("_MainTex_ST"));
    const Vector4f* texelSize = sheet.FindVector(ID("_MainTex_TexelSize"));
    ASSERT_TRUE(scaleOffset);
    ASSERT_TRUE(texelSize);
    EXPECT_EQ(property.scaleOffset, scaleOffset);
    EXPECT_EQ(property.texelSize, texelSize);
    // The _ST vector holds scale x, scale y, offset x, offset y, so the default of 1, 1, 0, 0
    // leaves coordinates alone.
    ExpectVector(*scaleOffset, 1, 1, 0, 0, "_ST");
    ExpectVector(*texelSize, 1, 1, 1, 1, "_TexelSize");

    // A built-in texture's texel size is a built-in vector.
    TextureProperty& white = sheet.GetOrCreateTextureProperty(ID("white"));
    // For a built-in name the entry points straight into the installed built-in values, and the
    // sheet gets no _TexelSize entry of its own.
    EXPECT_EQ(white.texelSize, &builtins.vectors[61]);
    EXPECT_FALSE(sheet.FindVector(ID("white_TexelSize")));

    // Component 2 is the x offset. The check reads through the pointer fetched before "white" was
    // added, so companion vectors must keep their address while the sheet gains properties.
    sheet.SetTextureScaleOffsetComponent(ID("_MainTex"), 2, 0.25f);
    ExpectVector(*scaleOffset, 1, 1, 0.25f, 0, "_ST after setting the x offset");
    EXPECT_EQ(sheet.GetMemoryFootprint(), 3 * 20 + 2 * 16 + 96);
}

TEST_F(PropertySheetTest, CopiesOwnTheirTextureEntriesAndCompanions)
{
    PropertySheet source;
    source.SetFloat(ID("_Shininess"), 0.5f);
    source.SetVector(ID("_Color"), Vector4f(1, 0, 0, 1));
    TextureProperty& property = source.GetOrCreateTextureProperty(ID("_MainTex"));
    property.texEnv->SetTexGen(ShaderLab::kTexGenSphereMap);
    *property.scaleOffset = Vector4f(2, 2, 0.5f, 0.5f);

    PropertySheet copy;
    copy.CopyFrom(source);
    const TextureProperty* copied = copy.FindTextureProperty(ID("_MainTex"));
    ASSERT_TRUE(copied);
    // Sharing the environment would let a change in one sheet show up in the other, so the copy
    // needs its own object with the same settings.
    EXPECT_NE(copied->texEnv, property.texEnv);
    EXPECT_EQ(copied->texEnv->GetTexGen(), ShaderLab::kTexGenSphereMap);
    // The copied entry has to point at the vector inside the copy. Had the source's pointer been
    // carried over, the write of 9s below would show through it.
    EXPECT_EQ(copied->scaleOffset, copy.FindVector(ID("_MainTex_ST"))) << "the copy's own vector entry";
    ExpectVector(*copied->scaleOffset, 2, 2, 0.5f, 0.5f, "copied _ST");
    *property.scaleOffset = Vector4f(9, 9, 9, 9);
    ExpectVector(*copied->scaleOffset, 2, 2, 0.5f, 0.5f, "the copy keeps its value");
    EXPECT_FLOAT_EQ(*copy.FindFloat(ID("_Shininess")), 0.5f);
    EXPECT_TRUE(copy.HasProperty(ID("_Color")));
}

TEST_F(PropertySheetTest, ValuesResolveFromTheSheetTheGlobalSheetOrNeutralValues)
{
    builtins.vectors[57] = Vector4f(12, 0, 0, 0);
    PropertySheet sheet;
    sheet.SetFloat(ID("mirel_FogStart"), 99); // a built-in name never reads a sheet
    // A float read of a built-in vector gives its x component, here 12, and the 99 stored in the
    // sheet under the same name is ignored.
    EXPECT_FLOAT_EQ(ShaderLab::GetFloat(&sheet, ID("mirel_FogStart")), 12);

    ShaderLab::GetGlobalProperties()->SetFloat(ID("_Global"), 3);
    sheet.SetFloat(ID("_Own"), 4);
    // The sheet lacks this name, so the global sheet supplies the 3. A name found in neither, or
    // an ID of -1, reads as 0.
    EXPECT_FLOAT_EQ(ShaderLab::GetFloat(&sheet, ID("_Global")), 3);
    EXPECT_FLOAT_EQ(ShaderLab::GetFloat(&sheet, ID("_Own")), 4);
    EXPECT_FLOAT_EQ(ShaderLab::GetFloat(&sheet, ID("_Nowhere")), 0);
    EXPECT_FLOAT_EQ(ShaderLab::GetFloat(&sheet, -1), 0);

    ExpectVector(ShaderLab::GetVector(&sheet, -1), 0, 0, 0, 0, "vector of -1");
    const Matrix4x4f& nowhere = ShaderLab::GetMatrix(&sheet, ID("_Unset"));
    // The fallback is returned by reference to the shared identity matrix, not as a copy, so the
    // address itself is checked.
    EXPECT_EQ(&nowhere, &Matrix4x4f::identity);
    builtins.matrices[7].SetIdentity();
    builtins.matrices[7].Get(0, 3) = 5;
    EXPECT_EQ(ShaderLab::GetMatrix(&sheet, ID("_Projector")).Get(0, 3), 5);

    ShaderLab::VectorVal color(0.5f, 0, 0, 1);
    // Each component may name its own property. Only the second one does, so its constant 0
    // becomes 4 and the other constants stay.
    color.val[1].id = ID("_Own");
    ExpectVector(ShaderLab::Resolve(&sheet, color), 0.5f, 4, 0, 1, "components with a property");
    // Once the value as a whole has an ID, the constants and the component's property are both
    // disregarded.
    color.id = ID("mirel_FogStart");
    ExpectVector(ShaderLab::Resolve(&sheet, color), 12, 0, 0, 0, "a whole-vector ID wins");
}

TEST_F(PropertySheetTest, TextureLookupFallsBackToTheDefaultNameTheGlobalSheetAndTheDefaultEnvironment)
{
    builtins.texEnvs[0].SetTexture(42, 2, nullptr); // the built-in white texture
    PropertySheet sheet;
    ParsedTextureProperty parsed;
    parsed.defaultName = "white";
    parsed.dimension = kTexDimension2D;
    TextureProperty& property = sheet.GetOrCreateTextureProperty(ID("_MainTex"));
    *property.texEnv = TexEnv(parsed);
    // The property has a default name but no texture, so the lookup returns the built-in
    // environment itself and not the property's own.
    EXPECT_EQ(ShaderLab::GetTexEnv(&sheet, ID("_MainTex"), 2), &builtins.texEnvs[0])
        << "a property without texture draws its default-name texture";

    // Assigning texture 0 makes the environment take over the texture its default name has at that
    // moment, which is 42.
    property.texEnv->SetTexture(0, 2, property.scaleOffset);
    EXPECT_EQ(property.texEnv->GetEffectiveTextureID(), 42) << "the default name's texture at assignment";

    TexEnv* other = ShaderLab::GetGlobalProperties()->GetOrCreateTextureProperty(ID("_Other")).texEnv;
    other->SetTexture(7, 2, nullptr);
    EXPECT_EQ(ShaderLab::GetTexEnv(&sheet, ID("_Other"), 2), other);
    // The found texture has dimension 2 but 4 was asked for, so the lookup yields the default
    // environment for 4 instead of a mismatched texture.
    EXPECT_EQ(ShaderLab::GetTexEnv(&sheet, ID("_Other"), 4), ShaderLab::GetDefaultTexEnv(4))
        << "a 2D texture is no cubemap";
    EXPECT_EQ(ShaderLab::GetTexEnv(&sheet, ID("_Other"), 5), other) << "dimension 5 takes any";
    EXPECT_EQ(ShaderLab::GetTexEnv(&sheet, ID("_Missing"), 3), ShaderLab::GetDefaultTexEnv(3));

    int dimension = 0;
    int texGen = 0;
    ShaderLab::GetTexEnvInfo(&sheet, ID("_Other"), &dimension, &texGen);
    EXPECT_EQ(dimension, 2);
    EXPECT_EQ(texGen, 0);
    ShaderLab::GetTexEnvInfo(&sheet, ID("_Missing"), &dimension, &texGen);
    // Unlike GetTexEnv, which substitutes a default environment, this query reports a missing
    // property as -1 in both outputs.
    EXPECT_EQ(dimension, -1);
    EXPECT_EQ(texGen, -1);
}

TEST_F(PropertySheetTest, TextureStagesFindTheirEnvironmentAndMatrixProperty)
{
    PropertySheet sheet;
    TexEnv* texEnv = sheet.GetOrCreateTextureProperty(ID("_MainTex")).texEnv;
    texEnv->SetTexture(9, kTexDimensionCube, nullptr);
    ShaderLab::TextureBinding binding;
    binding.texturePropertyID = ID("_MainTex");
    EXPECT_EQ(ShaderLab::GetBindingTexEnv(binding, &sheet), texEnv) << "a stage takes any dimension";
    EXPECT_TRUE(texEnv->IsIdentity());
    binding.matrixPropertyID = ID("_Mat");
    // The call matters for its side effect, so the result is dropped: it stores the binding's
    // matrix property in the environment, which from then on no longer counts as identity.
    ShaderLab::GetBindingTexEnv(binding, &sheet);
    EXPECT_EQ(texEnv->GetMatrixPropertyID(), ID("_Mat"));
    EXPECT_FALSE(texEnv->IsIdentity());
}

TEST_F(PropertySheetTest, DefaultEnvironmentsHaveTheirDimensionAndNoTexture)
{
    for (int dimension = 0; dimension <= 5; ++dimension)
    {
        TexEnv* texEnv = ShaderLab::GetDefaultTexEnv(dimension);
        ASSERT_TRUE(texEnv);
        EXPECT_EQ(texEnv->GetBoundDimension(), dimension);
        EXPECT_EQ(texEnv->GetDeclaredDimension(), dimension);
        EXPECT_EQ(texEnv->GetAssignedTextureID(), 0);
    }
    // The largest int as maximum means that no sub-shader is excluded by its level of detail.
    EXPECT_EQ(ShaderLab::GetGlobalMaximumLOD(), 2147483647);
    EXPECT_STREQ(ShaderLab::GetTextureDimensionName(4), "cubemap");
}

} // namespace
} // namespace Mirel
