// The skybox: the six-sided box around the camera under a projection whose
// far plane lies at infinity, the single screen quad of any other shader,
// the device matrices left as they were, and the background it fills on the
// OpenGL ES device.

#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/RecordingGfxDevice.h"
#include "tests/support/RenderLoopScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace MirelTest
{
namespace
{

// Builds shader source whose sole varying part is its number of passes. That number decides what
// RenderSkybox draws: the tests get six faces from 6 passes and a single quad from 5 or 1.
std::string PassesShader(int passes)
{
    std::string text = "Shader \"Test/Passes\" { SubShader {";
    for (int i = 0; i < passes; ++i)
        text += " Pass { ZWrite Off Cull Off }";
    return text + " } }";
}

// Keeps the device matrices of every chunk drawn.
class MatrixKeepingDynamicVBO : public RecordingDynamicVBO
{
public:
    // Reads the matrices before passing the chunk on, so they are the ones in force for that draw.
    // One entry is added per call, which lets a test use the same index for chunks, worlds, views
    // and projections.
    void DrawChunk(const ChannelAssigns& channels, int triangles) override
    {
        const GfxDevice& device = GetGfxDevice();
        worlds.push_back(device.GetWorldMatrix());
        views.push_back(device.GetViewMatrix());
        projections.push_back(device.GetProjectionMatrix());
        RecordingDynamicVBO::DrawChunk(channels, triangles);
    }
    std::vector<Matrix4x4f> worlds, views, projections;
};

class MatrixKeepingDevice : public RecordingGfxDevice
{
public:
    // Hands out the matrix-keeping buffer in place of the base device's, so the sky's geometry
    // lands where the tests can read it.
    DynamicVBO& GetDynamicVBO() override { return sky; }
    MatrixKeepingDynamicVBO sky;
};

class SkyboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device goes in before the scene is built, and DrawChunk later reads its matrices
        // through the same global pointer.
        SetGfxDevice(&m_Device);
        m_Scene.reset(new RenderLoopScene());
        m_Camera = m_Scene->NewCamera(Vector3f(1, 2, 3), Quaternionf::identity(), 64, 64);
        m_Camera->SetNear(0.3f);
        m_Camera->SetFar(1000.0f);
        // Three different matrices, none of them the identity, so a matrix left changed, reset or
        // swapped with another fails ExpectMatricesRestored.
        m_Before[0].SetTranslate(Vector3f(5, 6, 7));
        m_Before[1].SetScale(Vector3f(2, 2, 2));
        m_Before[2].SetPerspective(40, 1, 1, 50);
        m_Device.SetViewMatrix(m_Before[1]);
        m_Device.SetWorldMatrix(m_Before[0]);
        m_Device.SetProjectionMatrix(m_Before[2]);
    }
    void TearDown() override
    {
        // The scene goes while the device is still installed. The global pointer is then cleared,
        // because m_Device dies with the fixture and the pointer would dangle.
        m_Scene.reset();
        SetGfxDevice(nullptr);
        ResetLayerStateForTests("graphics device");
    }

    void ExpectMatricesRestored()
    {
        EXPECT_TRUE(CompareApproximately(m_Before[0], m_Device.GetWorldMatrix())) << "world";
        EXPECT_TRUE(CompareApproximately(m_Before[1], m_Device.GetViewMatrix())) << "view";
        EXPECT_TRUE(CompareApproximately(m_Before[2], m_Device.GetProjectionMatrix())) << "projection";
    }

    // Chunks hold raw bytes, so they are copied into floats and not cast. A vertex is five floats,
    // x y z u v, which makes a quad of four vertices 20 floats.
    static std::vector<float> Floats(const RecordedChunk& chunk)
    {
        std::vector<float> values(chunk.vertices.size() / sizeof(float));
        std::memcpy(values.data(), chunk.vertices.data(), values.size() * sizeof(float));
        return values;
    }

    MatrixKeepingDevice m_Device;
    std::unique_ptr<RenderLoopScene> m_Scene;
    Camera* m_Camera = nullptr;
    // Index 0 is the world matrix, 1 the view and 2 the projection, as SetUp puts them on the
    // device.
    Matrix4x4f m_Before[3];
};

