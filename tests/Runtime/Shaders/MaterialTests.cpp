// Materials: saved values over the shader's defaults, the stored form, the
// pass drawn with a texture, renderers' own copies, property blocks, and a
// material without shader drawing magenta.

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Filters/Mesh/DrawMeshSubset.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Graphics/PropertySheetTextures.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/CubeMesh.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShaderDeviceTest.h"
#include "tests/support/TransferRoundTrip.h"

using namespace Mirel;

namespace
{

// The tests below lean on the values in this source: a red default colour, a shininess of 0.25, a
// white default texture and a queue of Transparent+5. The single pass multiplies texture by
// colour, so a drawn pixel shows which of the two values reached the device.
const char kColoredShader[] = "Shader \"Test/Colored\" {\n"
                              "  Properties {\n"
                              "    _Color (\"Colour\", Color) = (1, 0, 0, 1)\n"
                              "    _Shininess (\"Shininess\", Range (0, 1)) = 0.25\n"
                              "    _MainTex (\"Base\", 2D) = \"white\" {}\n"
                              "  }\n"
                              "  SubShader {\n"
                              "    Tags { \"Queue\" = \"Transparent+5\" }\n"
                              "    Pass { Cull Off\n"
                              "      SetTexture [_MainTex] { constantColor [_Color] combine texture * constant }\n"
                              "    }\n"
                              "  }\n"
                              "}\n";

const ColorRGBA32 kMaterialRed(255, 0, 0, 255);
const ColorRGBA32 kGreen(0, 255, 0, 255);

// Shared helpers for the material tests. Tests start either from MakeMaterial, whose property
// sheet is not built yet, or from Material::CreateMaterial, which hands back a material with its
// shader's properties already saved and usable.
class MaterialTest : public ShaderDeviceTest
{
protected:
    // Assigns the shader but does not build the properties, so a test can write saved values first
    // and then watch BuildProperties merge them with the shader's defaults.
    Material* MakeMaterial(Shader* shader)
    {
        Material* material = static_cast<Material*>(Object::Produce(Material::kClassID));
        material->SetShader(shader);
        return material;
    }

    // A 2x1 texture with a red left texel and a green right one, so a quad drawn with it shows
    // whether the texture coordinates run the right way.
    Texture2D* RedGreenTexture()
    {
        Texture2D* texture = Make(2, 1, kTexFormatRGBA32);
        uint8_t* p = texture->GetRawImageData();
        // Two RGBA texels of four bytes each. They must be in the image data before the update
        // call below, which works from that data.
        const uint8_t texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
        std::copy(texels, texels + 8, p);
        texture->UpdateImageDataDontTouchMipmap();
        // Nearest filtering keeps the two texels from blending, so each half of a quad has one
        // flat colour to compare.
        texture->SetFilterMode(kTexFilterNearest);
        return texture;
    }

