// The player's frame, with the graphics layer's frame phases, runs the
// skinning pass over the skinned renderers in the list.

#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Filters/Deformation/SkinnedRenderer.h"
#include "Runtime/GUI/GraphicsInstallation.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoopPhases.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/RenderSceneFixture.h"

namespace MirelTest
{
namespace
{

// No data folder is open, so nothing fills the preloading phase (the
// preload manager steps the persistent manager, which a test without data
// has not made).
class EngineSkinningTest : public RenderSceneTest
{
protected:
    void TearDown() override
    {
        ResetPlayerLoopPhasesForTests();
        RenderSceneTest::TearDown();
    }
};

TEST_F(EngineSkinningTest, ThePlayersFrameSkinsTheRenderersInTheList)
{
    // Three vertices bound wholly to one bone that stands 2 above the
    // renderer: skinned, they move up by 2.
    Mesh* mesh = Produce<Mesh>();
    const Vector3f positions[3] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(positions, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3, 0, false);
    BoneInfluence influences[3];
    for (BoneInfluence& influence : influences)
    {
        influence.boneIndex[0] = 0;
        influence.weight[0] = 1.0f;
    }
    mesh->SetBoneWeights(influences, 3);
    const Matrix4x4f bindPose = Matrix4x4f::identity;
    mesh->SetBindposes(&bindPose, 1);

    GameObject* bone = NewObject("Bone", Vector3f(0, 2, 0));
    GameObject* skinned = NewBox("Skinned", Vector3f(0, 0, 0));
    SkinnedRenderer state(*skinned->QueryComponent<Renderer>());
    state.mesh = mesh;
    state.bones.push_back(PPtr<Transform>(bone->QueryComponent<Transform>()));
    state.bonesPerVertex = 1;
    state.requestedChannels = kVertexChannelVertex;
    state.updateBoundsOnce = true;
    UpdateSkinListMembership(state, true);
    ASSERT_TRUE(IsInSkinList(state));

    InstallGraphics();
    ScopedLayerState playerRuntime("player runtime");
    PlayerLoop(false);

    EXPECT_TRUE(Near(Vector3f(0, 2.5f, 0), state.localBounds.GetCenter())) << "the skinned vertices' box";
    EXPECT_TRUE(Near(Vector3f(1, 0.5f, 0), state.localBounds.GetExtent()));
    EXPECT_FALSE(state.updateBoundsOnce) << "bounds once were computed";
    EXPECT_FALSE(IsInSkinList(state)) << "with no flag left it leaves the list";
}

} // namespace
} // namespace MirelTest