TEST_F(SkyboxTest, SixPassesDrawAFarBoxAroundTheCameraUnderAnInfiniteProjection)
{
    RenderSkybox(RenderLoopScene::MakeMaterial(RenderLoopScene::MakeShader(PassesShader(6).c_str())), *m_Camera);

    const MatrixKeepingDynamicVBO& sky = m_Device.sky;
    ASSERT_EQ(6u, sky.chunks.size());
    // The scale is ten times the far distance of 1000 from SetUp and the position is the camera's.
    // The corner (-1, 1, 1) thus lands at (-9999, 10002, 10003).
    Matrix4x4f box;
    box.SetScale(Vector3f(10000, 10000, 10000));
    box.SetPosition(Vector3f(1, 2, 3));
    Matrix4x4f expected;
    // Starts from the camera's own projection at a hundredth of its near distance, 0.3 to 0.003,
    // then replaces the depth entries with their limit for an endless far plane. The limit is held
    // back by 0.000001: at distance 10000 depth is 9999.99 - 0.006 over 10000, about 0.9999984,
    // still below 1. So a box far beyond the camera's far distance of 1000 is not clipped.
    m_Camera->CalculateProjectionMatrix(0.003f, expected);
    expected.Get(2, 2) = -0.999999f;
    expected.Get(3, 2) = -1.0f;
    expected.Get(2, 3) = 0.003f * -1.999999f;
    for (size_t face = 0; face < 6; ++face)
    {
        EXPECT_EQ(kDrawQuads, sky.chunks[face].renderMode);
        EXPECT_EQ(unsigned(kShaderChannelVertexMask | kShaderChannelTexCoord0Mask), sky.chunks[face].channelMask);
        EXPECT_TRUE(CompareApproximately(box, sky.worlds[face])) << "half-size 10 x far, at the camera";
        EXPECT_TRUE(CompareApproximately(m_Before[1], sky.views[face])) << "the view stays";
        EXPECT_TRUE(CompareApproximately(expected, sky.projections[face], 1e-6f)) << "near plane 0.003";
    }
    // The first face lies at z = 1 and runs from its top left corner through top right and bottom
    // right to bottom left, with v = 1 along the top edge.
    const std::vector<float> front = Floats(sky.chunks[0]);
    EXPECT_EQ(std::vector<float>({-1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, -1, 1, 1, 0, -1, -1, 1, 0, 0}), front);
    // The sixth face lies at y = -1. Its v = 1 edge is at z = 1, where it meets the lower edge of
    // the first face.
    const std::vector<float> bottom = Floats(sky.chunks[5]);
    EXPECT_EQ(std::vector<float>({-1, -1, 1, 0, 1, 1, -1, 1, 1, 1, 1, -1, -1, 1, 0, -1, -1, -1, 0, 0}), bottom);
    ExpectMatricesRestored();
}