    // These initialisers run when the fixture is constructed, before SetUp, so looking up a
    // property ID must not depend on anything SetUp prepares.
    const int kColor = GetPropertyID("_Color");
    const int kShininess = GetPropertyID("_Shininess");
    const int kMainTex = GetPropertyID("_MainTex");
};

// Writes straight into the saved maps, past the setters, and checks what BuildProperties makes of
// them: a saved value wins over a default, a missing one falls back to the default, and an
// undeclared one is left out.
TEST_F(MaterialTest, SavedValuesLieOverTheShadersDefaults)
{
    Material* material = MakeMaterial(MakeShader(kColoredShader));
    EXPECT_EQ(material->GetRenderQueue(), 2000) << "until the properties are built";
    material->GetWritableSavedProperties().m_Colors[kColor] = ColorRGBAf(0, 1, 0, 1);
    material->GetWritableSavedProperties().m_Floats[GetPropertyID("_Undeclared")] = 7.0f;
    material->BuildProperties();
    // The Transparent queue is 3000, and the shader's tag adds 5.
    EXPECT_EQ(material->GetRenderQueue(), 3005);
    EXPECT_EQ(material->GetColor(kColor), ColorRGBAf(0, 1, 0, 1)) << "the saved colour";
    EXPECT_FLOAT_EQ(material->GetFloat(kShininess), 0.25f) << "the shader's default";
    EXPECT_FALSE(material->GetProperties().HasProperty(GetPropertyID("_Undeclared")))
        << "saved values the shader does not declare stay out of the sheet";
    // Reading a property that neither the shader nor the material knows gives a zero colour, not
    // an error.
    EXPECT_EQ(material->GetColor(GetPropertyID("_Nowhere")), ColorRGBAf(0, 0, 0, 0));
}

// The shader's tag asks for 3005, but a queue set by hand before the build takes precedence over
// it.
TEST_F(MaterialTest, AnExplicitQueueSurvivesBuilding)
{
    Material* material = MakeMaterial(MakeShader(kColoredShader));
    material->SetCustomRenderQueue(1234);
    material->BuildProperties();
    EXPECT_EQ(material->GetRenderQueue(), 1234);
}

// Setters write to the runtime sheet, and to the saved values as well when the property is among
// them. Waking the material rebuilds the sheet from the saved values, which shows which writes
// were kept.
TEST_F(MaterialTest, SettersKeepSavedValuesOnlyForSavedProperties)
{
    Material* material = Material::CreateMaterial(*MakeShader(kColoredShader), 0);
    EXPECT_STREQ(material->GetName(), "Test/Colored");
    ASSERT_EQ(material->GetSavedProperties().m_Floats.count(kShininess), 1u) << "the shader's properties are saved";
    ASSERT_EQ(material->GetSavedProperties().m_TexEnvs.count(kMainTex), 1u);
    EXPECT_EQ(material->GetSavedProperties().m_Colors.count(GetPropertyID("_MainTex_ST")), 0u)
        << "a texture's placement vector is no colour";

    material->SetFloat(kShininess, 0.75f);
    const int undeclared = GetPropertyID("_Extra");
    material->SetFloat(undeclared, 3.0f);
    EXPECT_FLOAT_EQ(material->GetFloat(undeclared), 3.0f) << "the runtime sheet takes it";
    // Components 0 and 1 are the scale and 2 and 3 the offset, so index 3 changes the offset's y.
    material->SetTextureScaleOffsetComponent(kMainTex, 3, 0.5f);
    EXPECT_FLOAT_EQ(material->GetSavedProperties().m_TexEnvs.at(kMainTex).m_Offset.y, 0.5f);
    // Index 1 is green. The default colour has 0 there, so 0.5 can only come from this call.
    material->SetColorIndexed(kColor, 1, 0.5f);
    EXPECT_FLOAT_EQ(material->GetSavedProperties().m_Colors.at(kColor).g, 0.5f);

    // Waking as if loaded from disk discards the runtime sheet and builds it anew, so the values
    // read afterwards come from the saved maps or the defaults.
    material->AwakeObject(kDidLoadFromDisk);
    EXPECT_FLOAT_EQ(material->GetFloat(kShininess), 0.75f);
    EXPECT_FLOAT_EQ(material->GetFloat(undeclared), 0.0f) << "nothing of the undeclared value survives";
    EXPECT_FLOAT_EQ(material->GetColor(kColor).g, 0.5f);
}

// Sets one value of each kind away from its default, so that a field lost in writing or reading
// cannot be hidden by the shader's defaults.
TEST_F(MaterialTest, TheStoredFormRoundTrips)
{
    Shader* shader = MakeShader(kColoredShader);
    Texture2D* texture = RedGreenTexture();
    Material* source = Material::CreateMaterial(*shader, 0);
    source->SetName("Painted");
    source->SetColor(kColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    source->SetTexture(kMainTex, texture);
    source->SetTextureScaleOffsetComponent(kMainTex, 0, 2.0f);

    std::vector<unsigned char> bytes = WriteObjectBytes(*source);
    Material* copy = static_cast<Material*>(Object::Produce(Material::kClassID));
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    // Reading fills in the stored fields; the wake-up then builds the runtime sheet that GetColor
    // and GetTexture answer from.
    copy->AwakeObject(kDidLoadFromDisk);
    EXPECT_STREQ(copy->GetName(), "Painted");
    EXPECT_EQ(copy->GetShaderInstanceID(), shader->GetInstanceID());
    EXPECT_EQ(copy->GetColor(kColor), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    // The texture is stored as a reference, so the copy finds the same live object rather than a
    // duplicate of it.
    EXPECT_EQ(copy->GetTexture(kMainTex), texture);
    EXPECT_FLOAT_EQ(copy->GetSavedProperties().m_TexEnvs.at(kMainTex).m_Scale.x, 2.0f);
    // Comparing whole byte arrays also catches differences in fields that are not checked one by
    // one above.
    EXPECT_EQ(WriteObjectBytes(*copy), bytes) << "written again, the same bytes";

    TypeTree tree;
    TypeTreeTransfer transfer(tree);
    // The type tree describes the stored layout. A change in the version, the field order or a
    // type name here means that materials already written no longer match the description.
    copy->VirtualTransferTypeTree(transfer);
    EXPECT_EQ(tree.m_Type, "Material");
    EXPECT_EQ(tree.m_Version, 3);
    std::vector<std::string> fields = TypeTreeFields(tree);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[1], "m_Shader:PPtr<Shader>:2");
    EXPECT_EQ(fields[2], "m_SavedProperties:MirelPropertySheet:0");
}

TEST_F(MaterialTest, SetPassDrawsATexturedQuad)
{
    Material* material = Material::CreateMaterial(*MakeShader(kColoredShader), 0);
    // White leaves the texels unchanged in the multiplication, so the first draw tests the texture
    // alone.
    material->SetColor(kColor, ColorRGBAf(1, 1, 1, 1));
    material->SetTexture(kMainTex, RedGreenTexture());
    ASSERT_EQ(material->GetPassCount(), 1);
    ClearTo(ColorRGBAf(0, 0, 0, 1));
    const ChannelAssigns* channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord0)
        << "the texture stage reads the mesh's first texture coordinates";
    DrawQuad();
    EXPECT_TRUE(ColorNear(Cell(0, 0, 2, 1), kMaterialRed, 1)) << "left texel";
    EXPECT_TRUE(ColorNear(Cell(1, 0, 2, 1), kGreen, 1)) << "right texel";

    // The colour multiplies the texture.
    material->SetColor(kColor, ColorRGBAf(0, 1, 0, 1));
    ClearTo(ColorRGBAf(0, 0, 0, 1));
    // The pass is set again so that the draw uses the new colour. Multiplied by green, the red
    // texel (1, 0, 0) becomes black and the green texel (0, 1, 0) stays as it is.
    material->SetPass(0);
    DrawQuad();
    EXPECT_TRUE(ColorNear(Cell(0, 0, 2, 1), ColorRGBA32(0, 0, 0, 255), 1));
    EXPECT_TRUE(ColorNear(Cell(1, 0, 2, 1), kGreen, 1));
}

// A cube's sub-mesh drawn with the pass its material set: the material's
// colour (over the default white texture) where the cube is, nothing beside.
TEST_F(MaterialTest, ACubeSubMeshDrawsWithItsMaterial)
{
    // The Mesh class has to be registered before Object::Produce can make one; the base fixture is
    // not relied on for it.
    RegisterClassesForTest<Mesh>();
    Mesh* cube = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
    ASSERT_TRUE(MakeColouredCube(*cube));
    Material* material = Material::CreateMaterial(*MakeShader(kColoredShader), 0);
    material->SetColor(kColor, ColorRGBAf(0, 0, 1, 1));

    ClearTo(ColorRGBAf(0, 0, 0, 1));
    GfxDevice& device = Device();
    Matrix4x4f projection, view, world;
    // The view spans x -2..2 and y -1..1. The cube is centred at x -1, a quarter of the way across
    // since (-1 + 2) / 4 = 0.25, which leaves the right half empty for the second check.
    projection.SetOrtho(-2, 2, -1, 1, 0.1f, 10);
    view.SetIdentity();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    // With an identity view the camera looks down negative z, so z -3 puts the cube between the
    // near plane at 0.1 and the far plane at 10.
    world.SetTR(Vector3f(-1, 0, -3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.3f));
    device.SetWorldMatrix(world);
    const ChannelAssigns* channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr);
    // The channel assignments come from the SetPass just above, as they tell the mesh draw which
    // vertex data that pass reads.
    DrawMeshSubset(*channels, *cube, 0);
    // The draw has to finish before the pixels are read back.
    device.WaitForGPU();

