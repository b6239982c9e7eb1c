// The batch renderer and the merged draws of mesh renderers, on a null
// device whose buffers record their draws.

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/RecordingGfxDevice.h"
#include "tests/support/RenderLoopScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace MirelTest
{
namespace
{

// The recording device, with texture coordinates generated from normals on
// request (a sphere-map stage).
class TexGenRecordingDevice : public RecordingGfxDevice
{
public:
    // The answer comes from a plain flag, so a test switches generated coordinates on by setting
    // sphereMap before its first Add.
    bool AnyTexGenFromNormals() const override { return sphereMap; }
    // Keeps just the mode of the latest call and drops the second argument. It stays at -1 until a
    // draw sets a mode.
    void SetNormalizationBackface(int mode, bool) override { normalization = mode; }
    bool sphereMap = false;
    int normalization = -1;
};

// Returns by value, so two calls give two objects with equal bindings at different addresses. A
// vertex with these channels takes 24 bytes: three floats of position and three of normal.
ChannelAssigns PositionsAndNormals()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    return channels;
}

class BatchRendererTest : public ::testing::Test
{
protected:
    // The device has to be in place before the scene, because BufferOf relies on every vertex
    // buffer having been made by the recording device.
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_Scene.reset(new RenderLoopScene());
        m_Material = RenderLoopScene::MakeMaterial(RenderLoopScene::MakeShader(kVertexLitShader));
    }
    // The scene goes first, while its device is still set. The layer state is reset last, so that
    // the next test starts without state from this device.
    void TearDown() override
    {
        m_Scene.reset();
        SetGfxDevice(nullptr);
        ResetLayerStateForTests("graphics device");
    }

    // A box with a cube of its own; its vertex buffer exists already.
    MeshRenderer* Box(const Vector3f& position, Mesh* mesh = nullptr)
    {
        // Without a mesh argument each box gets a new cube and so a buffer of its own, which lets
        // a test tell from the buffers which object was drawn. Passing one mesh to two boxes makes
        // them share a buffer.
        if (!mesh)
            mesh = RenderLoopScene::MakeCube();
        MeshRenderer* renderer = m_Scene->NewBox("Box", mesh, m_Material, position);
        unsigned missing = 0;
        // Called for its effect alone: it asks for the two channels that PositionsAndNormals
        // binds, so BufferOf can later fetch the buffer with an empty mask.
        mesh->GetVertexBuffer(kShaderChannelVertexMask | kShaderChannelNormalMask, missing);
        return renderer;
    }

    // The cast is unchecked and holds only while the fixture's recording device is the one that
    // makes the buffers. Renderers that share a mesh get the same buffer here.
    static RecordingVBO& BufferOf(MeshRenderer* renderer)
    {
        unsigned missing = 0;
        return *static_cast<RecordingVBO*>(renderer->GetCachedMesh()->GetVertexBuffer(0, missing));
    }

    static Matrix4x4f At(const Vector3f& position)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(position);
        return matrix;
    }

    // The matrix is independent of the renderer's own position: a test may leave both boxes at the
    // origin and still draw them ten units apart.
    static BatchInstance Instance(MeshRenderer* renderer, int subset, const Matrix4x4f& matrix, int type = 0)
    {
        BatchInstance instance;
        instance.worldMatrix = matrix;
        instance.renderer = renderer;
        instance.subsetIndex = subset;
        instance.transformType = type;
        return instance;
    }

    // Declared before the scene, so it is destroyed after it even if TearDown has not released the
    // scene.
    TexGenRecordingDevice m_Device;
    std::unique_ptr<RenderLoopScene> m_Scene;
    Material* m_Material = nullptr;
};

