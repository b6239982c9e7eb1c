// The order in which a camera's render loop draws: queues split at the
// skybox, near to far and far to near, first passes before second ones,
// renderables at their queue, passes that need soft vegetation, and an
// out-of-range rendering path. Checked on the order in which the buffers of
// a recording null device drew, every object drawn through its own mesh.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingGfxDevice.h"
#include "tests/support/RenderLoopScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace MirelTest
{
namespace
{

// Two passes without tags or state, so an object with this shader draws twice and appears twice in
// the order.
const char kTwoPassShader[] = "Shader \"Test/TwoPass\" { SubShader { Pass { } Pass { } } }";
const char kVegetationShader[] = "Shader \"Test/Vegetation\" { SubShader { Pass { }\n"
                                 "  Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } } } }";
// The queue is given by the shader's tag alone, for a material that sets none itself.
const char kGlassShader[] = "Shader \"Test/Glass\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { } } }";
const char kSkyShader[] = "Shader \"Test/Sky\" { SubShader { Pass { ZWrite Off Cull Off } } }";

// Marks its turn in the device's drawing order.
class MarkingRenderable : public Renderable
{
public:
    // Keeps a reference to the device's own list, so its marks fall between the buffers' draws in
    // true order. The list must outlive this object.
    explicit MarkingRenderable(std::vector<const void*>& order)
        : m_Order(order)
    {
    }
    void RenderRenderable() override
    {
        m_Order.push_back(this);
        // Once true it stays true, so a single check at the end covers every frame rendered before
        // it.
        calledInsideObjectWalk = calledInsideObjectWalk || IsRenderLoopActive();
    }
    bool calledInsideObjectWalk = false;

private:
    std::vector<const void*>& m_Order;
};

// Counts the light set-ups that reach the device.
class LightCountingDevice : public RecordingGfxDevice
{
public:
    // Counts calls and ignores the light's values. With one light in the scene, one call stands
    // for one set-up of a pass.
    void SetLight(int, const GfxLight&) override { ++lightSetups; }
    int lightSetups = 0;
};

class RenderLoopOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_Scene.reset(new RenderLoopScene());
        RegisterClassesForTest<BuildSettings, QualitySettings>();
        // Every object draws alone, through its own buffer.
        m_Build = RenderLoopScene::Produce<BuildSettings>();
        // With batching on, neighbours that share a material could merge into the dynamic buffer,
        // and their own names would be missing from the order.
        m_Build->enableDynamicBatching = false;
        SetManagerPtrInContext(kBuildSettingsSlot, m_Build);
        // Half a turn about the y axis makes the camera look along negative z, which is why Box
        // places its cubes at -z.
        m_Camera = m_Scene->NewCamera(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI)), 64, 64);
        m_Camera->SetClearFlags(kClearSolidColor);
        m_VertexLit = RenderLoopScene::MakeShader(kVertexLitShader);
        // The skybox is drawn through the device's dynamic buffer and not through a mesh, so that
        // buffer's address stands for it.
        m_Names[&m_Device.dynamic] = "sky";
    }
    // The scene is released while the managers and the device are still set. Both slots are
    // emptied afterwards, including the quality settings that only one test fills.
    void TearDown() override
    {
        m_Scene.reset();
        SetManagerPtrInContext(kBuildSettingsSlot, nullptr);
        SetManagerPtrInContext(kQualitySettingsSlot, nullptr);
        SetGfxDevice(nullptr);
        ResetLayerStateForTests("graphics device");
    }

    Material* NewMaterial(int queue, Shader* shader = nullptr)
    {
        return RenderLoopScene::MakeMaterial(shader ? shader : m_VertexLit, queue);
    }

    // A cube of its own at distance z in front of the camera.
    MeshRenderer* Box(const char* name, Material* material, float z)
    {
        // A new mesh for each box gives it a buffer address of its own, which is the key under
        // which DrawOrder finds its name.
        Mesh* mesh = RenderLoopScene::MakeCube();
        MeshRenderer* renderer = m_Scene->NewBox(name, mesh, material, Vector3f(0, 0, -z));
        unsigned missing = 0;
        m_Names[mesh->GetVertexBuffer(kShaderChannelVertexMask, missing)] = name;
        return renderer;
    }

    std::vector<std::string> DrawOrder() const
    {
        std::vector<std::string> names;
        for (const void* buffer : m_Device.drawOrder)
        {
            auto found = m_Names.find(buffer);
            // A draw from an unknown buffer is listed as "?" and not skipped, so an unexpected
            // draw makes the comparison fail.
            names.push_back(found != m_Names.end() ? found->second : "?");
        }
        return names;
    }

    std::vector<std::string> RenderAndList()
    {
        // Drops the draws of earlier frames, so a test can render several times and see each frame
        // alone. Other counters, such as lightSetups, are not reset here.
        m_Device.drawOrder.clear();
        m_Scene->RenderFrame();
        return DrawOrder();
    }

    // Declared before the scene, so that it is destroyed after it.
    LightCountingDevice m_Device;
    std::unique_ptr<RenderLoopScene> m_Scene;
    BuildSettings* m_Build = nullptr;
    Camera* m_Camera = nullptr;
    Shader* m_VertexLit = nullptr;
    std::map<const void*, std::string> m_Names;
};