    EXPECT_TRUE(ColorNear(Target().Pixel(16, 16), ColorRGBA32(0, 0, 255, 255), 2)) << "the cube's face";
    EXPECT_TRUE(ColorNear(Target().Pixel(48, 16), ColorRGBA32(0, 0, 0, 255), 2)) << "nothing beside it";
    DestroySingleObject(cube);
}

// Covers two effects of setting a texture: the companion vectors written beside it in the sheet,
// and the error logged when its dimension differs from the declared one.
TEST_F(MaterialTest, ATextureFillsItsPropertysVectorsAndAWrongDimensionIsReported)
{
    Texture2D* texture = Make(4, 2, kTexFormatRGBA32);
    ShaderLab::PropertySheet sheet;
    ShaderLab::SetSheetTexture(sheet, kMainTex, texture);
    const Vector4f* scaleOffset = sheet.FindVector(GetPropertyID("_MainTex_ST"));
    const Vector4f* texelSize = sheet.FindVector(GetPropertyID("_MainTex_TexelSize"));
    ASSERT_NE(scaleOffset, nullptr);
    ASSERT_NE(texelSize, nullptr);
    EXPECT_EQ(*scaleOffset, (Vector4f{1, 1, 0, 0}));
    // One texel's size comes first, then the size in texels: for 4x2 that is 1/4, 1/2, 4, 2.
    EXPECT_EQ(*texelSize, (Vector4f{0.25f, 0.5f, 4, 2}));
    EXPECT_EQ(sheet.FindTexEnv(kMainTex)->GetEffectiveTextureID(), texture->GetTextureID());

    GetGraphicsCaps().hasCubemaps = true; // this device has none; the message comes before any drawing
    Shader* shader = MakeShader("Shader \"Test/Cube\" { Properties { _Cube (\"Cube\", CUBE) = \"\" {} }"
                                " SubShader { Pass { SetTexture [_Cube] { combine texture } } } }");
    ASSERT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(*shader, 0);
    ASSERT_NE(material->GetProperties().FindTexEnv(GetPropertyID("_Cube")), nullptr);
    // A CUBE declaration reads back as dimension 4, which the 2D texture assigned below does not
    // match.
    EXPECT_EQ(material->GetProperties().FindTexEnv(GetPropertyID("_Cube"))->GetDeclaredDimension(), 4);
    // Capturing starts after the shader and material are made, so the count of one covers the
    // assignment alone.
    LogCapture log;
    material->SetTexture(GetPropertyID("_Cube"), texture);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].message,
              "Error assigning 2D texture to cubemap texture property '_Cube': Dimensions must match");
    // The message carries a fixed file and line as its reported origin, and the test pins both
    // along with the text.
    EXPECT_EQ(log.Messages()[0].file, "External/shaderlab/Library/properties");
    EXPECT_EQ(log.Messages()[0].line, 104);
    EXPECT_EQ(material->GetProperties().FindTexEnv(GetPropertyID("_Cube"))->GetEffectiveTextureID(),
              texture->GetTextureID())
        << "bound anyway";
}