// The two passes have equal bindings and differ only in address, so it is the identity of the
// ChannelAssigns object that separates them, not its contents.
TEST_F(BatchRendererTest, ObjectsOfOnePassWaitAndAnotherPassFlushesThemAsOneDraw)
{
    MeshRenderer* a1 = Box(Vector3f(0, 0, 0));
    MeshRenderer* a2 = Box(Vector3f(2, 0, 0));
    MeshRenderer* b = Box(Vector3f(4, 0, 0));
    const ChannelAssigns passA = PositionsAndNormals();
    const ChannelAssigns passB = PositionsAndNormals();
    BatchRenderer batch;

    batch.Add(*a1, 0, &passA, At(Vector3f(0, 0, 0)), 0);
    batch.Add(*a2, 0, &passA, At(Vector3f(2, 0, 0)), 0);
    EXPECT_EQ(2, batch.GetPendingCount());
    EXPECT_TRUE(m_Device.drawOrder.empty()) << "nothing drawn while the pass stays";

    // The new pass first flushes the two waiting objects and then queues b, so the pending count
    // goes from 2 to 0 and ends at 1.
    batch.Add(*b, 0, &passB, At(Vector3f(4, 0, 0)), 0);
    ASSERT_EQ(1u, m_Device.dynamic.chunks.size()) << "A's two objects as one draw";
    // Two cubes of 24 vertices at 24 bytes each make 1152 bytes.
    EXPECT_EQ(2u * 24u * 24u, m_Device.dynamic.chunks[0].vertices.size()) << "two cubes of positions and normals";
    EXPECT_EQ(1, batch.GetPendingCount()) << "B waits";

    batch.Flush();
    EXPECT_EQ(0, batch.GetPendingCount());
    ASSERT_EQ(1u, BufferOf(b).draws.size()) << "a single object draws alone, through its own buffer";
    EXPECT_TRUE(CompareApproximately(At(Vector3f(4, 0, 0)), m_Device.GetWorldMatrix())) << "with its own world matrix";
    EXPECT_EQ(1u, m_Device.dynamic.chunks.size());
    // The merged draw took a1's vertices from the dynamic chunk, so its own buffer recorded
    // nothing.
    EXPECT_TRUE(BufferOf(a1).draws.empty());
}

TEST_F(BatchRendererTest, GeneratedTextureCoordinatesDrawEveryObjectAtOnce)
{
    MeshRenderer* first = Box(Vector3f(0, 0, 0));
    MeshRenderer* second = Box(Vector3f(2, 0, 0));
    const ChannelAssigns pass = PositionsAndNormals();
    m_Device.sphereMap = true;
    BatchRenderer batch;
    batch.Add(*first, 0, &pass, At(Vector3f(0, 0, 0)), 0);
    EXPECT_EQ(0, batch.GetPendingCount());
    EXPECT_EQ(1u, BufferOf(first).draws.size());
    batch.Add(*second, 0, &pass, At(Vector3f(2, 0, 0)), 0);
    // Checked before Flush, which shows that Add itself drew the second object. The single draw
    // counted after Flush shows that it was not drawn again.
    EXPECT_TRUE(CompareApproximately(At(Vector3f(2, 0, 0)), m_Device.GetWorldMatrix()));
    batch.Flush();
    EXPECT_EQ(1u, BufferOf(second).draws.size());
    EXPECT_TRUE(m_Device.dynamic.chunks.empty());
}

TEST_F(BatchRendererTest, ADynamicBatchHoldsWorldSpaceVerticesAndOffsetIndices)
{
    MeshRenderer* first = Box(Vector3f(0, 0, 0));
    MeshRenderer* second = Box(Vector3f(0, 0, 0));
    const ChannelAssigns pass = PositionsAndNormals();
    const BatchInstance instances[2] = {Instance(first, 0, At(Vector3f(0, 0, 0)), 2),
                                        Instance(second, 0, At(Vector3f(10, 0, 0)), 2)};
    // Calls the drawing function directly, so the test controls the transform type, which is 2 for
    // both instances here.
    MeshRenderer::DrawInstanceBatch(instances, 2, pass);

    ASSERT_EQ(1u, m_Device.dynamic.chunks.size());
    const RecordedChunk& chunk = m_Device.dynamic.chunks[0];
    EXPECT_EQ(kDrawIndexedTriangles, chunk.renderMode);
    // Twelve triangles for each cube give 24, and three indices for each triangle give the 72
    // below.
    EXPECT_EQ(24, chunk.triangles);
    ASSERT_EQ(72u, chunk.indices.size());
    // Index 36 is the first one of the second cube. Both cubes have the same index list, so it
    // equals index 0 plus the 24 vertices placed before it.
    EXPECT_EQ(chunk.indices[0] + 24, chunk.indices[36]) << "the second cube's indices follow its vertices";
    const int stride = 24; // position and normal
    float firstX = 0, secondX = 0;
    // The chunk holds raw bytes, so the floats are copied out instead of read through a cast
    // pointer. The x coordinate comes first in a vertex, and the second cube starts at byte 24 *
    // 24 = 576.
    std::memcpy(&firstX, chunk.vertices.data(), 4);
    std::memcpy(&secondX, chunk.vertices.data() + 24 * stride, 4);
    EXPECT_FLOAT_EQ(firstX + 10.0f, secondX) << "each cube moved by its own matrix";
    EXPECT_EQ(kNormalizationFull, m_Device.normalization) << "rescaled normals are normalised once baked";
}

