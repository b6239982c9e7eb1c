// One-frame renderers: what they clamp, which cameras see them, and that
// every one goes back to its pool whichever way its frame ends.

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Math/RotationConversion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "support/RenderSceneFixture.h"

#include <algorithm>

namespace MirelTest
{
namespace
{

// Draw queues a renderer the way a script's draw call would, Sees asks whether a camera's culling
// found it, and the pool's count tells whether it has been freed. TearDown checks that count after
// every test.
class IntermediateRendererTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        m_RenderManager->SetWindowRect(Rectf(0.0f, 0.0f, 320.0f, 480.0f));
    }

    void TearDown() override
    {
        // The base class goes first, because taking down the scene and its cameras may free
        // renderers that are still queued; the count is final after that.
        RenderSceneTest::TearDown();
        EXPECT_EQ(0, GetIntermediateRendererCountForTests()) << "every one-frame renderer went back to the pool";
    }

    // At z = 5, in front of a camera at the origin (cameras look along +z).
    IntermediateRenderer* Draw(Mesh* mesh, Camera* camera, int layer = 0, int subMesh = 0)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(0.0f, 0.0f, 5.0f));
        // The material id is 0, and the renderer casts shadows but does not receive them.
        IntermediateRenderer* renderer = new IntermediateRenderer(matrix, mesh, 0, layer, true, false, subMesh);
        // The queue owns the renderer from here on; a null camera queues it for every camera. The
        // pointer returned below is good until the frame or camera that holds it lets go, and with
        // no scene it is already freed.
        AddIntermediateRenderer(renderer, camera);
        return renderer;
    }

    // Compares addresses without reading through the renderer.
    static bool Sees(Camera* camera, IntermediateRenderer* renderer)
    {
        const VisibleNodes& nodes = camera->GetVisibleNodes();
        return std::any_of(nodes.begin(), nodes.end(),
                           [renderer](VisibleNode* node) { return node->node->renderer == renderer; });
    }

    // One frame of one camera, as the render manager runs it.
    static void CullAndRender(Camera* camera, int frame)
    {
        // Culling picks up the queued renderers, and rendering draws them and empties the camera's
        // queue, so the order matters.
        camera->Cull(frame);
        camera->Render(2);
    }
};