TEST_F(MaterialTest, AnUntexturedWhiteDefaultDrawsTheConstantColour)
{
    Material* material = Material::CreateMaterial(*MakeShader(kColoredShader), 0);
    ClearTo(ColorRGBAf(0, 0, 0, 1));
    material->SetPass(0);
    DrawQuad();
    EXPECT_TRUE(ColorNear(Centre(), kMaterialRed, 1)) << "white texture times the red default colour";
}

// No shader is ever assigned here, so the material falls back to the default shader, which still
// has one pass and can be drawn.
TEST_F(MaterialTest, AMaterialWithoutShaderDrawsMagenta)
{
    Material* material = static_cast<Material*>(Object::Produce(Material::kClassID));
    EXPECT_EQ(material->GetShader(), Shader::GetDefault());
    ClearTo(ColorRGBAf(0, 0, 0, 1));
    ASSERT_EQ(material->GetPassCount(), 1);
    material->SetPass(0);
    DrawQuad();
    EXPECT_TRUE(ColorNear(Centre(), ColorRGBA32(255, 0, 255, 255), 1));
    // The internal fallback is one shared material: repeated calls return the same object, flagged
    // to stay hidden and out of saved data.
    Material* fallback = Material::GetInternalFallback();
    EXPECT_EQ(Material::GetInternalFallback(), fallback);
    EXPECT_EQ(fallback->GetObjectFlags(), kHideAndDontSaveFlags);
}

