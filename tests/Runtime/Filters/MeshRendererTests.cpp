/*
 * Checks what a mesh renderer draws and which bounds it reports, on objects from the shared scene
 * fixture. The mesh comes from a filter on the same object or is set directly; an uneven scale
 * puts a generated copy in its place. Setting a subset index makes a renderer statically batched,
 * which changes its bounds, its subset list and the transform it is placed by. Tests that switch
 * play mode or create the default transform undo that at their end.
 */
#include "Runtime/Misc/Player.h"
#include "support/RenderSceneFixture.h"
#include "tests/support/EngineTestReset.h"

namespace MirelTest
{
namespace
{

// The alias gives these tests their own suite name while reusing the scene fixture unchanged.
typedef RenderSceneTest MeshRendererTest;

TEST_F(MeshRendererTest, TheFilterHandsItsMeshToARendererAddedLater)
{
    GameObject* gameObject = NewObject("Object", Vector3f(0, 0, 0));
    // The filter gets its mesh while no renderer exists, so the renderer has to pick it up on
    // being added.
    static_cast<MeshFilter*>(Add(gameObject, MeshFilter::kClassID))->SetSharedMesh(m_Mesh);
    MeshRenderer* renderer = static_cast<MeshRenderer*>(Add(gameObject, MeshRenderer::kClassID));
    EXPECT_EQ(m_Mesh, renderer->GetCachedMesh());
    EXPECT_EQ(m_Mesh->GetInstanceID(), renderer->GetSharedMeshReference().GetInstanceID());
}

TEST_F(MeshRendererTest, NonUniformScaleDrawsAScaledCopyUntilTheScaleIsUniformAgain)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0));
    MeshRenderer* renderer = RendererOf(box);
    EXPECT_EQ(m_Mesh, renderer->GetMeshForRendering());

    TransformOf(box)->SetLocalScale(Vector3f(1, 2, 1));
    Mesh* copy = renderer->GetMeshForRendering();
    ASSERT_NE(m_Mesh, copy);
    EXPECT_EQ(kHideAndDontSaveFlags, copy->GetObjectFlags());
    // Vertex 1 of the shared mesh is at (0.5, 0.5, 0.5); the y scale of 2 lifts it to 1.0 and the
    // later scale of 3 to 1.5. Refilling starts from the shared mesh, since 3 applied to this copy
    // would give 3.0.
    EXPECT_TRUE(Near(Vector3f(0.5f, 1.0f, 0.5f), copy->GetVertices()[1])) << "the copy carries the scale";
    EXPECT_EQ(copy, renderer->GetMeshForRendering()) << "nothing changed: the same copy";

    TransformOf(box)->SetLocalScale(Vector3f(1, 2.000001f, 1));
    EXPECT_EQ(copy, renderer->GetMeshForRendering()) << "a change below 1e-5 keeps the copy";
    EXPECT_TRUE(Near(Vector3f(0.5f, 1.0f, 0.5f), copy->GetVertices()[1]));

    TransformOf(box)->SetLocalScale(Vector3f(1, 3, 1));
    EXPECT_EQ(copy, renderer->GetMeshForRendering()) << "the record is reused";
    EXPECT_TRUE(Near(Vector3f(0.5f, 1.5f, 0.5f), copy->GetVertices()[1])) << "and refilled";

    // The ID is taken while the copy lives; afterwards the pointer dangles and a lookup is the way
    // to tell that the object is gone.
    const int copyID = copy->GetInstanceID();
    TransformOf(box)->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(m_Mesh, renderer->GetMeshForRendering());
    EXPECT_EQ(nullptr, Object::LookupInstanceID(copyID)) << "uniform scale destroys the copy";
}

TEST_F(MeshRendererTest, ADeletedMeshLeavesNothingToDraw)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0));
    MeshRenderer* renderer = RendererOf(box);
    renderer->SetMaterialCount(1);
    // This makes the renderer batched. Its static batch index is then the instance ID of the mesh,
    // and 0 once the mesh is gone.
    renderer->SetSubsetIndex(0, 0);
    EXPECT_EQ(m_Mesh->GetInstanceID(), renderer->GetStaticBatchIndex());
    DestroySingleObject(m_Mesh);
    m_Mesh = nullptr;
    EXPECT_EQ(nullptr, renderer->GetCachedMesh());
    EXPECT_EQ(nullptr, renderer->GetMeshForRendering());
    AABB bounds;
    renderer->ComputeLocalBounds(bounds);
    EXPECT_EQ(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), bounds);
    EXPECT_EQ(0, renderer->GetStaticBatchIndex());
}