TEST_F(BatchRendererTest, DynamicRunsStopAtLargeMeshesAndWithoutBatchingEveryObjectDrawsAlone)
{
    // 301 vertices with three channels is 903 channel-vertices, over 900.
    Mesh* large = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
    std::vector<Vector3f> points(301, Vector3f(0, 0, 0)), normals(301, Vector3f(0, 0, 1));
    std::vector<ColorRGBA32> colours(301, ColorRGBA32(255, 255, 255, 255));
    // Lays the points out in rows of seven: point 8 lands at (1, 1) and the last one, 300, at (6,
    // 42).
    for (int i = 0; i < 301; ++i)
        points[i] = Vector3f(float(i % 7), float(i / 7), 0);
    std::vector<uint16_t> triangles;
    // Each triangle starts one vertex after the previous one, which gives 299 triangles and 897
    // indices. The sum i + 2 is computed as int, so it cannot wrap at 16 bits.
    for (uint16_t i = 0; i + 2 < 301; ++i)
        triangles.insert(triangles.end(), {i, uint16_t(i + 1), uint16_t(i + 2)});
    large->SetVertices(points.data(), 301);
    large->SetNormals(normals.data(), 301);
    large->SetColors(colours.data(), 301);
    large->SetTriangles(triangles.data(), int(triangles.size()), 0, false);

    MeshRenderer* small1 = Box(Vector3f(0, 0, 0));
    MeshRenderer* small2 = Box(Vector3f(0, 0, 0));
    MeshRenderer* big = Box(Vector3f(0, 0, 0), large);
    MeshRenderer* small3 = Box(Vector3f(0, 0, 0));
    ChannelAssigns pass = PositionsAndNormals();
    // The third channel is what takes the large mesh over the limit: with two channels it would
    // count 602, below 900.
    pass.Bind(kShaderChannelColor, kVertexCompColor);
    const Matrix4x4f here = At(Vector3f(0, 0, 0));
    // The order matters: the large mesh sits between small cubes, so the list splits into a run of
    // two, the large mesh alone and a run of one.
    const BatchInstance instances[4] = {Instance(small1, 0, here), Instance(small2, 0, here), Instance(big, 0, here),
                                        Instance(small3, 0, here)};
    MeshRenderer::DrawInstanceBatch(instances, 4, pass);
    EXPECT_EQ(1u, m_Device.dynamic.chunks.size()) << "the two small cubes";
    EXPECT_EQ(1u, BufferOf(big).draws.size()) << "the large mesh alone";
    EXPECT_EQ(1u, BufferOf(small3).draws.size()) << "a run of one after it";

    // The class has to be registered before an object of it can be produced. The draw above ran
    // before this test installed any build settings.
    RegisterClassesForTest<BuildSettings>();
    BuildSettings* build = RenderLoopScene::Produce<BuildSettings>();
    build->enableDynamicBatching = false;
    SetManagerPtrInContext(kBuildSettingsSlot, build);
    MeshRenderer::DrawInstanceBatch(instances, 4, pass);
    // The recordings are not cleared between the two calls, so a count still at 1 means that the
    // second call added no chunk, while small1 and small2 go from 0 draws to 1.
    EXPECT_EQ(1u, m_Device.dynamic.chunks.size()) << "no new chunk";
    EXPECT_EQ(1u, BufferOf(small1).draws.size());
    EXPECT_EQ(1u, BufferOf(small2).draws.size());
    // Empties the slot so that later tests do not find these settings. The checks above are
    // EXPECTs, which do not leave the test early, so this line is reached.
    SetManagerPtrInContext(kBuildSettingsSlot, nullptr);
}

TEST_F(BatchRendererTest, ARefusedChunkDrawsTheRunObjectByObject)
{
    MeshRenderer* first = Box(Vector3f(0, 0, 0));
    MeshRenderer* second = Box(Vector3f(0, 0, 0));
    const ChannelAssigns pass = PositionsAndNormals();
    // Makes the dynamic buffer turn the chunk down, which forces the fallback after a run of two
    // has already been formed.
    m_Device.dynamic.refuse = true;
    const BatchInstance instances[2] = {Instance(first, 0, At(Vector3f(1, 0, 0))),
                                        Instance(second, 0, At(Vector3f(2, 0, 0)))};
    MeshRenderer::DrawInstanceBatch(instances, 2, pass);
    EXPECT_TRUE(m_Device.dynamic.chunks.empty());
    EXPECT_EQ(1u, BufferOf(first).draws.size());
    EXPECT_EQ(1u, BufferOf(second).draws.size());
    // The matrix left on the device is that of the last instance, so the fallback sets a world
    // matrix for each object and keeps their order.
    EXPECT_TRUE(CompareApproximately(At(Vector3f(2, 0, 0)), m_Device.GetWorldMatrix()));
}

