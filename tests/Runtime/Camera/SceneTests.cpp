/*
 * Follows renderers into and out of the scene and through culling. Enabled renderers wait on a
 * pending list until UpdateAllDirtyRenderers drains it, while disabled ones leave at once. A cull
 * fills a list of visible nodes, which cameras share within a frame, and sends the visibility
 * messages that RenderMessageProbe records in order. BeginFrame then tells the renderers that were
 * no longer seen. The remaining tests cover nested culls, flushes during rendering and the range
 * of lightmap indices.
 */
#include "Runtime/Filters/VisibleNode.h"
#include "support/RenderSceneFixture.h"

namespace MirelTest
{
namespace
{

typedef RenderSceneTest SceneTest;

TEST_F(SceneTest, EnablingWaitsForTheNextDrainWhileDisablingLeavesAtOnce)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    MeshRenderer* renderer = RendererOf(box);
    ASSERT_TRUE(renderer->IsInScene()) << "the drain brought the new renderer in";
    EXPECT_EQ(1u, m_Scene->GetDynamicRendererCount());

    // Leaving does not go through the pending list, so no drain is needed and nothing is left
    // pending.
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsInScene()) << "disabling is immediate";
    EXPECT_FALSE(renderer->IsPending());

    renderer->SetEnabled(true);
    EXPECT_FALSE(renderer->IsInScene()) << "enabling is deferred";
    EXPECT_TRUE(renderer->IsPending());
    Renderer::UpdateAllDirtyRenderers();
    EXPECT_TRUE(renderer->IsInScene());

    // The game object's active state follows the same rule as the renderer's enabled flag: out at
    // once, back in at the next drain.
    box->Deactivate(kNormalDeactivate);
    EXPECT_FALSE(renderer->IsInScene()) << "deactivating the game object is immediate too";
    box->Activate();
    EXPECT_FALSE(renderer->IsInScene());
    Renderer::UpdateAllDirtyRenderers();
    EXPECT_TRUE(renderer->IsInScene());
}

TEST_F(SceneTest, ATransformChangeOfADisabledRendererWaitsForItsNextPendingUpdate)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    MeshRenderer* renderer = RendererOf(box);
    renderer->SetEnabled(false);
    // Out of the scene there is no node to keep current, so the move is just marked. The drain
    // that brings the renderer back takes the new bounds and clears the mark.
    TransformOf(box)->SetPosition(Vector3f(3, 0, -5));
    EXPECT_TRUE(renderer->IsBoundsChangePending());
    renderer->SetEnabled(true);
    Renderer::UpdateAllDirtyRenderers();
    EXPECT_FALSE(renderer->IsBoundsChangePending());
    EXPECT_TRUE(Near(Vector3f(3, 0, -5), renderer->GetSceneNode().worldBounds.GetCenter()))
        << "the node takes the bounds of the new place";

    // No drain between the move and the checks: a renderer in the scene updates its node within
    // SetPosition.
    TransformOf(box)->SetPosition(Vector3f(-2, 1, -5));
    EXPECT_FALSE(renderer->IsBoundsChangePending()) << "in the scene the node follows at once";
    EXPECT_TRUE(Near(Vector3f(-2, 1, -5), renderer->GetSceneNode().worldBounds.GetCenter()));
}

TEST_F(SceneTest, PendingRenderersAreLinkedOnceAndThoseMadePendingInADrainWaitForTheNext)
{
    GameObject* a = NewBox("A", Vector3f(0, 0, -5));
    GameObject* b = NewBox("B", Vector3f(0, 0, -5));
    // Switching off and on makes the renderer pending, and the two calls after it ask for the same
    // again. One drain must clear it however often it was asked for.
    RendererOf(a)->SetEnabled(false);
    RendererOf(a)->SetEnabled(true);
    RendererOf(a)->SetPending(true);
    RendererOf(a)->SetPending(true);
    EXPECT_TRUE(RendererOf(a)->IsPending());
    Renderer::UpdateAllDirtyRenderers();
    EXPECT_FALSE(RendererOf(a)->IsPending());

    // b's update makes a pending again: a waits for the next drain.
    RendererOf(b)->SetPending(true);
    RendererOf(a)->SetEnabled(false);
    RendererOf(a)->SetEnabled(true);
    // b is withdrawn before the drain and a is asked for twice, by SetEnabled and by SetPending.
    // The single drain still brings a in.
    RendererOf(b)->SetPending(false);
    RendererOf(a)->SetPending(true);
    Renderer::UpdateAllDirtyRenderers();
    EXPECT_TRUE(RendererOf(a)->IsInScene());
}

// Culls with a camera at the origin looking down -z.
void CullFrame(Culler& culler, VisibleNodes& visible, uint32_t mask, int frame)
{
    // Emptied first so that a test which culls repeatedly into one list sees the result of its
    // latest cull.
    visible.clear();
    culler.Cull(Vector3f(0, 0, 0), RenderSceneTest::LookDownNegativeZ(), mask, nullptr, visible, false, frame);
}