// A renderer asking for its own material gets a copy that records it as owner. Asking again
// returns the same copy, while another renderer asking with that copy gets a further one.
TEST_F(MaterialTest, RenderersGetTheirOwnNamedCopies)
{
    Material* shared = Material::CreateMaterial(*MakeShader(kColoredShader), 0);
    shared->SetCustomRenderQueue(2100);
    // Plain materials act as the owners, because all that is needed of them here is an object with
    // an instance ID.
    Material* rendererA = static_cast<Material*>(Object::Produce(Material::kClassID));
    Material* rendererB = static_cast<Material*>(Object::Produce(Material::kClassID));

    LogCapture log;
    Material* copy = Material::GetInstantiatedMaterial(shared, rendererA, true);
    ASSERT_NE(copy, shared);
    EXPECT_STREQ(copy->GetName(), "Test/Colored (Instance)");
    EXPECT_EQ(copy->GetOwner(), rendererA->GetInstanceID());
    // The raw value also holds the mark that the queue was set by hand. Without it the copy's
    // queue would give way to the shader's tag at the next build.
    EXPECT_EQ(copy->GetRawRenderQueue(), shared->GetRawRenderQueue()) << "the explicit bit too";
    EXPECT_EQ(copy->GetShaderInstanceID(), shared->GetShaderInstanceID());
    EXPECT_EQ(Material::GetInstantiatedMaterial(copy, rendererA, true), copy) << "already this renderer's";
    Material* again = Material::GetInstantiatedMaterial(copy, rendererB, true);
    // The suffix is added to the source's name each time, so a copy of a copy carries it twice.
    EXPECT_STREQ(again->GetName(), "Test/Colored (Instance) (Instance)");
    EXPECT_TRUE(log.All().empty());

    SetIsGamePlaying(false);
    // Outside play mode and with false as the last argument, the copy is still made but a warning
    // is logged, tied to the renderer that asked.
    Material::GetInstantiatedMaterial(shared, rendererB, false);
    // Play mode is restored before the assertions, since a failing ASSERT leaves the test at once
    // and would skip it.
    SetIsGamePlaying(true);
    const std::string warning =
        "Instantiating material due to calling renderer.material during edit mode. This will leak materials into "
        "the scene. You most likely want to use renderer.sharedMaterial instead.";
    ASSERT_EQ(log.Count(warning), 1);
    EXPECT_EQ(log.Messages()[0].line, 369);
    EXPECT_EQ(log.Messages()[0].instanceID, rendererB->GetInstanceID());
}

// A material counts as a user of its shader once its properties are built, whichever way it was
// made. Destroying it or clearing its runtime properties ends that, so b stops counting while it
// still exists.
TEST_F(MaterialTest, MaterialsBuiltFromAShaderAreItsUsers)
{
    Shader* shader = MakeShader(kColoredShader);
    Material* a = Material::CreateMaterial(*shader, 0);
    Material* b = MakeMaterial(shader);
    b->BuildProperties();
    EXPECT_EQ(shader->GetMaterialUserCount(), 2);
    DestroySingleObject(a);
    EXPECT_EQ(shader->GetMaterialUserCount(), 1);
    b->ClearRuntimeProperties();
    EXPECT_EQ(shader->GetMaterialUserCount(), 0);
}

// Gives the block tests a suite name of their own while keeping the material helpers.
class PropertyBlockTest : public MaterialTest
{
};

