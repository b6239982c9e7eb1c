// The game's tower of 54 blocks, batched under a root by the script call and
// drawn by a camera through the render loop on the headless OpenGL ES device:
// the device's draw-call count and the read-back frame, beside the same tower
// unbatched (with the render loop's dynamic batching on and off).

#include "TestSupport.h"

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/FixtureCall.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/RenderLoopScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace MirelTest
{
namespace
{

// The size of the render target and of the scene's view alike; a frame read back holds 96 x 144 =
// 13824 pixels.
constexpr int kWidth = 96;
constexpr int kHeight = 144;

// A test draws the same tower with Render before and after CombineFromScript and compares the
// resulting frames. Scene, device and build settings persist between those calls, so the frames
// differ just by the batching switch and the blocks' meshes.
class StaticBatchTowerTest : public ScriptingTest
{
protected:
    // The order matters: the target supplies the OpenGL ES context that the device is created in,
    // and the device is made current before the scene builds its objects. A failed assertion
    // leaves the later pointers null, which TearDown accepts.
    void SetUp() override
    {
        SetPlayerBaseFolder(BuildFolder());
        CreateManager({"MirelEngine.dll", "MirelEditor.dll", "MirelTestBehaviours.dll"});
        ASSERT_EQ(MonoManager::kReloadOK, m_Manager->ReloadAssemblies(m_Manager->GetAvailableAssemblyMask()))
            << "the engine and test behaviour assemblies load";
        ASSERT_TRUE(m_Target.Create(kWidth, kHeight)) << "headless OpenGL ES context with a framebuffer";
        m_Device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES()));
        SetGfxDevice(m_Device.get());
        // The runtime's objects were made before the scene and outlive it.
        m_Scene.reset(new RenderLoopScene(RenderLoopSceneCleanup::kWhatItOutlived));
        m_Build = RenderLoopScene::Produce<BuildSettings>();
        SetManagerPtrInContext(kBuildSettingsSlot, m_Build);
        m_Tower = BuildTowerRenderScene(*m_Scene, kWidth, kHeight);
    }

    // Undoes SetUp backwards. The slot is cleared before the scene goes, the scene releases its
    // objects while the device is still current, and the global device pointer is cleared before
    // the device itself is freed.
    void TearDown() override
    {
        SetManagerPtrInContext(kBuildSettingsSlot, nullptr);
        m_Scene.reset();
        SetGfxDevice(nullptr);
        m_Device.reset();
        ResetLayerStateForTests("graphics device");
        ScriptingTest::TearDown();
    }

    // The blocks as children of a root, each keeping its place in the world.
    GameObject* ParentBlocksUnderRoot()
    {
        // The root sits away from the origin, so keeping the world position makes a difference: a
        // block at x 0.5 gets local x 0, where keeping its local x would move it to 1.
        GameObject* root = m_Scene->NewObject("Tower", Vector3f(0.5f, 0.0f, -0.25f));
        for (MeshRenderer* block : m_Tower.blocks)
            block->GetGameObject().QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>(), true);
        return root;
    }

    // Returns nothing because it uses a fatal assertion, which leaves just this helper and not the
    // calling test. The renderers are updated afterwards so that the next frame draws with the
    // state the script left behind.
    void CombineFromScript(GameObject* root)
    {
        CallFixture(ScriptMethod("Behaviours", "StaticBatchCalls", "Combine", 1), "StaticBatchCalls.Combine",
                    {GetManagedWrapper(root)});
        ASSERT_FALSE(HasFailure());
        Renderer::UpdateAllDirtyRenderers();
    }

    // Pixels are stored row by row, pixel (x, y) at index y * kWidth + x, so equal indices in two
    // frames mean the same place.
    struct Frame
    {
        int drawCalls;
        int triangles;
        std::vector<ColorRGBA32> pixels;
    };

    // The counters are reset right before the frame, so they hold this frame's work alone. Waiting
    // for the GPU before reading back ensures the pixels are those of the finished frame. The
    // batching switch stays as set until the next call.
    Frame Render(bool dynamicBatching)
    {
        m_Build->enableDynamicBatching = dynamicBatching;
        m_Device->ResetFrameStats();
        m_Scene->RenderFrame();
        m_Device->WaitForGPU();
        Frame frame{m_Device->GetFrameStats().drawCalls, m_Device->GetFrameStats().triangles, {}};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                frame.pixels.push_back(m_Target.Pixel(x, y));
        return frame;
    }

    // Pixels further than the tolerance apart in any channel.
    static int PixelsApart(const Frame& a, const Frame& b, int tolerance)
    {
        // The index runs over the first frame's pixels, so both frames must have the same size, as
        // all frames from Render do.
        int apart = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i)
            if (!ColorNear(a.pixels[i], b.pixels[i], tolerance))
                ++apart;
        return apart;
    }

    // Counts whatever differs from the background by more than 2 in some channel; nothing else
    // tells tower from backdrop, so a changed clear colour has to be matched here.
    static int TowerPixels(const Frame& frame)
    {
        const ColorRGBA32 background(51, 77, 128, 255);
        int tower = 0;
        for (const ColorRGBA32& pixel : frame.pixels)
            if (!ColorNear(pixel, background, 2))
                ++tower;
        return tower;
    }

    // Members are destroyed in reverse, which keeps the scene from outliving its device and the
    // device from outliving its context.
    HeadlessGLTarget m_Target;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    std::unique_ptr<RenderLoopScene> m_Scene;
    BuildSettings* m_Build = nullptr;
    TowerRenderScene m_Tower{};
};