typedef std::vector<std::string> Names;

TEST_F(RenderLoopOrderTest, Queue2500IsOpaqueAnd2501TransparentAfterTheSkybox)
{
    // The boxes are made in descending queue order and the highest queue is the nearest, so
    // neither creation order nor distance alone gives the expected result.
    Box("transparent 2501", NewMaterial(2501), 2);
    Box("opaque 2500", NewMaterial(2500), 8);
    Box("geometry 2000", NewMaterial(2000), 5);
    m_Camera->SetClearFlags(kClearSkybox);
    m_Scene->GetSettings().SetSkyboxMaterial(NewMaterial(-1, RenderLoopScene::MakeShader(kSkyShader)));
    EXPECT_EQ(Names({"geometry 2000", "opaque 2500", "sky", "transparent 2501"}), RenderAndList());

    // The skybox material stays set, so the clear flags are the only thing that changes between
    // the two frames.
    m_Camera->SetClearFlags(kClearSolidColor);
    EXPECT_EQ(Names({"geometry 2000", "opaque 2500", "transparent 2501"}), RenderAndList())
        << "a camera that clears with a colour draws no skybox";
}

TEST_F(RenderLoopOrderTest, AMaterialNeverDrawnBeforeTakesItsShadersQueueInItsFirstFrame)
{
    // Produced directly instead of through NewMaterial, which would give it a queue. The assertion
    // below confirms that its runtime properties are not built yet when the frame starts.
    Material* glass = static_cast<Material*>(Object::Produce(Material::kClassID));
    glass->SetShader(RenderLoopScene::MakeShader(kGlassShader));
    ASSERT_FALSE(glass->HasRuntimeProperties());
    // The glass is nearer than the wall. Sorted as opaque it would come before the sky, and the
    // sky would then be drawn over it.
    Box("glass", glass, 2);
    Box("wall", NewMaterial(2000), 8);
    m_Camera->SetClearFlags(kClearSkybox);
    m_Scene->GetSettings().SetSkyboxMaterial(NewMaterial(-1, RenderLoopScene::MakeShader(kSkyShader)));
    EXPECT_EQ(Names({"wall", "sky", "glass"}), RenderAndList()) << "transparent, not drawn under the sky";
}

TEST_F(RenderLoopOrderTest, OpaqueObjectsDrawNearToFarAndTransparentOnesFarToNear)
{
    // Each pair shares one material, so distance alone decides within it: 2 before 9 for the
    // opaque boxes, 8 before 3 for the transparent ones.
    Material* opaque = NewMaterial(2000);
    Material* transparent = NewMaterial(3000);
    Box("opaque far", opaque, 9);
    Box("transparent near", transparent, 3);
    Box("opaque near", opaque, 2);
    Box("transparent far", transparent, 8);
    EXPECT_EQ(Names({"opaque near", "opaque far", "transparent far", "transparent near"}), RenderAndList());
}

TEST_F(RenderLoopOrderTest, StaticBatchIndicesOrderObjectsBeforeTheirDistance)
{
    Material* shared = NewMaterial(2000);
    MeshRenderer* first = Box("static first", shared, 2);
    MeshRenderer* second = Box("static second", shared, 3);
    Box("dynamic far", shared, 9);
    // Each stands for part of a combined mesh of its own.
    first->SetSubsetIndex(0, 0);
    second->SetSubsetIndex(0, 0);
    // The index is the combined mesh's instance ID (negative for meshes made
    // at run time); 0 for the object that is not statically batched.
    std::vector<std::pair<int, std::string>> expected = {{first->GetStaticBatchIndex(), "static first"},
                                                         {second->GetStaticBatchIndex(), "static second"},
                                                         {0, "dynamic far"}};
    // Instance IDs differ from run to run, so the expected order is worked out here. With indices
    // -20 and -10 the unbatched box at 0 comes last; with positive ones it would come first.
    std::sort(expected.begin(), expected.end());
    Names order;
    for (const auto& entry : expected)
        order.push_back(entry.second);
    EXPECT_EQ(order, RenderAndList()) << "static batch index ascending, whatever the distance";
}

TEST_F(RenderLoopOrderTest, AllFirstPassesOfAQueueComeBeforeAnySecondPass)
{
    Box("two passes", NewMaterial(2000, RenderLoopScene::MakeShader(kTwoPassShader)), 2);
    Box("one pass", NewMaterial(2000), 4);
    const Names order = RenderAndList();
    ASSERT_EQ(3u, order.size());
    // Different names in the first two places mean that each object has drawn once. Which of the
    // two comes first is left open.
    EXPECT_NE(order[0], order[1]) << "the first passes of both objects first: " << ::testing::PrintToString(order);
    EXPECT_EQ("two passes", order[2]) << "then the second pass";
}