TEST_F(SkyboxTest, OtherShadersDrawOneScreenQuadWithTheirFirstPass)
{
    // Five passes is one short of the box, and still gives one chunk, not five.
    RenderSkybox(RenderLoopScene::MakeMaterial(RenderLoopScene::MakeShader(PassesShader(5).c_str())), *m_Camera);
    const MatrixKeepingDynamicVBO& sky = m_Device.sky;
    ASSERT_EQ(1u, sky.chunks.size());
    // The quad lies at z = -1, and u runs from 0 at x = 1 to 1 at x = -1.
    EXPECT_EQ(std::vector<float>({1, 1, -1, 0, 1, -1, 1, -1, 1, 1, -1, -1, -1, 1, 0, 1, -1, -1, 0, 0}),
              Floats(sky.chunks[0]));
    Matrix4x4f identity, scale;
    identity.SetIdentity();
    scale.SetScale(Vector3f(10000, 10000, 10000));
    // Unlike the box, the quad replaces the view with the identity and its world matrix has no
    // camera position, so it stays put on screen wherever the camera stands or looks.
    EXPECT_TRUE(CompareApproximately(identity, sky.views[0]));
    EXPECT_TRUE(CompareApproximately(scale, sky.worlds[0]));
    ExpectMatricesRestored();

    // The same device keeps recording, so this draw is the second chunk and its matrices are at
    // index 1.
    m_Camera->SetOrthographic(true);
    RenderSkybox(RenderLoopScene::MakeMaterial(RenderLoopScene::MakeShader(PassesShader(1).c_str())), *m_Camera);
    ASSERT_EQ(2u, sky.chunks.size());
    Matrix4x4f orthographic;
    orthographic.SetIdentity();
    orthographic.Get(2, 2) = -0.999999f;
    orthographic.Get(3, 2) = -1.0f;
    // The 1 stays from the identity, so w is the distance plus 1. The quad's corner at 10000 and
    // distance 10000 comes to 10000 / 10001, just inside the edge of the screen.
    orthographic.Get(3, 3) = 1.0f;
    orthographic.Get(2, 3) = 0.003f * -1.999999f;
    EXPECT_TRUE(CompareApproximately(orthographic, sky.projections[1], 1e-6f)) << "the identity, far plane at infinity";

    RenderSkybox(nullptr, *m_Camera);
    EXPECT_EQ(2u, sky.chunks.size()) << "no material, no skybox";
}

TEST(SkyboxPixels, ASolidColourSkyboxFillsTheBackgroundAroundTheObjects)
{
    HeadlessGLTarget target;
    ASSERT_TRUE(target.Create(48, 48));
    // The GL context of the target has to exist before the device is created on it.
    std::unique_ptr<GfxDeviceGLES> device(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES()));
    SetGfxDevice(device.get());
    {
        // The inner scope destroys the scene while its device is still installed and alive.
        RenderLoopScene scene;
        Material* box = RenderLoopScene::MakeMaterial(
            RenderLoopScene::MakeShader("Shader \"Test/Red\" { SubShader { Pass { Color (1, 0, 0, 1) } } }"));
        scene.NewBox("Box", RenderLoopScene::MakeCube(), box, Vector3f(0, 0, -3));
        scene.GetSettings().SetSkyboxMaterial(RenderLoopScene::MakeMaterial(RenderLoopScene::MakeShader(
            "Shader \"Test/Sky\" { SubShader { Pass { ZWrite Off Cull Off Color (0, 1, 0, 1) } } }")));
        // The half turn about y points the camera at the box, which is at z = -3.
        Camera* camera =
            scene.NewCamera(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI)), 48, 48);
        camera->SetClearFlags(kClearSkybox);
        // Blue here and white in the clear below differ from the green sky, so a corner shows by
        // its colour whether the skybox was left out or the frame never touched it.
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        // Whatever the last frame left in the colour buffer.
        device->Clear(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
        scene.RenderFrame();
        // The frame has to be finished before its pixels are read back.
        device->WaitForGPU();
        // With 0 and 47 the two checks reach all four corners: (0, 0) and (0, 47), then (47, 47)
        // and (47, 0).
        for (int corner : {0, 47})
        {
            EXPECT_TRUE(ColorNear(target.Pixel(corner, corner), ColorRGBA32(0, 255, 0, 255), 1)) << corner;
            EXPECT_TRUE(ColorNear(target.Pixel(corner, 47 - corner), ColorRGBA32(0, 255, 0, 255), 1)) << corner;
        }
        EXPECT_TRUE(ColorNear(target.Pixel(24, 24), ColorRGBA32(255, 0, 0, 255), 1)) << "the box stays in front";
    }
    // The global pointer is cleared before the device it points to is destroyed.
    SetGfxDevice(nullptr);
    device.reset();
    ResetLayerStateForTests("graphics device");
}

} // namespace
} // namespace MirelTest