// Each limit is tried from both sides. Layers 0 to 31 are kept, while 32 and -1 become 0; with two
// sub-meshes, index 1 is kept, while 2 and -1 become 0.
TEST_F(IntermediateRendererTest, OutOfRangeLayerAndSubMeshFallBackToZero)
{
    // Makes 1 the last valid sub-mesh index.
    m_Mesh->SetSubMeshCount(2);
    struct Case
    {
        int layer, subMesh;
        int expectedLayer, expectedSubMesh;
    } cases[] = {
        {4, 1, 4, 1},  {31, 0, 31, 0}, {32, 0, 0, 0}, {40, 0, 0, 0},
        {-1, 0, 0, 0}, {0, 2, 0, 0},   {0, 5, 0, 0},  {0, -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        IntermediateRenderer renderer(Matrix4x4f::identity, m_Mesh, 0, c.layer, false, false, c.subMesh);
        EXPECT_EQ(c.expectedLayer, renderer.GetLayer()) << "layer " << c.layer;
        EXPECT_EQ(c.expectedLayer, renderer.GetSceneNode().layer) << "layer " << c.layer;
        // The mask comes from the corrected layer: layer 4 gives 16, and layer 32, turned into 0,
        // gives 1.
        EXPECT_EQ(1u << c.expectedLayer, renderer.GetLayerMask()) << "layer " << c.layer;
        EXPECT_EQ(c.expectedSubMesh, renderer.GetSubMeshIndex()) << "sub-mesh " << c.subMesh;
    }
    IntermediateRenderer withoutMesh(Matrix4x4f::identity, nullptr, 0, 0, false, false, 7);
    EXPECT_EQ(7, withoutMesh.GetSubMeshIndex()) << "without a mesh there is nothing to check the index against";
}

// The matrix moves the mesh 10 units along x after a quarter turn about y, so position, bounds and
// inverse can each be checked against simple numbers.
TEST_F(IntermediateRendererTest, PlacesTheMeshBoundsByItsMatrixAndAnswersForItsOneMaterial)
{
    Matrix4x4f matrix;
    matrix.SetTR(Vector3f(10.0f, 0.0f, 0.0f), AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), kPI / 2.0f));
    // 1234 is used as a bare instance id; the checks at the end compare the id and need no
    // material behind it.
    IntermediateRenderer renderer(matrix, m_Mesh, 1234, 0, true, false, 0);
    EXPECT_EQ(kRendererIntermediate, renderer.GetRendererType());
    EXPECT_TRUE(renderer.GetCastShadows());
    EXPECT_FALSE(renderer.GetReceiveShadows());
    EXPECT_TRUE(Near(Vector3f(10.0f, 0.0f, 0.0f), renderer.GetSceneNode().worldBounds.GetCenter(), 1e-5f));
    EXPECT_EQ(&renderer, renderer.GetSceneNode().renderer);
    ASSERT_NE(nullptr, renderer.GetSceneNode().visibleNode) << "it brings its own visible node";
    // The visible node keeps the mesh's own extent, not the one after the turn; the world bounds
    // are in the scene node.
    EXPECT_EQ(m_Mesh->GetBounds().GetExtent(), renderer.GetSceneNode().visibleNode->bounds.GetExtent());

    Vector3f position;
    Quaternionf rotation;
    renderer.GetWorldPositionRotation(position, rotation);
    EXPECT_EQ(Vector3f(10.0f, 0.0f, 0.0f), position);
    Matrix4x4f world, inverse;
    renderer.GetWorldAndInverseRigidMatrix(world, inverse);
    // The inverse has to bring the renderer's position back to the origin.
    EXPECT_TRUE(Near(Vector3f(0.0f, 0.0f, 0.0f), inverse.MultiplyPoint3(Vector3f(10.0f, 0.0f, 0.0f)), 1e-5f));

    EXPECT_EQ(1, renderer.GetMaterialCount());
    EXPECT_EQ(1234, renderer.GetMaterial(0).GetInstanceID());
    EXPECT_EQ(1234, renderer.GetMaterial(3).GetInstanceID()) << "whatever index is asked for";
}

// Both cameras stand in the same place with the same view, so just the queue can make the
// difference between them.
TEST_F(IntermediateRendererTest, ACamerasRendererIsSeenByThatCameraOnlyAndGoneAfterItsRender)
{
    Camera* first = NewCamera("First", Vector3f(0.0f, 0.0f, 0.0f));
    Camera* second = NewCamera("Second", Vector3f(0.0f, 0.0f, 0.0f));
    IntermediateRenderer* renderer = Draw(m_Mesh, first);

    second->Cull(1);
    EXPECT_FALSE(Sees(second, renderer)) << "queued for another camera";
    // The second camera's render must leave the first camera's queue alone, as the culling that
    // follows shows.
    second->Render(2);
    first->Cull(1);
    EXPECT_TRUE(Sees(first, renderer)) << "culled with the camera's other renderers";
    first->Render(2);
    EXPECT_TRUE(first->GetIntermediateRenderers().empty()) << "the queue is emptied by the render";
    EXPECT_EQ(0, GetIntermediateRendererCountForTests());
}

// A camera's own queue is emptied by that camera's render or by its destruction, not by the end of
// the frame.
TEST_F(IntermediateRendererTest, ACameraThatDoesNotRenderKeepsItsQueueUntilItDoes)
{
    Camera* camera = NewCamera("Camera", Vector3f(0.0f, 0.0f, 0.0f));
    camera->SetEnabled(false);
    Draw(m_Mesh, camera);
    m_Scene->EndFrame();
    EXPECT_EQ(1u, camera->GetIntermediateRenderers().size()) << "the end of the frame leaves a camera's queue alone";

    camera->SetEnabled(true);
    // The queue holds base pointers. The cast is valid because Draw is what filled it.
    BaseRenderer* queued = camera->GetIntermediateRenderers()[0];
    camera->Cull(2);
    EXPECT_TRUE(Sees(camera, static_cast<IntermediateRenderer*>(queued))) << "drawn when the camera next renders";
    camera->Render(2);
    EXPECT_EQ(0, GetIntermediateRendererCountForTests());

    Camera* doomed = NewCamera("Doomed", Vector3f(0.0f, 0.0f, 0.0f));
    Draw(m_Mesh, doomed);
    Draw(m_Mesh, doomed);
    // Destroying the game object takes its camera along, with two renderers still waiting.
    DestroyObjectHighLevel(doomed->GetGameObjectPtr());
    EXPECT_EQ(0, GetIntermediateRendererCountForTests()) << "a destroyed camera frees what it still held";
}

