// Grab passes on the headless device: the pass copies what the current
// camera drew before it into a temporary render texture, publishes it as a
// global texture with a texture matrix over the screen, and a later pass
// samples exactly what is behind the object; named grabs copy once per
// camera render, unnamed ones every time, and the textures go back to the
// pool at the end of the render.

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Filters/Mesh/DrawMeshSubset.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxLighting.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Shaders/GrabPass.h"
#include "tests/support/RenderTextureTestFixture.h"
#include "tests/support/ShaderDeviceTest.h"

using namespace Mirel;

namespace
{

const char kGrabShader[] = "Shader \"Test/Grab\" {\n"
                           "  SubShader {\n"
                           "    GrabPass { }\n"
                           "    Pass { Cull Off ZTest Always SetTexture [_GrabTexture] { combine texture } }\n"
                           "    GrabPass { \"_Behind\" }\n"
                           "  }\n"
                           "}\n";

const ColorRGBA32 kRed(255, 0, 0, 255);
const ColorRGBA32 kBlue(0, 0, 255, 255);

class GrabPassTest : public ShaderDeviceTest
{
protected:
    void SetUp() override
    {
        ShaderDeviceTest::SetUp();
        RegisterClassesForTest<Mesh>();
        m_Targets.SetUp(kWidth, kHeight);
        m_Camera = m_Targets.MakeCurrentCamera();
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(1.0f);
        ShaderLab::ResetGrabTextures();
    }
    void TearDown() override
    {
        ShaderLab::ResetGrabTextures();
        m_Targets.TearDown();
        ShaderDeviceTest::TearDown();
    }

    // The camera's matrices on the device, as its render set-up loads them.
    void LoadCamera()
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        Device().SetProjectionMatrix(m_Camera->GetProjectionMatrix());
        Device().SetViewMatrix(identity);
    }

    // Left half red, right half blue.
    void DrawBackground()
    {
        Device().SetScissorRect(0, 0, kWidth / 2, kHeight);
        ClearTo(ColorRGBAf(1, 0, 0, 1));
        Device().SetScissorRect(kWidth / 2, 0, kWidth / 2, kHeight);
        ClearTo(ColorRGBAf(0, 0, 1, 1));
        Device().DisableScissor();
    }

    // A quad over the left half of the view (the orthographic camera sees
    // x -2..2, y -1..1) with texture coordinates 0..1 across it: sampled
    // through those coordinates it would show both halves of the screen.
    Mesh* LeftHalfQuad()
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
        const Vector3f positions[4] = {{-2, -1, -5}, {0, -1, -5}, {0, 1, -5}, {-2, 1, -5}};
        const Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetVertices(positions, 4));
        EXPECT_TRUE(mesh->SetUV(uv, 4));
        EXPECT_TRUE(mesh->SetTriangles(triangles, 6, 0, false));
        return mesh;
    }

    RenderTargetsForTest m_Targets;
    Camera* m_Camera = nullptr;
};

TEST_F(GrabPassTest, ALaterPassSamplesWhatWasDrawnBehindIt)
{
    Material* material = Material::CreateMaterial(*MakeShader(kGrabShader), 0);
    ASSERT_EQ(material->GetPassCount(), 3);
    Mesh* quad = LeftHalfQuad();
    LoadCamera();
    DrawBackground();

    EXPECT_EQ(material->SetPass(0), nullptr) << "a grab pass draws nothing";
    const ShaderLab::TexEnv* grab = ShaderLab::GetGlobalProperties()->FindTexEnv(GetPropertyID("_GrabTexture"));
    ASSERT_NE(grab, nullptr) << "published as a global texture";
    EXPECT_EQ(grab->GetTexGen(), kTexGenEyeLinear);
    EXPECT_EQ(GetRenderBufferManager().GetTakenTextures().size(), 1u);

    // The screen is painted over before the object draws: only the grab
    // still holds the background.
    ClearTo(ColorRGBAf(0, 0, 0, 1));
    const ChannelAssigns* channels = material->SetPass(1);
    ASSERT_NE(channels, nullptr);
    DrawMeshSubset(*channels, *quad, 0);
    Device().WaitForGPU();
    for (int x : {2, kWidth / 4, kWidth / 2 - 3})
        EXPECT_TRUE(ColorNear(Target().Pixel(x, kHeight / 2), kRed, 2))
            << "x " << x << ": the red half behind the quad, not the whole screen squeezed into it";
    EXPECT_TRUE(ColorNear(Target().Pixel(kWidth - 4, kHeight / 2), ColorRGBA32(0, 0, 0, 255), 2)) << "beside it";

    ShaderLab::ReleaseGrabTextures();
    EXPECT_TRUE(GetRenderBufferManager().GetTakenTextures().empty()) << "given back at the end of the render";
    EXPECT_EQ(GetRenderBufferManager().GetFreeList().size(), 1u);
}

TEST_F(GrabPassTest, NamedGrabsCopyOncePerRenderUnnamedOnesEveryTime)
{
    Material* material = Material::CreateMaterial(*MakeShader(kGrabShader), 0);
    LoadCamera();
    DrawBackground();
    Device().ResetFrameStats();
    material->SetPass(2);
    material->SetPass(2);
    EXPECT_EQ(Device().GetFrameStats().renderTextureGrabs, 1) << "one copy for the name in this render";
    EXPECT_NE(ShaderLab::GetGlobalProperties()->FindTexEnv(GetPropertyID("_Behind")), nullptr);
    material->SetPass(0);
    material->SetPass(0);
    EXPECT_EQ(Device().GetFrameStats().renderTextureGrabs, 3);
    EXPECT_EQ(GetRenderBufferManager().GetTakenTextures().size(), 2u)
        << "the named texture and the last unnamed one; the earlier unnamed one went back";

    ShaderLab::ReleaseGrabTextures();
    material->SetPass(2);
    EXPECT_EQ(Device().GetFrameStats().renderTextureGrabs, 4) << "the next render copies again";
}

TEST_F(GrabPassTest, WithoutACurrentCameraNothingIsGrabbed)
{
    Material* material = Material::CreateMaterial(*MakeShader(kGrabShader), 0);
    m_Targets.manager->SetCurrentCamera(nullptr);
    Device().ResetFrameStats();
    EXPECT_EQ(material->SetPass(0), nullptr);
    EXPECT_EQ(Device().GetFrameStats().renderTextureGrabs, 0);
    EXPECT_TRUE(GetRenderBufferManager().GetTakenTextures().empty());
}

} // namespace