TEST_F(PropertyBlockTest, EightColoursFitAndTheNinthIsDropped)
{
    MaterialPropertyBlock block;
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(block.AddColor(i + 100, ColorRGBAf(1, 1, 1, 1))) << i;
    // Each colour takes 24 bytes: four floats make 16, and the property ID and type add 8. Eight
    // of them come to 192.
    EXPECT_EQ(block.GetBytesUsed(), 192);
    EXPECT_FALSE(block.AddColor(200, ColorRGBAf(1, 1, 1, 1)));
    // Even a float, the smallest entry at 12 bytes, is refused now, and a refused entry leaves the
    // byte count where it was.
    EXPECT_FALSE(block.AddFloat(200, 1.0f));
    EXPECT_EQ(block.GetBytesUsed(), 192);

    block.Clear();
    EXPECT_TRUE(block.AddMatrix(1, Matrix4x4f()));
    // A matrix takes 64 + 8 = 72 bytes, so two make 144, and two vectors of 24 bytes bring the
    // block to the same 192.
    EXPECT_TRUE(block.AddMatrix(2, Matrix4x4f()));
    EXPECT_TRUE(block.AddVector(3, Vector4f{0, 0, 0, 0}));
    EXPECT_TRUE(block.AddVector(4, Vector4f{0, 0, 0, 0}));
    EXPECT_FALSE(block.AddVector(5, Vector4f{0, 0, 0, 0})) << "two matrices leave room for two vectors only";
}

TEST_F(PropertyBlockTest, ValuesGoToTheRuntimeSheetOnlyAndStopAtAnUnknownType)
{
    Material* material = Material::CreateMaterial(*MakeShader(kColoredShader), 0);
    MaterialPropertyBlock block;
    block.AddColor(kColor, ColorRGBAf(0, 0, 1, 1));
    block.AddFloat(kShininess, 0.9f);
    // A hand-made entry laid out as property ID, type and one value word, with a type that Apply
    // does not handle. Entries before it take effect; the float added after it is not reached.
    int32_t bogus[3] = {kShininess, 3, 0};
    block.AddBytes(bogus, sizeof(bogus));
    block.AddFloat(GetPropertyID("_AfterBogus"), 1.0f);
    block.Apply(*material);
    EXPECT_EQ(material->GetColor(kColor), ColorRGBAf(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(material->GetFloat(kShininess), 0.9f);
    EXPECT_FALSE(material->GetProperties().HasProperty(GetPropertyID("_AfterBogus"))) << "the walk ended";
    // Apply changes the runtime sheet and leaves the saved red alone, which is what lets a later
    // rebuild undo a block.
    EXPECT_EQ(material->GetSavedProperties().m_Colors.at(kColor), ColorRGBAf(1, 0, 0, 1)) << "saved untouched";

    MaterialPropertyBlock empty;
    ShaderLab::PropertySheet before;
    // A snapshot taken before the empty block is applied, so that any float it added or changed
    // would show up in the comparison.
    before.CopyFrom(material->GetProperties());
    empty.Apply(*material);
    EXPECT_EQ(material->GetProperties().GetFloats(), before.GetFloats());
}

TEST_F(PropertyBlockTest, ABlocksColourDoesNotLeakIntoTheNextDraw)
{
    Material* material = Material::CreateMaterial(*MakeShader(kColoredShader), 0);
    MaterialPropertyBlock block;
    block.AddColor(kColor, ColorRGBAf(0, 0, 1, 1));

    // A renderer with a block draws blue...
    ClearTo(ColorRGBAf(0, 0, 0, 1));
    // The block must be applied before SetPass, which takes the colour from the runtime sheet.
    block.Apply(*material);
    material->SetPass(0);
    DrawQuad();
    EXPECT_TRUE(ColorNear(Centre(), ColorRGBA32(0, 0, 255, 255), 1));
    // ...and the next draw, its properties rebuilt from the saved values,
    // is red again.
    material->BuildProperties();
    ClearTo(ColorRGBAf(0, 0, 0, 1));
    material->SetPass(0);
    DrawQuad();
    EXPECT_TRUE(ColorNear(Centre(), kMaterialRed, 1));
}

// A block starts with one reference. Retain makes it two, so the first Release leaves one and
// answers false, and the second reaches zero and answers true. Release only reports this and does
// not delete the block, which here lives on the stack.
TEST_F(PropertyBlockTest, TheLastReleaseAnswersTrue)
{
    MaterialPropertyBlock block;
    block.Retain();
    EXPECT_FALSE(block.Release());
    EXPECT_TRUE(block.Release());
}

} // namespace