// A renderer queued without a camera belongs to the scene and lives until the end of the frame,
// however many cameras render in between.
TEST_F(IntermediateRendererTest, ARendererForEveryCameraIsSeenByEachInItsFrameAndByNoneInTheNext)
{
    Camera* first = NewCamera("First", Vector3f(0.0f, 0.0f, 0.0f));
    Camera* second = NewCamera("Second", Vector3f(0.0f, 0.0f, 0.0f));
    IntermediateRenderer* renderer = Draw(m_Mesh, nullptr);
    first->Cull(1);
    EXPECT_TRUE(Sees(first, renderer));
    first->Render(2);
    second->Cull(1);
    EXPECT_TRUE(Sees(second, renderer)) << "the first camera's render does not drop it";
    second->Render(2);
    EXPECT_EQ(1, GetIntermediateRendererCountForTests());

    m_Scene->EndFrame();
    EXPECT_EQ(0, GetIntermediateRendererCountForTests()) << "the end of the frame drops it";
    first->Cull(2);
    EXPECT_TRUE(first->GetVisibleNodes().empty()) << "nothing left to see in the next frame";
    first->Render(2);

    // With the scene slot empty there is no owner to take the renderer, so it must be freed at
    // once. Draw's result is dropped here because it points to nothing by then.
    SetManagerPtrInContext(kSceneSlot, nullptr);
    Draw(m_Mesh, nullptr);
    EXPECT_EQ(0, GetIntermediateRendererCountForTests()) << "without a scene nobody would ever free it";
    // Put back before TearDown, which takes the scene down.
    SetManagerPtrInContext(kSceneSlot, m_Scene);
}

// The renderer outlives its mesh here: it must answer with a null mesh and empty bounds, pass
// through culling and rendering, and still go back to the pool.
TEST_F(IntermediateRendererTest, AMeshDestroyedWhileQueuedDrawsNothingAndHasNoBounds)
{
    Camera* camera = NewCamera("Camera", Vector3f(0.0f, 0.0f, 0.0f));
    // A mesh of its own, so that the fixture's shared mesh is not destroyed.
    Mesh* mesh = Produce<Mesh>();
    mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    IntermediateRenderer* renderer = Draw(mesh, camera);
    EXPECT_EQ(mesh, renderer->GetMesh());
    DestroySingleObject(mesh);
    EXPECT_EQ(nullptr, renderer->GetMesh());
    AABB bounds;
    renderer->ComputeLocalBounds(bounds);
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.GetExtent());
    CullAndRender(camera, 1);
    EXPECT_EQ(0, GetIntermediateRendererCountForTests());
}

// A script may refill one block between draws, so the renderer has to keep the values from the
// moment SetPropertyBlock was called.
TEST_F(IntermediateRendererTest, KeepsItsOwnCopyOfThePropertyBlock)
{
    MaterialPropertyBlock block;
    block.AddFloat(7, 0.5f);
    IntermediateRenderer renderer(Matrix4x4f::identity, m_Mesh, 0, 0, false, false, 0);
    EXPECT_FALSE(renderer.HasPropertyBlock());
    EXPECT_FALSE(renderer.ApplyPropertyBlock(0)) << "no block";
    renderer.SetPropertyBlock(block);
    // The block goes from one float to two. A renderer sharing it would report two entries' worth
    // of bytes; the copy still reports one.
    block.Clear();
    block.AddFloat(8, 1.0f);
    block.AddFloat(9, 1.0f);
    ASSERT_TRUE(renderer.HasPropertyBlock());
    EXPECT_EQ(int(MaterialPropertyBlock::kFloatEntrySize), renderer.GetPropertyBlock().GetBytesUsed())
        << "later changes to the script's block do not reach the queued copy";
    // The block is there this time; it is material id 0 that has no material behind it.
    EXPECT_FALSE(renderer.ApplyPropertyBlock(0)) << "a material that does not resolve applies nothing";
}

} // namespace
} // namespace MirelTest