TEST_F(SceneTest, CullingKeepsWhatTheMaskAndTheFrustumLetThrough)
{
    // Four boxes for four outcomes: in view, behind the camera, far off to the side, and in view
    // but on layer 4.
    GameObject* ahead = NewBox("Ahead", Vector3f(0, 0, -5));
    NewBox("Behind", Vector3f(0, 0, 5));
    NewBox("Aside", Vector3f(50, 0, -5));
    GameObject* otherLayer = NewBox("OtherLayer", Vector3f(1, 0, -5));
    otherLayer->SetLayer(4);
    // Drained here so that all the boxes are in the scene before the first cull.
    Renderer::UpdateAllDirtyRenderers();

    VisibleNodes visible;
    Culler culler;
    CullFrame(culler, visible, 0xFFFFFFFFu, 1);
    ASSERT_EQ(2u, visible.size());
    EXPECT_EQ(&RendererOf(ahead)->GetSceneNode(), visible[0]->node);
    EXPECT_EQ(&RendererOf(otherLayer)->GetSceneNode(), visible[1]->node);

    // Bit n of the mask stands for layer n, so clearing bit 4 gives 0xFFFFFFEF and drops the box
    // on layer 4.
    CullFrame(culler, visible, ~(1u << 4), 1);
    ASSERT_EQ(1u, visible.size()) << "layer 4 masked out";
    EXPECT_EQ(&RendererOf(ahead)->GetSceneNode(), visible[0]->node);
    EXPECT_TRUE(Near(Vector3f(0, 0, -5), visible[0]->worldMatrix.GetPosition())) << "the node holds the matrix";

    // Forgets the messages of the two culls above, so whatever is found afterwards came from the
    // cull with mask 0.
    RenderMessageProbe::Received().clear();
    CullFrame(culler, visible, 0, 1);
    EXPECT_TRUE(visible.empty()) << "mask 0 sees nothing";
    EXPECT_TRUE(RenderMessageProbe::Received().empty()) << "and tells nobody";
}

TEST_F(SceneTest, TwoCamerasMakeOneVisibleNodeAndTwoWillRenderCalls)
{
    NewBox("Box", Vector3f(0, 0, -5));
    VisibleNodes firstVisible, secondVisible;
    Culler first, second;
    // Both culls carry frame number 1. The second finds the node the first one made, so the
    // renderer became visible once, yet it is asked before rendering by both cameras.
    CullFrame(first, firstVisible, 0xFFFFFFFFu, 1);
    CullFrame(second, secondVisible, 0xFFFFFFFFu, 1);
    EXPECT_EQ(1, GetVisibleNodeCountForTests());
    EXPECT_EQ(firstVisible[0], secondVisible[0]);
    EXPECT_EQ((std::vector<std::string>{"OnBecameVisible Box", "OnWillRenderObject Box", "OnWillRenderObject Box"}),
              RenderMessageProbe::Received());
}

TEST_F(SceneTest, ARendererNoLongerSeenHearsOfItAtTheStartOfTheNextFrame)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    VisibleNodes visible;
    Culler culler;
    m_Scene->BeginFrame(0);
    CullFrame(culler, visible, 0xFFFFFFFFu, 1);
    // The argument is the frame that has just ended. The box was culled in as frame 1, so it stays
    // visible here; the next cull is frame 2 and misses it, and BeginFrame(2) is where it learns
    // of that.
    m_Scene->BeginFrame(1);
    EXPECT_TRUE(RendererOf(box)->IsVisible()) << "seen in the frame that ended";

    TransformOf(box)->SetPosition(Vector3f(0, 0, 5));
    RenderMessageProbe::Received().clear();
    CullFrame(culler, visible, 0xFFFFFFFFu, 2);
    EXPECT_TRUE(visible.empty());
    EXPECT_TRUE(RendererOf(box)->IsVisible()) << "not during the cull that missed it";
    EXPECT_EQ(0, RenderMessageProbe::Count("OnBecameInvisible Box"));
    m_Scene->BeginFrame(2);
    EXPECT_FALSE(RendererOf(box)->IsVisible());
    EXPECT_EQ(1, RenderMessageProbe::Count("OnBecameInvisible Box"));
}

TEST_F(SceneTest, ARendererThatLeavesTheSceneWhileVisibleHearsOfItOnce)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    VisibleNodes visible;
    Culler culler;
    CullFrame(culler, visible, 0xFFFFFFFFu, 1);
    RenderMessageProbe::Received().clear();
    // Leaving the scene sends the message within this call and gives up the visible node, so the
    // later BeginFrame has no node left to report on.
    RendererOf(box)->SetEnabled(false);
    EXPECT_EQ((std::vector<std::string>{"OnBecameInvisible Box"}), RenderMessageProbe::Received());
    EXPECT_EQ(0, GetVisibleNodeCountForTests());
    m_Scene->BeginFrame(5);
    EXPECT_EQ(1u, RenderMessageProbe::Received().size()) << "the next frame start has nothing left to tell";
}