TEST_F(RenderLoopOrderTest, PassesOfEqualStateShareOneSetUpUnlessAnObjectHasSeveralPasses)
{
    // Without a light no set-up would reach SetLight and the count would stay at 0.
    m_Scene->NewDirectionalLight(Quaternionf::identity(), ColorRGBAf(1, 1, 1, 1));
    Material* shared = NewMaterial(2000);
    Box("a", shared, 2);
    Box("b", shared, 3);
    Box("c", shared, 4);
    EXPECT_EQ(Names({"a", "b", "c"}), RenderAndList());
    EXPECT_EQ(1, m_Device.lightSetups) << "one set-up for three objects of one state";

    Box("two passes", NewMaterial(2500, RenderLoopScene::MakeShader(kTwoPassShader)), 5);
    // Reset by hand, so that the count covers the next frame alone.
    m_Device.lightSetups = 0;
    RenderAndList();
    // One set-up for the three boxes of equal state plus two for the two-pass object gives 3.
    EXPECT_EQ(3, m_Device.lightSetups) << "the shared run, then each pass of the object with two";
}

TEST_F(RenderLoopOrderTest, RenderablesDrawAtTheirQueueWithinTheTransparentList)
{
    MarkingRenderable halos(m_Device.drawOrder);
    m_Names[&halos] = "halos";
    // The renderable has no distance or material; its queue number alone places it, between the
    // boxes at 2800 and 3100.
    m_Scene->GetRenderManager().AddRenderable(&halos, 3000);
    Box("queue 2800", NewMaterial(2800), 3);
    Material* later = NewMaterial(3100);
    Box("later", later, 4);
    EXPECT_EQ(Names({"queue 2800", "halos", "later"}), RenderAndList());

    // Moves the box from above the renderable's queue to below it. No object is then left to
    // trigger the renderable during the walk, yet it must still be called.
    later->SetCustomRenderQueue(2900);
    EXPECT_EQ(Names({"queue 2800", "later", "halos"}), RenderAndList()) << "with nothing above 3000, after the list";
    EXPECT_FALSE(halos.calledInsideObjectWalk) << "renderables run outside the object walk";
    EXPECT_FALSE(IsRenderLoopActive());
    EXPECT_FALSE(m_Device.IsInsideObjectLoop());
    // The renderable is a local object, so it has to leave the manager before the test ends, or
    // the manager would keep a pointer to a dead object.
    m_Scene->GetRenderManager().RemoveRenderable(&halos);
}

TEST_F(RenderLoopOrderTest, APassThatNeedsSoftVegetationDrawsOnlyWhenTheQualityLevelHasIt)
{
    QualitySettings* quality = RenderLoopScene::Produce<QualitySettings>();
    SetManagerPtrInContext(kQualitySettingsSlot, quality);
    Box("plant", NewMaterial(2000, RenderLoopScene::MakeShader(kVegetationShader)), 3);
    // The level is changed in place through the returned reference, so the next frame sees it
    // without installing the settings again.
    quality->GetLevel(quality->GetCurrentIndex()).softVegetation = false;
    EXPECT_EQ(Names({"plant"}), RenderAndList());
    quality->GetLevel(quality->GetCurrentIndex()).softVegetation = true;
    // Both passes draw through the plant's single buffer, so its name appears twice.
    EXPECT_EQ(Names({"plant", "plant"}), RenderAndList());
}

TEST_F(RenderLoopOrderTest, AnUnknownRenderingPathLosesTheTransparentListWithAnError)
{
    Box("opaque", NewMaterial(2000), 3);
    Box("transparent", NewMaterial(3000), 4);
    m_Scene->RenderFrame(); // culls
    // The first frame is needed for its list of visible nodes. Its draws are dropped, so that only
    // the direct call below is listed.
    m_Device.drawOrder.clear();
    // Starts after the normal frame, so that the one message expected can only come from the
    // direct call.
    LogCapture log;
    // The 3 is the rendering path outside the valid range. The opaque list is still drawn, and
    // only the transparent one is lost.
    DoRenderLoop(*m_Camera, m_Camera->GetRenderLoop(), 3, m_Camera->GetVisibleNodes());
    EXPECT_EQ(Names({"opaque"}), DrawOrder());
    const std::vector<CapturedLogMessage> messages = log.Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("Forward rendering loop should never happen on this platform!", messages[0].message);
    EXPECT_EQ("Runtime/Camera/RenderLoops/RenderLoopPrivate", messages[0].file);
    // Masked before comparing, so the message may carry other mode bits beside the error bits.
    EXPECT_EQ(kLogModeError, messages[0].mode & kLogModeError);
}

} // namespace
} // namespace MirelTest