TEST_F(MeshRendererTest, AStaticallyBatchedRendererReportsTheBoundsOfItsOwnSubMeshes)
{
    // The first triangle spans 0 to 1 in x and y, the second 10 to 12 in x and 0 to 4 in y. The
    // second alone has centre (11, 2, 0) and extent (1, 2, 0); for both together centre and extent
    // are (6, 2, 0).
    const Vector3f vertices[6] = {Vector3f(0, 0, 0),  Vector3f(1, 0, 0),  Vector3f(0, 1, 0),
                                  Vector3f(10, 0, 0), Vector3f(12, 0, 0), Vector3f(10, 4, 0)};
    m_Mesh->SetVertices(vertices, 6);
    m_Mesh->SetSubMeshCount(2);
    const uint32_t first[3] = {0, 1, 2};
    const uint32_t second[3] = {3, 4, 5};
    m_Mesh->SetTriangles(first, 3, 0, false);
    m_Mesh->SetTriangles(second, 3, 1, false);
    // New positions on a mesh that already has some leave its bounds as they were, so they are
    // recomputed here.
    m_Mesh->RecalculateBounds();

    GameObject* box = NewBox("Box", Vector3f(0, 0, 0));
    MeshRenderer* renderer = RendererOf(box);
    renderer->SetMaterialCount(1);
    AABB bounds;
    renderer->ComputeLocalBounds(bounds);
    EXPECT_TRUE(Near(Vector3f(6, 2, 0), bounds.GetCenter())) << "not batched: the whole mesh";

    renderer->SetSubsetIndex(0, 1);
    renderer->ComputeLocalBounds(bounds);
    EXPECT_TRUE(Near(Vector3f(11, 2, 0), bounds.GetCenter())) << "one slot: its own sub-mesh";
    EXPECT_TRUE(Near(Vector3f(1, 2, 0), bounds.GetExtent()));

    renderer->SetMaterialCount(2);
    renderer->SetSubsetIndex(1, 0);
    renderer->ComputeLocalBounds(bounds);
    EXPECT_TRUE(Near(Vector3f(6, 2, 0), bounds.GetCenter())) << "several slots: the box around theirs";
    EXPECT_TRUE(Near(Vector3f(6, 2, 0), bounds.GetExtent()));
}

TEST_F(MeshRendererTest, SubsetIndicesFollowTheMaterialCountOnlyWhenBatched)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, 0));
    MeshRenderer* renderer = RendererOf(box);
    renderer->SetMaterialCount(3);
    EXPECT_TRUE(renderer->GetSubsetIndices().empty()) << "not batched: stays empty";
    // The first subset index set on three slots starts a list that maps them to themselves, 0 1 2,
    // and then replaces entry 1 by 7.
    renderer->SetSubsetIndex(1, 7);
    EXPECT_EQ((std::vector<uint32_t>{0, 7, 2}), renderer->GetSubsetIndices());
    renderer->SetMaterialCount(3);
    EXPECT_EQ((std::vector<uint32_t>{0, 7, 2}), renderer->GetSubsetIndices());
    renderer->SetMaterialCount(5);
    EXPECT_EQ((std::vector<uint32_t>{0, 7, 2, 3, 4}), renderer->GetSubsetIndices()) << "new slots map to themselves";
    renderer->SetMaterialCount(2);
    EXPECT_EQ((std::vector<uint32_t>{0, 7}), renderer->GetSubsetIndices());
    EXPECT_EQ(7, renderer->GetSubsetIndex(1));
}

TEST_F(MeshRendererTest, ABatchedRendererWithoutARootIsPlacedByTheIdentityTransform)
{
    EXPECT_EQ(GetDefaultTransform(), nullptr) << "no player runs";
    ScopedLayerState playerRuntime("player runtime");
    // A batched renderer without a usable root falls back to this transform, so the box's own
    // position at x = 5 no longer counts.
    CreateDefaultTransform();
    GameObject* box = NewBox("Box", Vector3f(5, 0, 0));
    MeshRenderer* renderer = RendererOf(box);
    EXPECT_EQ(TransformOf(box), renderer->GetRenderingTransform());
    renderer->SetMaterialCount(1);
    renderer->SetSubsetIndex(0, 0);
    EXPECT_EQ(GetDefaultTransform(), renderer->GetRenderingTransform());
    renderer->SetStaticBatchRoot(PPtr<Transform>(123456));
    EXPECT_EQ(GetDefaultTransform(), renderer->GetRenderingTransform()) << "a root that does not resolve";
    // Removed again because the check at the top of this test expects none to exist.
    DestroyDefaultTransform();
}

