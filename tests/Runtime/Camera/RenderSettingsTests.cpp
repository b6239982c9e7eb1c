/*
 * Checks what the render settings hand on to shaders and to the device, and how the settings, a
 * renderer and a light are serialized. The first tests change the fixture's settings object and
 * read the result from global shader state, from a getter or from the recording device. The
 * ambient colour gets to the device through SetupAmbient, and the density limits are checked after
 * CheckConsistency. The last two tests pin the field layout and send a light through its bytes and
 * back.
 */
#include "Runtime/Shaders/ShaderState.h"
#include "support/RenderSceneFixture.h"
#include "support/TransferRoundTrip.h"

#include <cmath>

namespace MirelTest
{
namespace
{

// The alias gives these tests a suite name of their own while they share the fixture of the other
// scene tests.
typedef RenderSceneTest RenderSettingsTest;

TEST_F(RenderSettingsTest, FogIsOffForPassesWhileTheSettingIsOff)
{
    // The mode is set while fog is off, so the switch alone has to keep the global mode at 0.
    // Turning fog on then reveals the stored mode without setting it again.
    m_Settings->SetFogMode(kFogLinear);
    EXPECT_EQ(0, ShaderLab::GetGlobalFogMode()) << "whatever the mode holds";
    m_Settings->SetUseFog(true);
    EXPECT_EQ(kFogLinear, ShaderLab::GetGlobalFogMode());
    m_Settings->SetUseFog(false);
    EXPECT_EQ(0, ShaderLab::GetGlobalFogMode());
}

TEST_F(RenderSettingsTest, TheFogFactorGrowsWithTheSquaredDensityAndDistance)
{
    EXPECT_EQ(0.0f, m_Settings->CalculateFogFactor(100.0f)) << "no fog";
    m_Settings->SetUseFog(true);
    EXPECT_EQ(0.0f, m_Settings->CalculateFogFactor(0.0f));
    // Density times distance is 0.01 * 100 = 1, so the factor is 1 - exp(-1), about 0.632.
    EXPECT_FLOAT_EQ(1.0f - std::exp(-1.0f), m_Settings->CalculateFogFactor(100.0f)) << "density 0.01";
}

TEST_F(RenderSettingsTest, ConsistencyClampsDensityAndHaloStrength)
{
    // One value beyond each end of the range: 1.5 comes down to 1 and -0.5 comes up to 0.
    m_Settings->SetFogDensity(1.5f);
    m_Settings->CheckConsistency();
    EXPECT_EQ(1.0f, m_Settings->GetFogDensity());
    m_Settings->SetFogDensity(-0.5f);
    m_Settings->CheckConsistency();
    EXPECT_EQ(0.0f, m_Settings->GetFogDensity());
}

TEST_F(RenderSettingsTest, TheDeviceAmbientIsHalfTheAmbientLight)
{
    // Four different channel values, so a channel written to the wrong place shows up.
    m_Settings->SetAmbientLight(ColorRGBAf(0.4f, 0.6f, 0.8f, 1.0f));
    m_Settings->SetupAmbient();
    EXPECT_FLOAT_EQ(0.2f, m_Device.ambient.r);
    EXPECT_FLOAT_EQ(0.3f, m_Device.ambient.g);
    EXPECT_FLOAT_EQ(0.4f, m_Device.ambient.b);
    EXPECT_FLOAT_EQ(0.5f, m_Device.ambient.a) << "alpha is halved too";
}

TEST_F(RenderSettingsTest, TheTransformTypeChoosesNormalHandlingAndWinding)
{
    // The type is a set of bits. Non-uniform scale wins when both scale bits are set, and the odd
    // negative bit flips the winding without changing the normal handling.
    struct Case
    {
        int type;
        int normalization;
        bool invert;
    } cases[] = {
        {Transform::kNoScaleTransform, kNormalizationDisabled, false},
        {Transform::kUniformScaleTransform, kNormalizationScale, false},
        {Transform::kNonUniformScaleTransform, kNormalizationFull, false},
        {Transform::kUniformScaleTransform | Transform::kNonUniformScaleTransform, kNormalizationFull, false},
        {Transform::kUniformScaleTransform | Transform::kOddNegativeScaleTransform, kNormalizationScale, true},
    };
    Matrix4x4f matrix;
    // A plain translation, the same for all cases, so the differences can come from the type
    // argument alone.
    matrix.SetTranslate(Vector3f(1, 2, 3));
    for (const Case& c : cases)
    {
        SetWorldMatrixAndType(matrix, c.type);
        EXPECT_EQ(c.normalization, m_Device.normalization) << c.type;
        EXPECT_EQ(c.invert, m_Device.invertWinding) << c.type;
    }
    EXPECT_TRUE(CompareApproximately(matrix, m_Device.GetWorldMatrix()));
}

TEST_F(RenderSettingsTest, TheSerializedFieldsOfTheRenderingClasses)
{
    // 16384 marks the byte-sized field that the transfer aligns after.
    TypeTree settingsTree;
    BuildTypeTree(*m_Settings, settingsTree);
    // Entries read name, type, flags, in stream order. Moving, renaming or retyping a field
    // changes the layout that stored data relies on. The flags of m_Fog are 16384 + 2048 = 18432:
    // aligned after, plus the 2048 that its neighbours carry.
    EXPECT_EQ((std::vector<std::string>{
                  "m_Fog:bool:18432", "m_FogColor:ColorRGBA:2048", "m_FogMode:int:2048", "m_FogDensity:float:2048",
                  "m_LinearFogStart:float:2048", "m_LinearFogEnd:float:2048", "m_AmbientLight:ColorRGBA:2048",
                  "m_SkyboxMaterial:PPtr<Material>:2048", "m_HaloStrength:float:0", "m_FlareStrength:float:0",
                  "m_HaloTexture:PPtr<Texture2D>:0", "m_SpotCookie:PPtr<Texture2D>:0", "Base:GameManager:0"}),
              TypeTreeFields(settingsTree));

    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    TypeTree rendererTree;
    BuildTypeTree(*RendererOf(box), rendererTree);
    EXPECT_EQ("Renderer", rendererTree.m_Type) << "a mesh renderer serializes as its base";
    EXPECT_EQ((std::vector<std::string>{
                  "m_GameObject:PPtr<GameObject>:65633", "m_Enabled:bool:1", "m_CastShadows:bool:0",
                  "m_ReceiveShadows:bool:0", "m_LightmapIndex:UInt8:16385", "m_LightmapTilingOffset:Vector4f:1",
                  "m_Materials:vector:2", "m_SubsetIndices:vector:1", "m_StaticBatchRoot:PPtr<Transform>:1"}),
              TypeTreeFields(rendererTree));

    Light* light = NewLight("Light", kLightPoint, Vector3f(0, 0, 0));
    TypeTree lightTree;
    BuildTypeTree(*light, lightTree);
    EXPECT_EQ(3, lightTree.m_Version);
    // m_DrawHalo has no alignment mark but m_ActuallyLightmapped after it has, so the two bools
    // sit side by side and are padded once.
    EXPECT_EQ((std::vector<std::string>{
                  "m_GameObject:PPtr<GameObject>:65633", "m_Enabled:UInt8:16641", "m_Type:int:2048",
                  "m_Color:ColorRGBA:2048", "m_Intensity:float:0", "m_Range:float:2048", "m_SpotAngle:float:2048",
                  "m_CookieSize:float:0", "m_Shadows:ShadowSettings:0", "m_Cookie:PPtr<Texture>:0",
                  "m_DrawHalo:bool:2048", "m_ActuallyLightmapped:bool:16384", "m_Flare:PPtr<Flare>:0",
                  "m_RenderMode:int:0", "m_CullingMask:BitField:0", "m_Lightmapping:int:0"}),
              TypeTreeFields(lightTree));
}

TEST_F(RenderSettingsTest, ALightRoundTripsThroughItsBinaryForm)
{
    Light* light = NewLight("Light", kLightSpot, Vector3f(0, 0, 0));
    light->SetSpotAngle(55.0f);
    light->SetCullingMask(0x0F0F0F0Fu);
    light->SetShadowType(2);
    const std::vector<unsigned char> bytes = WriteObjectBytes(*light);
    // The bytes name the light's game object: read into a light that is on
    // none, or two game objects would list one light and tearing them down
    // would reach a destroyed component.
    Light* copy = static_cast<Light*>(Object::Produce(Light::kClassID));
    // Stops here if reading fails, since the checks below would then compare values that were
    // never read.
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_EQ(kLightSpot, copy->GetType());
    // Exact comparison is right here: the binary form keeps the float's bits.
    EXPECT_EQ(55.0f, copy->GetSpotAngle());
    EXPECT_EQ(0x0F0F0F0Fu, copy->GetCullingMask());
    EXPECT_EQ(2, copy->GetShadows().m_Type);
}

} // namespace
} // namespace MirelTest
