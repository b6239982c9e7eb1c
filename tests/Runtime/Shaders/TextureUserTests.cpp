// A texture keeps the texture environments that bind it: a later change of
// its mip bias reaches the device at the next pass, a render texture's UV
// scale reaches the scale-offset vector, and freeing either side first
// leaves no link behind.

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/PropertySheetTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureUploadConversions.h"
#include "Runtime/Shaders/DevicePassSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/HeadlessGLTarget.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace Mirel
{
namespace
{

// The OpenGL ES device, recording the mip biases the passes give it.
class MipBiasRecordingDevice : public GfxDeviceGLES
{
public:
    // Records the unit and bias, then passes the call on, so textures are still set up as on the
    // plain device.
    void SetTextureMipBias(int unit, float bias) override
    {
        biases.emplace_back(unit, bias);
        GfxDeviceGLES::SetTextureMipBias(unit, bias);
    }
    std::vector<std::pair<int, float>> biases;
};

// The only texture in the only pass lands on unit 0, the unit the recorded biases are compared
// with.
constexpr const char* kTexturedShader = "Shader \"Test/Textured\" {\n"
                                        "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                                        "  SubShader { Pass { SetTexture [_MainTex] { combine texture } } }\n"
                                        "}\n";

class TextureUserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters. The context must be current before the capabilities are read from it
        // and the device is made on it, and the classes must be registered before a test produces
        // objects. ASSERT ends the setup at once if there is no context.
        ASSERT_TRUE(m_Target.Create(16, 16)) << "headless OpenGL ES context with a framebuffer";
        GetGraphicsCaps().InitGLES();
        m_Device.reset(new MipBiasRecordingDevice());
        RegisterClassesForTest<Texture2D, RenderTexture, Shader, Material>(200);
        SetGfxDevice(m_Device.get());
        InstallTextureConversions();
        ShaderLab::InstallShaderDeviceSupport();
        // No render texture is the target.
        ResetLayerStateForTests("textures");
        SetRenderTextureActiveForFlip(false);
    }
    void TearDown() override
    {
        // Objects are destroyed first, while the device that holds their textures and pass data is
        // still current. Only then is the device unset and freed, so nothing is released through a
        // missing device.
        DestroyAllObjectsForTest();
        // No render texture is the target.
        ResetLayerStateForTests("textures");
        SetRenderTextureActiveForFlip(false);
        SetGfxDevice(nullptr);
        m_Device.reset();
        ResetLayerStateForTests("graphics device");
    }

    Material* TexturedMaterial()
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID));
        // The text has to be assigned before the object wakes, as waking is what turns it into a
        // shader the material can use.
        shader->AssignScriptText(kTexturedShader);
        shader->AwakeObject(kDidLoadFromDisk);
        return Material::CreateMaterial(*shader, 0);
    }
    Texture2D* MakeTexture()
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID));
        texture->Reset();
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot
        // stand in a function that returns a pointer.
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
        return texture;
    }
    // Gives null when the sheet has no environment for the property, so tests check it before the
    // first use.
    ShaderLab::TexEnv* MainTexEnv(Material& material) { return material.GetProperties().FindTexEnv(kMainTex); }

    // Declared before the device and so destroyed after it: the GL context outlives whatever still
    // needs it.
    HeadlessGLTarget m_Target;
    std::unique_ptr<MipBiasRecordingDevice> m_Device;
    // Set when the fixture is constructed, before SetUp runs, so the property names must not be
    // started over between the two.
    const int kMainTex = GetPropertyID("_MainTex");
};

TEST_F(TextureUserTest, ALaterMipBiasReachesTheDeviceAtTheNextPass)
{
    Material* material = TexturedMaterial();
    Texture2D* texture = MakeTexture();
    material->SetTexture(kMainTex, texture);
    ASSERT_NE(nullptr, MainTexEnv(*material));
    EXPECT_TRUE(MainTexEnv(*material)->IsTextureUser());

    texture->GetSettings().m_MipBias = 1.5f;
    // Changing the setting alone does nothing to the environments. ApplySettings walks the
    // texture's users and hands them the new bias.
    texture->ApplySettings();
    // Drops whatever was recorded up to here, so the first entry left must come from the pass
    // below.
    m_Device->biases.clear();
    material->SetPass(0);
    ASSERT_FALSE(m_Device->biases.empty());
    EXPECT_EQ(std::make_pair(0, 1.5f), m_Device->biases.front());

    // Another texture bound in its place: the first no longer reaches it.
    Texture2D* other = MakeTexture();
    material->SetTexture(kMainTex, other);
    texture->GetSettings().m_MipBias = -2.0f;
    texture->ApplySettings();
    // The environment now holds the second texture's bias of 0. A link left over from the first
    // texture would have brought -2 here.
    EXPECT_EQ(0.0f, MainTexEnv(*material)->GetMipBias());
    EXPECT_TRUE(texture->GetTexEnvUsers().empty());
}