TEST_F(MeshRendererTest, LocalBoundsOfAGameObjectComeFromItsRendererOrItsMesh)
{
    GameObject* bare = NewObject("Bare", Vector3f(0, 0, 0));
    // The box starts out non-zero to show that a failed query still overwrites it with a zero box.
    AABB bounds(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(GetObjectLocalAABB(*bare, bounds));
    EXPECT_EQ(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), bounds);

    static_cast<MeshFilter*>(Add(bare, MeshFilter::kClassID))->SetSharedMesh(m_Mesh);
    EXPECT_TRUE(GetObjectLocalAABB(*bare, bounds)) << "the filter's mesh";
    EXPECT_TRUE(Near(Vector3f(0.5f, 0.5f, 0.5f), bounds.GetExtent()));

    // A renderer drawing another mesh than the filter holds: its bounds count
    // while the game object is active, the filter's mesh's otherwise.
    Mesh* drawn = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
    // The corners give centre (0.5, 1, -2) and extent (1, 2, 3), which differ from the filter's
    // mesh in both.
    const Vector3f corners[2] = {Vector3f(-0.5f, -1, -5), Vector3f(1.5f, 3, 1)};
    drawn->SetVertices(corners, 2);
    drawn->RecalculateBounds();
    MeshRenderer* renderer = static_cast<MeshRenderer*>(Add(bare, MeshRenderer::kClassID));
    // On being added the renderer takes the filter's mesh, so the other one has to be set
    // afterwards.
    renderer->SetSharedMesh(drawn);
    EXPECT_TRUE(GetObjectLocalAABB(*bare, bounds));
    EXPECT_TRUE(Near(Vector3f(0.5f, 1, -2), bounds.GetCenter())) << "the renderer's";
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), bounds.GetExtent()));
    bare->Deactivate();
    EXPECT_TRUE(GetObjectLocalAABB(*bare, bounds));
    EXPECT_TRUE(Near(Vector3f(0.5f, 0.5f, 0.5f), bounds.GetExtent())) << "inactive: the filter's mesh";
    bare->Activate();
    DestroySingleObject(drawn);
}

// Kept at namespace scope so that the lookup lambda can reach it without a capture.
Material* gDefaultDiffuse = nullptr;

TEST_F(MeshRendererTest, AskingForTheMaterialGivesTheRenderersOwnCopyOnce)
{
    // A first registration returns true, and the message handlers are then set up again with
    // Material included.
    if (RegisterClassesForTest<Material>(200))
        GameObject::InitializeMessageHandlers();
    gDefaultDiffuse = static_cast<Material*>(Object::Produce(Material::kClassID));
    gDefaultDiffuse->SetName("Default-Diffuse");
    SetBuiltinMaterialLookup([](const char*) { return gDefaultDiffuse; });
    const bool wasPlaying = IsGamePlaying();
    SetIsGamePlaying(true);

    GameObject* box = NewBox("Box", Vector3f(0, 0, 0));
    MeshRenderer* renderer = RendererOf(box);
    EXPECT_EQ(1, renderer->GetMaterialCount()) << "a renderer added at run time has one slot";
    // With no slots left, the request for slot 0 has to create the slot and copy the built-in
    // default material.
    renderer->SetMaterialCount(0);
    Material* copy = renderer->GetMaterialInstanced(0, false);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(gDefaultDiffuse, copy);
    EXPECT_STREQ("Default-Diffuse (Instance)", copy->GetName());
    ASSERT_EQ(1, renderer->GetMaterialCount()) << "the list grows to the slot";
    EXPECT_EQ(copy->GetInstanceID(), renderer->GetMaterial(0).GetInstanceID());
    EXPECT_EQ(copy, renderer->GetMaterialInstanced(0, false)) << "asking again gives the same copy";
    EXPECT_EQ(1, renderer->GetMaterialCount());

    SetIsGamePlaying(wasPlaying);
    SetBuiltinMaterialLookup(nullptr);
}

} // namespace
} // namespace MirelTest