TEST_F(SceneTest, ABoundsChangeOfAVisibleRendererRefreshesItsNodeAtTheNextCull)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    VisibleNodes visible;
    Culler culler;
    CullFrame(culler, visible, 0xFFFFFFFFu, 1);
    TransformOf(box)->SetPosition(Vector3f(1, 0, -5));
    // The node keeps its old matrix after the move and just carries the dirty bits, all of them.
    // The next cull refreshes it even though the frame number is still 1, so the bits and not a
    // new frame cause the refresh.
    ASSERT_EQ(VisibleNode::kDirtyMask, visible[0]->flags & VisibleNode::kDirtyMask);
    CullFrame(culler, visible, 0xFFFFFFFFu, 1);
    EXPECT_TRUE(Near(Vector3f(1, 0, -5), visible[0]->worldMatrix.GetPosition()));
    EXPECT_EQ(0, visible[0]->flags & VisibleNode::kDirtyMask);
}

TEST_F(SceneTest, CullingTheSameCameraFromInsideItsCullIsRefused)
{
    NewBox("Box", Vector3f(0, 0, -5));
    VisibleNodes visible;
    Culler culler;
    // A script that renders the camera from its OnWillRenderObject.
    VisibleNodes inner;
    // The hook runs in the middle of the outer cull and calls the same culler, with a list of its
    // own so that the two results can be told apart. The refused cull sends no message, so the
    // hook does not call itself without end.
    RenderMessageProbe::Hook() = [&](const std::string& entry)
    {
        if (entry == "OnWillRenderObject Box")
            culler.Cull(Vector3f(0, 0, 0), LookDownNegativeZ(), ~0u, nullptr, inner, false, 1);
    };
    CullFrame(culler, visible, 0xFFFFFFFFu, 1);
    // The hook holds references to locals of this test and must not outlive them. It would also
    // start another nested cull in the last CullFrame below.
    RenderMessageProbe::Hook() = nullptr;
    ASSERT_EQ(1, m_Log.Count("Recursive culling with the same camera is not possible"));
    EXPECT_EQ("Runtime/Camera/Culler", m_Log.Messages()[0].file);
    EXPECT_EQ(1u, visible.size()) << "the outer cull's list stands";
    EXPECT_TRUE(inner.empty());
    // The refusal must not leave the culler marked busy, or the next cull would be refused as
    // well.
    EXPECT_FALSE(culler.IsBusy());

    CullFrame(culler, visible, 0xFFFFFFFFu, 1);
    EXPECT_EQ(1, m_Log.Count("Recursive culling with the same camera is not possible")) << "a later cull works";
    EXPECT_EQ(1u, visible.size());
}

TEST_F(SceneTest, FlushingWhileRenderingIsReportedButStillFlushes)
{
    NewBox("Box", Vector3f(0, 0, -5));
    VisibleNodes visible;
    Culler culler;
    CullFrame(culler, visible, 0xFFFFFFFFu, 1);
    const std::string message =
        "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?";
    culler.Flush();
    EXPECT_EQ(0, m_Log.Count(message)) << "outside rendering a flush is quiet";

    // The flush above let go of the list, so there has to be a fresh result for the flush during
    // rendering to drop.
    CullFrame(culler, visible, 0xFFFFFFFFu, 1);
    SetRenderingActive(true);
    culler.Flush();
    EXPECT_TRUE(visible.empty());
    FlushAllCullers();
    // The flag is global, so left on it would make flushes in later tests report too.
    SetRenderingActive(false);
    EXPECT_EQ(2, m_Log.Count(message)) << "the culler's flush and the flush of all cullers";
    EXPECT_EQ(0, GetVisibleNodeCountForTests()) << "flushing all cullers releases every visible node";
}

TEST_F(SceneTest, LightmapIndicesAboveTwoHundredFiftyFiveAreRefused)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    MeshRenderer* renderer = RendererOf(box);
    // 256 is the first index refused: it logs an error and leaves the renderer without a lightmap.
    renderer->SetLightmapIndex(256);
    EXPECT_EQ(-1, renderer->GetLightmapIndex());
    EXPECT_EQ(1, m_Log.Count("Lightmap index must be less than 256"));
    EXPECT_EQ("Runtime/Camera/BaseRenderer", m_Log.Messages()[0].file);
    for (int index : {-1, 255})
    {
        // Sets a real index first, so the -1 read afterwards must come from the call under test.
        // Both -1 and 255 mean no lightmap and are accepted without an error.
        renderer->SetLightmapIndex(3);
        renderer->SetLightmapIndex(index);
        EXPECT_EQ(-1, renderer->GetLightmapIndex()) << index;
        EXPECT_FALSE(renderer->IsLightmapped());
    }
    renderer->SetLightmapIndex(254);
    EXPECT_EQ(254, renderer->GetLightmapIndex());
    EXPECT_FALSE(renderer->IsLightmapped()) << "254 is reserved";
    // 253 is the highest index that counts as lightmapped; 254 is stored and read back but does
    // not.
    renderer->SetLightmapIndex(253);
    EXPECT_TRUE(renderer->IsLightmapped());
    // Still the one error from 256, so none of the later indices logged anything.
    EXPECT_EQ(1, m_Log.Count("Lightmap index must be less than 256"));
}

} // namespace
} // namespace MirelTest