// Both reference frames have to be drawn before the combine call, which replaces the blocks'
// meshes for good. The parenting comes earlier still, so that all four frames show the same
// hierarchy.
TEST_F(StaticBatchTowerTest, TheBatchedTowerDrawsInFewerCallsAndLooksTheSame)
{
    GameObject* root = ParentBlocksUnderRoot();
    const Frame dynamic = Render(true);
    const Frame separate = Render(false);
    EXPECT_EQ(1, dynamic.drawCalls) << "the render loop merges the unbatched blocks on its own";
    EXPECT_EQ(kTowerBlocks, separate.drawCalls) << "without dynamic batching, a draw a block";
    // Guards the pixel comparisons below, which two empty frames would also pass. The bound is
    // 13824 / 10, that is 1382 pixels.
    EXPECT_GT(TowerPixels(separate), kWidth * kHeight / 10) << "the tower fills part of the frame";

    CombineFromScript(root);
    Mesh* combined = m_Tower.blocks.front()->GetCachedMesh();
    ASSERT_NE(m_Tower.cube, combined) << "the blocks now share a combined mesh";
    for (MeshRenderer* block : m_Tower.blocks)
        ASSERT_EQ(combined, block->GetCachedMesh()) << block->GetGameObject().GetName();
    // The combined mesh holds a full copy of the cube's vertices for each of the 54 blocks, with
    // none shared between blocks.
    EXPECT_EQ(kTowerBlocks * m_Tower.cube->GetVertexCount(), combined->GetVertexCount());

    // With dynamic batching off, a single draw can come only from the combined mesh; the second
    // frame shows that switching it on changes nothing.
    const Frame staticOnly = Render(false);
    const Frame staticAndDynamic = Render(true);
    for (const Frame* batched : {&staticOnly, &staticAndDynamic})
    {
        const char* which = batched == &staticOnly ? "static batching alone" : "static and dynamic batching";
        EXPECT_EQ(1, batched->drawCalls) << which << ": the 54 blocks are one draw";
        // A cube has six faces of two triangles, so the tower is 54 * 12 = 648 triangles: fewer
        // draws, but no geometry lost or drawn twice.
        EXPECT_EQ(kTowerBlocks * 12, batched->triangles) << which;
        EXPECT_EQ(0, PixelsApart(*batched, separate, 2)) << which << ": the same frame as unbatched";
        EXPECT_EQ(0, PixelsApart(*batched, dynamic, 2)) << which << ": the same frame as dynamically batched";
    }
}

} // namespace
} // namespace MirelTest
