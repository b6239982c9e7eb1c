// The game's tower of 54 blocks, one material and one light, drawn by a
// camera through the render loop on the headless OpenGL ES device: the draw
// calls that batching gives, and the frame's pixels.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/RenderLoopScene.h"

#include <gtest/gtest.h>

#include <memory>

namespace MirelTest
{
namespace
{

constexpr int kWidth = 96;
constexpr int kHeight = 144;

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
        ResetLayerStateForTests("graphics device");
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
    BuildTowerRenderScene(*m_Scene, kWidth, kHeight);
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
    BuildTowerRenderScene(*m_Scene, kWidth, kHeight);
    m_Scene->RenderFrame();
    m_Device->WaitForGPU();

    const ColorRGBA32 background = Bytes(kTowerBackground);
    for (const auto& corner : {std::make_pair(0, 0), std::make_pair(kWidth - 1, 0), std::make_pair(0, kHeight - 1),
                               std::make_pair(kWidth - 1, kHeight - 1)})
        EXPECT_TRUE(ColorNear(m_Target.Pixel(corner.first, corner.second), background, 1))
            << "corner " << corner.first << ", " << corner.second;

    // Ambient alone is half the settings' 0.2; the light meets both face
    // directions at 45 degrees but only the +z faces are on its side.
    const float lit = 0.1f + std::cos(float(M_PI) / 4);
    const ColorRGBA32 litFace = Bytes(ColorRGBAf(kTowerWood.r * lit, kTowerWood.g * lit, kTowerWood.b * lit, 1.0f));
    const ColorRGBA32 shadedFace =
        Bytes(ColorRGBAf(kTowerWood.r * 0.1f, kTowerWood.g * 0.1f, kTowerWood.b * 0.1f, 1.0f));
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
