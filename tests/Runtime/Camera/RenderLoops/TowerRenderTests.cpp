// The game's tower of 54 blocks, one material and one light, drawn by a
// camera through the render loop on the headless OpenGL ES device: the draw
// calls that batching gives, and the frame's pixels.

#include "External/shaderlab/Library/FastPropertyName.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Misc/BuildSettings.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/RenderLoopScene.h"
#include "tests/support/TowerScene.h"

#include <gtest/gtest.h>

#include <memory>

namespace MirelTest
{
namespace
{

constexpr int kWidth = 96;
constexpr int kHeight = 144;
const ColorRGBAf kBackground(0.2f, 0.3f, 0.5f, 1.0f);
const ColorRGBAf kWood(0.6f, 0.4f, 0.2f, 1.0f);

class TowerRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Target.Create(kWidth, kHeight)) << "headless OpenGL ES context with a framebuffer";
        m_Device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES()));
        SetGfxDevice(m_Device.get());
        m_Scene.reset(new RenderLoopScene());
    }
    void TearDown() override
    {
        m_Scene.reset();
        SetGfxDevice(nullptr);
        m_Device.reset();
        ResetGraphicsCapsForTests();
    }

    // The tower with a light shining from the right front, seen from the
    // left front by a camera clearing to the background colour: the faces
    // towards +z are lit, those towards -x only by the ambient light.
    Camera* BuildTower()
    {
        Material* wood = RenderLoopScene::MakeMaterial(RenderLoopScene::MakeShader(kVertexLitShader));
        wood->SetColor(GetPropertyID("_Color"), kWood);
        Mesh* cube = RenderLoopScene::MakeCube();
        for (const TowerBlockPlacement& block : MakeTowerLayout(7))
            m_Scene->NewBox("Block", cube, wood, block.position, block.rotation,
                            Vector3f(kTowerBlockLength, kTowerBlockHeight, kTowerBlockWidth));
        // Travelling towards -x and -z: faces towards +x and +z are lit alike.
        m_Scene->NewDirectionalLight(AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI) * 1.25f),
                                     ColorRGBAf(1, 1, 1, 1));
        const float towardsTower = std::atan2(5.0f, -13.0f);
        Camera* camera = m_Scene->NewCamera(Vector3f(-5.0f, 5.3f, 13.0f),
                                            AxisAngleToQuaternion(Vector3f(0, 1, 0), towardsTower), kWidth, kHeight);
        camera->SetClearFlags(kClearSolidColor);
        camera->SetBackgroundColor(kBackground);
        return camera;
    }

    static ColorRGBA32 Bytes(const ColorRGBAf& c)
    {
        auto byte = [](float v) { return uint8_t(std::min(255.0f, v * 255.0f + 0.5f)); };
        return ColorRGBA32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    }

    HeadlessGLTarget m_Target;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    std::unique_ptr<RenderLoopScene> m_Scene;
};

TEST_F(TowerRenderTest, FiftyFourBlocksOfOneMaterialDrawAsOneBatch)
{
    BuildTower();
    m_Device->ResetFrameStats();
    m_Scene->RenderFrame();
    EXPECT_EQ(1, m_Device->GetFrameStats().drawCalls)
        << "same material, pass, light and transform type: one dynamic batch";
    EXPECT_EQ(kTowerBlocks * 12, m_Device->GetFrameStats().triangles);

    // Without dynamic batching every block is a draw of its own.
    RegisterClassesForTest<BuildSettings>();
    BuildSettings* build = RenderLoopScene::Produce<BuildSettings>();
    SetManagerPtrInContext(kBuildSettingsSlot, build);
    build->enableDynamicBatching = false;
    m_Device->ResetFrameStats();
    m_Scene->RenderFrame();
    EXPECT_EQ(kTowerBlocks, m_Device->GetFrameStats().drawCalls);
    SetManagerPtrInContext(kBuildSettingsSlot, nullptr);
}

TEST_F(TowerRenderTest, TheTowerIsLitFromTheLightsSideOverTheBackground)
{
    BuildTower();
    m_Scene->RenderFrame();
    m_Device->WaitForGPU();

    const ColorRGBA32 background = Bytes(kBackground);
    for (const auto& corner : {std::make_pair(0, 0), std::make_pair(kWidth - 1, 0), std::make_pair(0, kHeight - 1),
                               std::make_pair(kWidth - 1, kHeight - 1)})
        EXPECT_TRUE(ColorNear(m_Target.Pixel(corner.first, corner.second), background, 1))
            << "corner " << corner.first << ", " << corner.second;

    // Ambient alone is half the settings' 0.2; the light meets both face
    // directions at 45 degrees but only the +z faces are on its side.
    const float lit = 0.1f + std::cos(float(M_PI) / 4);
    const ColorRGBA32 litFace = Bytes(ColorRGBAf(kWood.r * lit, kWood.g * lit, kWood.b * lit, 1.0f));
    const ColorRGBA32 shadedFace = Bytes(ColorRGBAf(kWood.r * 0.1f, kWood.g * 0.1f, kWood.b * 0.1f, 1.0f));
    int litPixels = 0, shadedPixels = 0;
    const int row = kHeight / 2;
    for (int x = 0; x < kWidth; ++x)
    {
        const ColorRGBA32 pixel = m_Target.Pixel(x, row);
        if (ColorNear(pixel, litFace, 3))
            ++litPixels;
        else if (ColorNear(pixel, shadedFace, 3))
            ++shadedPixels;
    }
    EXPECT_GE(litPixels, 8) << "the front of the tower, lit";
    EXPECT_GE(shadedPixels, 3) << "its left side, away from the light";
}

} // namespace
} // namespace MirelTest