TEST_F(BatchRendererTest, PartsOfOneStaticBatchDrawAsOneIndexList)
{
    // The cube's two sub-meshes stand for two objects combined into one mesh.
    Mesh* combined = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
    ASSERT_TRUE(MakeColouredCube(*combined));
    MeshRenderer* front = Box(Vector3f(0, 0, 0), combined);
    MeshRenderer* sides = Box(Vector3f(0, 0, 0), combined);
    // Gives each renderer one sub-mesh of the shared mesh, which also makes its static batch index
    // non-zero. An equal index on both is what lets them join one run.
    front->SetSubsetIndex(0, 0);
    sides->SetSubsetIndex(0, 1);
    ASSERT_NE(0, front->GetStaticBatchIndex());
    ASSERT_EQ(front->GetStaticBatchIndex(), sides->GetStaticBatchIndex());

    const ChannelAssigns pass = PositionsAndNormals();
    const BatchInstance instances[2] = {Instance(front, 0, At(Vector3f(0, 0, 0))),
                                        Instance(sides, 1, At(Vector3f(0, 0, 0)))};
    MeshRenderer::DrawInstanceBatch(instances, 2, pass);
    // Both renderers use the combined mesh, so this is the buffer of the sides as well and an
    // empty draws list covers both.
    RecordingVBO& buffer = BufferOf(front);
    ASSERT_EQ(1u, buffer.customDraws.size());
    EXPECT_TRUE(buffer.draws.empty());
    const RecordedCustomDraw& draw = buffer.customDraws[0];
    EXPECT_EQ(36u, draw.indices.size()) << "12 front and back indices, then 24 of the sides";
    EXPECT_EQ(12, draw.triangles);
    EXPECT_EQ(0, draw.firstVertex);
    EXPECT_EQ(24, draw.lastVertex);
    EXPECT_TRUE(m_Device.dynamic.chunks.empty());
}

// A sub-mesh read from a damaged file may claim 2^31 vertices: it is kept out
// of dynamic and static runs (which count in int) and the rest still batch.
TEST_F(BatchRendererTest, ASubMeshClaimingTwoBillionVerticesStaysOutOfRuns)
{
    Mesh* damaged = RenderLoopScene::MakeCube();
    // As a signed int this count would be negative and would pass a simple upper limit such as
    // 900. The cast is needed because the mesh hands out its sub-meshes as const.
    const_cast<SubMesh&>(damaged->GetSubMesh(0)).vertexCount = 0x80000000u;
    MeshRenderer* bad = Box(Vector3f(0, 0, 0), damaged);
    MeshRenderer* first = Box(Vector3f(0, 0, 0));
    MeshRenderer* second = Box(Vector3f(0, 0, 0));
    const ChannelAssigns pass = PositionsAndNormals();
    const Matrix4x4f here = At(Vector3f(0, 0, 0));
    // The damaged cube comes first, so the run of two has to form after an object that was kept
    // out.
    const BatchInstance dynamicRun[3] = {Instance(bad, 0, here), Instance(first, 0, here), Instance(second, 0, here)};
    MeshRenderer::DrawInstanceBatch(dynamicRun, 3, pass);
    ASSERT_EQ(1u, m_Device.dynamic.chunks.size()) << "the two sound cubes";
    EXPECT_EQ(2u * 24u * 24u, m_Device.dynamic.chunks[0].vertices.size());
    EXPECT_TRUE(BufferOf(first).draws.empty());

    Mesh* combined = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
    ASSERT_TRUE(MakeColouredCube(*combined));
    // Only the second sub-mesh is damaged. The first keeps its true count and must still be drawn
    // from the shared buffer.
    const_cast<SubMesh&>(combined->GetSubMesh(1)).vertexCount = 0x80000000u;
    MeshRenderer* front = Box(Vector3f(0, 0, 0), combined);
    MeshRenderer* sides = Box(Vector3f(0, 0, 0), combined);
    front->SetSubsetIndex(0, 0);
    sides->SetSubsetIndex(0, 1);
    const BatchInstance staticRun[2] = {Instance(front, 0, here), Instance(sides, 1, here)};
    MeshRenderer::DrawInstanceBatch(staticRun, 2, pass);
    RecordingVBO& buffer = BufferOf(front);
    ASSERT_EQ(1u, buffer.customDraws.size());
    // With both parts sound the list would hold 12 + 24 = 36 indices; leaving out the sides takes
    // away their 24.
    EXPECT_EQ(12u, buffer.customDraws[0].indices.size()) << "the front and back only";
}

} // namespace
} // namespace MirelTest