TEST_F(TextureUserTest, ARenderTexturesUVScaleReachesTheScaleOffsetVector)
{
    Material* material = TexturedMaterial();
    material->SetTextureScaleOffsetComponent(kMainTex, 0, 2.0f);
    material->SetTextureScaleOffsetComponent(kMainTex, 1, 3.0f);
    // Components 0 to 3 are x, y, z and w. The fourth is not set, so w should come out as 0.
    material->SetTextureScaleOffsetComponent(kMainTex, 2, 0.25f);
    RenderTexture* target = static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID));
    target->Reset();
    target->SetWidth(8);
    target->SetHeight(8);
    target->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->SetTexture(kMainTex, target);
    ShaderLab::TexEnv* env = MainTexEnv(*material);
    ASSERT_NE(nullptr, env);
    // The environment writes through this pointer, so the test can spoil the vector from outside
    // and then watch it being filled in again.
    Vector4f* scaleOffset = env->GetScaleOffsetVector();
    ASSERT_NE(nullptr, scaleOffset);
    *scaleOffset = Vector4f{9, 9, 9, 9};
    // The render texture sets its UV scale again (as creating it does).
    target->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // The 9s must all be gone: the scale 2, 3 and the offset 0.25, 0 are the material's own
    // values, kept apart from the vector and written back when the render texture tells its users
    // its scale.
    EXPECT_EQ(2.0f, scaleOffset->x);
    EXPECT_EQ(3.0f, scaleOffset->y);
    EXPECT_EQ(0.25f, scaleOffset->z);
    EXPECT_EQ(0.0f, scaleOffset->w);
}

TEST_F(TextureUserTest, FreeingEitherSideFirstLeavesNoLink)
{
    // The texture first: the material's environment is unlinked and draws on.
    Material* first = TexturedMaterial();
    Texture2D* texture = MakeTexture();
    first->SetTexture(kMainTex, texture);
    DestroySingleObject(texture);
    // The environment itself stays in the material's sheet; it has only lost its texture. The pass
    // applied next must not reach for the freed one.
    EXPECT_FALSE(MainTexEnv(*first)->IsTextureUser());
    first->SetPass(0);

    // The material (its sheet and environments) first: the texture's list is
    // empty and a later change walks nothing.
    Material* second = TexturedMaterial();
    Texture2D* kept = MakeTexture();
    second->SetTexture(kMainTex, kept);
    // A second material bound to the same texture gives its list users from two sheets, so
    // destroying one must unlink its own entries and leave the other's whole until its turn comes.
    Material* copy = static_cast<Material*>(Object::Produce(Material::kClassID));
    copy->SetShader(second->GetShader());
    copy->SetTexture(kMainTex, kept);
    ASSERT_FALSE(kept->GetTexEnvUsers().empty());
    DestroySingleObject(second);
    DestroySingleObject(copy);
    EXPECT_TRUE(kept->GetTexEnvUsers().empty());
    kept->GetSettings().m_MipBias = 1.0f;
    // Walks the user list once more. An entry left behind would point into a sheet that has been
    // freed.
    kept->ApplySettings();
}

// The device's built-in textures are bound this way: the texel size and size
// go to the vector beside the environment.
TEST_F(TextureUserTest, SetTextureAndTexelSizeBindsFillsTheVectorAndReportsAWrongDimension)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(8, 2, kTexFormatRGBA32, 0, 1));
    texture->GetSettings().m_MipBias = 0.5f;
    texture->ApplySettings();

    // A bare environment on the stack: the binding works without a material or a sheet around it.
    ShaderLab::TexEnv texEnv;
    Vector4f texelSize{0, 0, 0, 0};
    {
        LogCapture log;
        ShaderLab::SetTextureAndTexelSize(texEnv, texture, &texelSize);
        EXPECT_TRUE(log.Messages().empty()) << "a declared dimension of any takes every texture";
    }
    EXPECT_EQ(texture->GetTextureID(), texEnv.GetAssignedTextureID());
    // For a texture of 8 by 2 the vector holds 1/8 = 0.125, 1/2 = 0.5, 8 and 2. The unequal sides
    // would show a swap of width and height.
    EXPECT_EQ(0.125f, texelSize.x);
    EXPECT_EQ(0.5f, texelSize.y);
    EXPECT_EQ(8.0f, texelSize.z);
    EXPECT_EQ(2.0f, texelSize.w);
    EXPECT_EQ(0.5f, texEnv.GetMipBias());
    EXPECT_TRUE(texEnv.IsTextureUser()) << "a later mip bias reaches it";

    ShaderLab::TexEnv cube;
    // Declares the cubemap dimension, so the 2D texture no longer matches. The vector is passed as
    // null, which the function accepts.
    cube.SetDeclaredDimension(4);
    {
        LogCapture log;
        ShaderLab::SetTextureAndTexelSize(cube, texture, nullptr);
        ASSERT_EQ(1u, log.Messages().size());
        EXPECT_EQ("Error assigning 2D texture to cubemap texture property: Dimensions must match",
                  log.Messages()[0].message);
        EXPECT_EQ("External/shaderlab/Library/texenv", log.Messages()[0].file);
        EXPECT_EQ(318, log.Messages()[0].line);
    }
    // The mismatch is reported, not refused: the ID is assigned all the same.
    EXPECT_EQ(texture->GetTextureID(), cube.GetAssignedTextureID()) << "bound anyway";

    // A null texture clears the binding: the ID goes to 0 and the environment leaves the texture's
    // users. The second environment is cleared likewise, with no vector given.
    ShaderLab::SetTextureAndTexelSize(texEnv, nullptr, &texelSize);
    EXPECT_EQ(0, texEnv.GetAssignedTextureID());
    EXPECT_FALSE(texEnv.IsTextureUser());
    ShaderLab::SetTextureAndTexelSize(cube, nullptr, nullptr);
}

} // namespace
} // namespace Mirel
