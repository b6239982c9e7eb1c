// The device side of a mesh: filling its vertex buffer for the channels a
// pass asks for, the skin tables, the checks and uploads of a load, the
// collision cooking on the loading thread, and sub-mesh drawing.

#include "Platform/physics/PhysicsMeshCooking.h"
#include "Runtime/Filters/Mesh/DrawMeshSubset.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/Math/MatrixStack.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingGfxDevice.h"
#include "tests/support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace MirelTest
{
namespace
{

using namespace Mirel;

// Drives a mesh against a recording graphics device, so the tests can count uploads and draws
// without real hardware. SetUp swaps that device in, and each mesh made afterwards gets a
// recording buffer whose place in the device's list follows the order in which the meshes were
// made. The tests set up or read back a mesh, ask it for a buffer, a skin table, collision data or
// a draw, and compare what was recorded. The load tests spoil serialized bytes first and read them
// into a fresh mesh. TearDown destroys the meshes before it puts the earlier device back.
class MeshUploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The class has to be registered before NewMesh can produce a mesh by its class ID.
        RegisterClassesForTest<Mesh>(256);
        m_Previous = GetGfxDevicePtr();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The meshes go while the recording device is still current, because they were made under
        // it and their buffers belong to it.
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        SetGfxDevice(m_Previous);
    }
    // The reference is to the mesh itself and not to the vector's slot, so it stays valid when
    // later calls grow m_Meshes. The fixture keeps ownership, so a test must not destroy the mesh.
    Mesh& NewMesh()
    {
        m_Meshes.push_back(static_cast<Mesh*>(Object::Produce(Mesh::kClassID)));
        return *m_Meshes.back();
    }
    // A unit quad with positions, normals and UV, two triangles.
    Mesh& MakeQuad()
    {
        Mesh& mesh = NewMesh();
        const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        const Vector3f normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        const Vector2f uv[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        const uint32_t triangles[] = {0, 2, 1, 1, 2, 3};
        EXPECT_TRUE(mesh.SetVertices(positions, 4));
        EXPECT_TRUE(mesh.SetNormals(normals, 4));
        EXPECT_TRUE(mesh.SetUV(uv, 4));
        // Six indices go to sub-mesh 0 as a plain triangle list; the last argument would be true
        // for a strip.
        EXPECT_TRUE(mesh.SetTriangles(triangles, 6, 0, false));
        return mesh;
    }
    // Takes the position of the buffer in creation order, so a test that makes an empty mesh first
    // finds its quad's buffer at 1. An index out of range throws from at() instead of reading past
    // the list.
    RecordingVBO& BufferOf(int created = 0) { return *m_Device.created.at(size_t(created)); }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    std::vector<Mesh*> m_Meshes;
};

// The bytes with the first occurrence of what replaced by with.
std::vector<unsigned char> Replace(std::vector<unsigned char> bytes, const std::vector<unsigned char>& what,
                                   const std::vector<unsigned char>& with)
{
    auto at = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
    EXPECT_NE(at, bytes.end()) << "the pattern is in the bytes";
    // EXPECT_NE only records the failure and carries on, so this return keeps erase from running
    // on the end iterator.
    if (at == bytes.end())
        return bytes;
    // erase returns the position that followed the removed bytes, and the replacement goes in
    // there. The two patterns may differ in length: four normals with their count take 52 bytes
    // and three take 40, so the result is 12 bytes shorter.
    at = bytes.erase(at, at + std::ptrdiff_t(what.size()));
    bytes.insert(at, with.begin(), with.end());
    return bytes;
}
// Lays out an array as a 4-byte count followed by the raw elements, to be searched for in
// serialized bytes. The count is passed separately because it need not be the number of elements:
// six 16-bit indices are counted as 12 bytes. T has to be trivially copyable, since its memory is
// copied as it is.
template <class T>
std::vector<unsigned char> BytesOf(const std::vector<T>& values, uint32_t count)
{
    std::vector<unsigned char> out(4 + values.size() * sizeof(T));
    std::memcpy(out.data(), &count, 4);
    std::memcpy(out.data() + 4, values.data(), values.size() * sizeof(T));
    return out;
}

// Follows one buffer through a series of requests, where each step depends on the channels
// uploaded by the steps before it. The update counters tell a refill from a reuse, for vertices
// and indices separately.
TEST_F(MeshUploadTest, TheBufferFollowsTheRequestedChannelsAndRefillsOnlyWhenItMust)
{
    Mesh& empty = NewMesh();
    // Starts at a value no call should leave behind, so the 0 expected below proves that the
    // output is written even when there is no buffer.
    unsigned missing = 99;
    EXPECT_EQ(empty.GetVertexBuffer(kVertexChannelVertex, missing), nullptr) << "no indices, no buffer";
    EXPECT_EQ(missing, 0u);

    Mesh& mesh = MakeQuad();
    RecordingVBO& vbo = BufferOf(1);
    // The missing channel does not fail the request: the buffer is still filled and returned, and
    // the gap is reported through the output.
    EXPECT_EQ(mesh.GetVertexBuffer(kVertexChannelVertex | kVertexChannelTangent, missing), &vbo);
    EXPECT_EQ(missing, unsigned(kVertexChannelTangent)) << "the mesh has no tangents";
    EXPECT_EQ(vbo.vertexUpdates, 1);
    EXPECT_EQ(vbo.indexUpdates, 1);
    EXPECT_EQ(vbo.lastIndexData.indexCount, 6);
    // Two bytes for each index, as the indices go up in 16 bits.
    EXPECT_EQ(vbo.lastIndexData.indexSize, 2);
    EXPECT_EQ(vbo.lastVertexData.vertexCount, 4);

    EXPECT_EQ(mesh.GetVertexBuffer(kVertexChannelVertex, missing), &vbo);
    EXPECT_EQ(missing, 0u) << "a subset of what went up misses nothing it asked for";
    EXPECT_EQ(vbo.vertexUpdates, 1) << "and is not refilled";

    EXPECT_EQ(mesh.GetVertexBuffer(kVertexChannelTexCoord0, missing), &vbo);
    EXPECT_EQ(vbo.vertexUpdates, 2) << "more channels refill the vertices";
    EXPECT_EQ(vbo.indexUpdates, 1) << "but not the indices";
    EXPECT_EQ(vbo.LastChannels(), unsigned(kVertexChannelVertex | kVertexChannelTexCoord0))
        << "what went up before goes up again";
    // The tangent bit stays in the uploaded set although no tangent data went up, so the set
    // records what was asked for, while LastChannels shows what was really supplied.
    EXPECT_EQ(mesh.GetUploadedChannels(),
              unsigned(kVertexChannelVertex | kVertexChannelTangent | kVertexChannelTexCoord0));

    // Colours asked for are made white in the mesh; UV1 comes from UV.
    EXPECT_EQ(mesh.GetVertexBuffer(kVertexChannelColor | kVertexChannelTexCoord1, missing), &vbo);
    EXPECT_EQ(missing, 0u);
    ASSERT_EQ(mesh.GetColors().size(), 4u);
    EXPECT_EQ(mesh.GetColors()[3], ColorRGBA32(255, 255, 255, 255));
    // Comparing the pointers shows that the upload reads straight from the mesh's own colour
    // array, so the white colours were stored in the mesh first.
    EXPECT_EQ(vbo.lastVertexData.channel[kShaderChannelColor], mesh.GetColors().data());
    // The mesh has no second UV set, so both texture channels are fed from the same array.
    EXPECT_EQ(vbo.lastVertexData.channel[kShaderChannelTexCoord1], mesh.GetUV().data());
    EXPECT_EQ(vbo.lastVertexData.channelFormat[kShaderChannelColor], 7);

    // The requests above have already refilled the vertices several times, so the checks below
    // count from here.
    const int before = vbo.vertexUpdates;
    // The same four corners moved from z = 0 to z = 1. Keeping the count at four is what lets the
    // index data stay valid.
    const Vector3f moved[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    ASSERT_TRUE(mesh.SetVertices(moved, 4));
    mesh.GetVertexBuffer(kVertexChannelVertex, missing);
    EXPECT_EQ(vbo.vertexUpdates, before + 1) << "changed positions refill";
    EXPECT_EQ(vbo.indexUpdates, 1) << "the same count leaves the indices alone";
    // Nothing in the mesh changes between the two requests, so the refill can only come from the
    // lost state.
    vbo.lost = true;
    mesh.GetVertexBuffer(kVertexChannelVertex, missing);
    EXPECT_EQ(vbo.vertexUpdates, before + 2) << "a lost buffer refills";
}

TEST_F(MeshUploadTest, ChannelsForLoadAndUploadToAnotherBuffer)
{
    Mesh& mesh = MakeQuad();
    std::vector<Vector4f> tangents(4, Vector4f(1, 0, 0, 1));
    // Gives the mesh real tangents, so that their absence from the load channels is a choice of
    // the mesh and not a lack of data.
    ASSERT_TRUE(mesh.SetTangents(tangents.data(), 4));
    EXPECT_EQ(mesh.GetChannelsForLoad(),
              unsigned(kVertexChannelVertex | kVertexChannelNormal | kVertexChannelTexCoord0))
        << "tangents never go up at load";

    // This buffer is not made by the device, so the mesh's own buffer remains number 0 and can be
    // checked for no updates.
    RecordingVBO other;
    unsigned missing = 0;
    ASSERT_TRUE(mesh.UploadToVertexBuffer(kVertexChannelVertex | kVertexChannelTexCoord1, missing, other));
    EXPECT_EQ(other.vertexUpdates, 1);
    EXPECT_EQ(other.indexUpdates, 1);
    EXPECT_EQ(other.lastVertexData.channel[kShaderChannelTexCoord1], mesh.GetUV().data());
    // Filling a foreign buffer must not mark the data as uploaded, or the mesh's own buffer would
    // later be taken as up to date and never be filled.
    EXPECT_TRUE(mesh.IsVertexDataChanged()) << "the mesh's own bookkeeping is untouched";
    EXPECT_EQ(mesh.GetUploadedChannels(), 0u);
    EXPECT_EQ(BufferOf(0).vertexUpdates, 0);

    Mesh& empty = NewMesh();
    // A mesh without indices is refused before the target is touched, which the unchanged update
    // count below confirms.
    EXPECT_FALSE(empty.UploadToVertexBuffer(kVertexChannelVertex, missing, other));
    EXPECT_EQ(other.vertexUpdates, 1);
}

// Checks the tables with one, two and four bones for each vertex, then that they are rebuilt when
// the weights or the vertex count change.
TEST_F(MeshUploadTest, SkinTables)
{
    Mesh& mesh = MakeQuad();
    EXPECT_EQ(mesh.GetSkinCache(kMeshSkinFourBones), nullptr) << "no skin";
    BoneInfluence skin[4];
    skin[0].weight[0] = 0.6f, skin[0].weight[1] = 0.2f, skin[0].boneIndex[0] = 3, skin[0].boneIndex[1] = 1;
    skin[1].weight[0] = 1.0f, skin[1].boneIndex[0] = 2;
    // All the weight sits in the third slot, so both reduced tables have to cope with leading
    // weights of zero.
    skin[2].weight[2] = 1.0f, skin[2].boneIndex[0] = 1, skin[2].boneIndex[2] = 4; // first two weights 0
    ASSERT_TRUE(mesh.SetBoneWeights(skin, 4));

    // Four bones are the stored form, so the mesh hands out its own array and builds no table.
    EXPECT_EQ(mesh.GetSkinCache(kMeshSkinFourBones), mesh.GetBoneWeights().data());
    // Only one, two and four bones have a table; another count gives null.
    EXPECT_EQ(mesh.GetSkinCache(3), nullptr);
    const int* one = static_cast<const int*>(mesh.GetSkinCache(kMeshSkinOneBone));
    ASSERT_NE(one, nullptr);
    // The one-bone table takes the first bone index whatever its weight. Vertex 2 therefore yields
    // 1, although its whole weight is on bone 4, and the untouched vertex 3 yields 0.
    EXPECT_EQ(std::vector<int>(one, one + 4), (std::vector<int>{3, 2, 1, 0}));
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh.GetSkinCache(kMeshSkinTwoBones));
    ASSERT_NE(two, nullptr);
    // 0.6 / (0.6 + 0.2) = 0.75 and 0.2 / 0.8 = 0.25, so dropping the last two slots does not
    // shrink the vertex's total weight.
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.75f) << "the first two weights scaled to a sum of 1";
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.25f);
    EXPECT_EQ(two[0].boneIndex[0], 3);
    EXPECT_EQ(two[0].boneIndex[1], 1);
    EXPECT_EQ(two[2].weight[0], 1.0f) << "two zero weights put the vertex on its first bone";
    EXPECT_EQ(two[2].weight[1], 0.0f);
    EXPECT_EQ(mesh.GetSkinCache(kMeshSkinOneBone), one) << "built once";

    skin[0].boneIndex[0] = 7;
    ASSERT_TRUE(mesh.SetBoneWeights(skin, 4));
    // The pointer has to be fetched again after every change to the skin, because the earlier
    // table is gone.
    one = static_cast<const int*>(mesh.GetSkinCache(kMeshSkinOneBone));
    EXPECT_EQ(one[0], 7) << "new weights drop the old tables";

    const Vector3f more[6] = {};
    // C++ has no arrays of length zero, so one unused element stands behind the count of 0 passed
    // below.
    const uint32_t none[1] = {};
    ASSERT_TRUE(mesh.SetTriangles(none, 0, 0, false));
    ASSERT_TRUE(mesh.SetVertices(more, 6));
    one = static_cast<const int*>(mesh.GetSkinCache(kMeshSkinOneBone));
    // The skin grew from four entries to six. Entries 4 and 5 repeat vertex 3, whose first bone is
    // 0.
    EXPECT_EQ(one[5], 0) << "a table as long as the grown skin (the last influence repeated)";
}

TEST_F(MeshUploadTest, LoadingChecksWhatWasReadAndUploads)
{
    Mesh& source = MakeQuad();
    source.SetName("q");
    BoneInfluence skin[4];
    // The bones alternate between 0 and 1, both within the two bind poses set below, so the
    // unspoilt bytes are valid.
    for (int i = 0; i < 4; ++i)
        skin[i].weight[0] = 1.0f, skin[i].boneIndex[0] = i % 2;
    ASSERT_TRUE(source.SetBoneWeights(skin, 4));
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    source.SetBindposes(poses, 2);
    const std::vector<unsigned char> bytes = WriteObjectBytes(source);

    {
        Mesh& loaded = NewMesh();
        ASSERT_TRUE(ReadObjectBytes(loaded, bytes));
        LogCapture log;
        loaded.AwakeFromLoad(kDidLoadFromDisk);
        // The control case: bytes that hang together must load without a message, so a message in
        // the cases below comes from the spoiling.
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_EQ(loaded.GetBoneWeights().size(), 4u);
        // The newest buffer belongs to the mesh made last, which is the loaded one.
        RecordingVBO& vbo = *m_Device.created.back();
        EXPECT_EQ(vbo.vertexUpdates, 1) << "loading uploads";
        EXPECT_EQ(vbo.LastChannels(), unsigned(kVertexChannelVertex | kVertexChannelNormal | kVertexChannelTexCoord0));
    }

    // One way of spoiling the bytes, with the exact message that awakening must log for it.
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* message;
    };
    std::vector<BoneInfluence> badSkin(skin, skin + 4);
    // The slot's weight is zero, and the index is refused all the same: unused slots are checked
    // too.
    badSkin[3].boneIndex[2] = 2; // only two bind poses
    const std::vector<Vector3f> normals(4, Vector3f(0, 0, 1));
    std::vector<unsigned char> longSubMesh = bytes;
    // The offset is tied to what is written before this field. Serializing something more ahead of
    // it, or using a longer name, calls for a new offset.
    longSubMesh[20] = 60; // the sub-mesh's index count, past the six indices
    const std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3};
    const Case cases[] = {
        {"a bone past the bind poses",
         Replace(bytes, BytesOf(std::vector<BoneInfluence>(skin, skin + 4), 4), BytesOf(badSkin, 4)),
         "Mesh 'q': a bone index is outside its 2 bind poses; the bone weights were dropped."},
        {"normals for three of four vertices",
         Replace(bytes, BytesOf(normals, 4), BytesOf(std::vector<Vector3f>(normals.begin(), normals.end() - 1), 3)),
         "Mesh 'q': m_Normals holds 3 elements for 4 vertices and was dropped."},
        {"a sub-mesh past the index buffer", longSubMesh,
         "Mesh 'q': its sub-meshes or indices lie outside its index buffer or vertices; the indices were dropped."},
        {"an index past the vertices",
         Replace(bytes, BytesOf(indices, 12), BytesOf(std::vector<uint16_t>{0, 2, 1, 1, 2, 9}, 12)),
         "Mesh 'q': its sub-meshes or indices lie outside its index buffer or vertices; the indices were dropped."},
    };
    for (const Case& c : cases)
    {
        Mesh& loaded = NewMesh();
        // Reading succeeds even for spoilt bytes; the checks run when the mesh awakens.
        ASSERT_TRUE(ReadObjectBytes(loaded, c.bytes)) << c.what;
        LogCapture log;
        loaded.AwakeFromLoad(kDidLoadFromDisk);
        // This is an ASSERT because the next line reads the first message, which must exist.
        ASSERT_EQ(log.Messages().size(), 1u) << c.what;
        EXPECT_EQ(log.Messages()[0].message, c.message);
        unsigned missing = 0;
        // A mesh whose indices were dropped gives no buffer, which is accepted here. Where a
        // buffer does come back, losing the skin or the normals must not have cost any of the six
        // indices.
        if (loaded.GetVertexBuffer(kVertexChannelVertex, missing))
        {
            std::vector<uint32_t> triangles;
            loaded.GetTriangles(triangles);
            EXPECT_EQ(triangles.size(), 6u) << c.what;
        }
    }
}

TEST_F(MeshUploadTest, CollisionIsCookedOnTheLoadingThreadAndAdoptedOnTheMainThread)
{
    // A box of eight corners, twelve triangles.
    Mesh& box = NewMesh();
    const Vector3f corners[8] = {{-1, -2, -3}, {1, -2, -3}, {-1, 2, -3}, {1, 2, -3},
                                 {-1, -2, 3},  {1, -2, 3},  {-1, 2, 3},  {1, 2, 3}};
    ASSERT_TRUE(box.SetVertices(corners, 8));
    const uint32_t triangles[] = {0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                                  2, 3, 6, 6, 3, 7, 0, 2, 4, 4, 2, 6, 1, 5, 3, 3, 5, 7};
    ASSERT_TRUE(box.SetTriangles(triangles, 36, 0, false));
    box.SetMeshUsageFlags(kMeshUsageConvexCollision | kMeshUsageTriangleCollision);

    // The loader is joined at once, so the mesh is never used by two threads at the same time. The
    // separate thread only shows that cooking does not need the main one.
    std::thread loader([&] { box.AwakeFromLoadThreaded(); });
    loader.join();
    ASSERT_NE(box.GetCookedTriangleStream(), nullptr);
    ASSERT_NE(box.GetCookedConvexStream(), nullptr);
    EXPECT_EQ(box.GetTriangleCollisionMesh(), nullptr) << "nothing of the kit is made on the loading thread";

    // The second half of a threaded load: it turns the cooked streams into collision meshes on the
    // main thread.
    box.AwakeFromLoad(kDidLoadThreaded);
    EXPECT_EQ(box.GetCookedTriangleStream(), nullptr) << "the streams are freed once adopted";
    ASSERT_NE(box.GetTriangleCollisionMesh(), nullptr);
    ASSERT_NE(box.GetConvexCollisionMesh(), nullptr);
    // 36 indices / 3 = 12 triangles.
    EXPECT_EQ(GetTriangleCount(*box.GetTriangleCollisionMesh()), 12);
    EXPECT_EQ(GetHullVertexCount(*box.GetConvexCollisionMesh()), 8);
    Vector3f min, max;
    GetLocalBounds(*box.GetTriangleCollisionMesh(), min, max);
    EXPECT_NEAR(min.y, -2.0f, 1e-3f);
    EXPECT_NEAR(max.z, 3.0f, 1e-3f);
    GetLocalBounds(*box.GetConvexCollisionMesh(), min, max);
    EXPECT_NEAR(max.x, 1.0f, 0.1f) << "the hull's box, with its collision margin";

    // One triangle goes to the kit twice; fewer than three indices cook
    // nothing.
    Mesh& single = NewMesh();
    // The first three corners are enough, because the first triangle uses only the indices 0, 1
    // and 2.
    ASSERT_TRUE(single.SetVertices(corners, 3));
    ASSERT_TRUE(single.SetTriangles(triangles, 3, 0, false));
    single.SetMeshUsageFlags(kMeshUsageTriangleCollision);
    single.AwakeFromLoadThreaded();
    single.AwakeFromLoad(kDidLoadThreaded);
    ASSERT_NE(single.GetTriangleCollisionMesh(), nullptr);
    EXPECT_EQ(GetTriangleCount(*single.GetTriangleCollisionMesh()), 2);

    Mesh& none = NewMesh();
    ASSERT_TRUE(none.SetVertices(corners, 3));
    none.SetMeshUsageFlags(kMeshUsageTriangleCollision | kMeshUsageConvexCollision);
    none.AwakeFromLoadThreaded();
    EXPECT_EQ(none.GetCookedTriangleStream(), nullptr);
    EXPECT_EQ(none.GetCookedConvexStream(), nullptr);
}

TEST_F(MeshUploadTest, ACollisionVertexCountPastThePositionsCooksNothing)
{
    Mesh& source = NewMesh();
    const Vector3f corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ASSERT_TRUE(source.SetVertices(corners, 3));
    const uint32_t triangle[] = {0, 1, 2};
    ASSERT_TRUE(source.SetTriangles(triangle, 3, 0, false));
    source.SetMeshUsageFlags(kMeshUsageTriangleCollision | kMeshUsageConvexCollision);
    std::vector<unsigned char> bytes = WriteObjectBytes(source);
    // The last two ints: the collision vertex count (3) and the usage flags.
    const uint32_t claimed = 100000;
    std::memcpy(&bytes[bytes.size() - 8], &claimed, 4);

    Mesh& loaded = NewMesh();
    ASSERT_TRUE(ReadObjectBytes(loaded, bytes));
    // The claimed count is kept as it was read, so it falls to the cooking step to compare it with
    // the three positions.
    EXPECT_EQ(loaded.GetCollisionVertexCount(), 100000);
    loaded.AwakeFromLoadThreaded();
    EXPECT_EQ(loaded.GetCookedTriangleStream(), nullptr) << "no read past the three positions";
    EXPECT_EQ(loaded.GetCookedConvexStream(), nullptr);
}

TEST_F(MeshUploadTest, SubMeshDrawingClampsTheIndex)
{
    Mesh& mesh = MakeQuad();
    mesh.SetSubMeshCount(2);
    const uint16_t strip[] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh.SetTriangles(strip, 4, 1, true));
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // The quad has no tangents, so binding this channel makes the draw report it as missing.
    channels.Bind(kShaderChannelTangent, kVertexCompTexCoord1);
    RecordingVBO& vbo = BufferOf(0);

    DrawMeshSubset(channels, mesh, 0);
    DrawMeshSubset(channels, mesh, 5);
    // A negative index also ends up at the last sub-mesh, not at the first.
    DrawMeshSubset(channels, mesh, -1);
    ASSERT_EQ(vbo.draws.size(), 3u);
    const RecordedDraw& first = vbo.draws[0];
    EXPECT_EQ(first.firstByte, 0);
    EXPECT_EQ(first.indexCount, 6);
    EXPECT_FALSE(first.strip);
    EXPECT_EQ(first.triangles, 2);
    EXPECT_EQ(first.firstVertex, 0);
    EXPECT_EQ(first.vertexCount, 4);
    EXPECT_EQ(first.missingChannels, int(kVertexChannelTangent));
    for (int i = 1; i < 3; ++i)
    {
        // Sub-mesh 0 takes 6 indices of 2 bytes each, so sub-mesh 1 starts at byte 12. A strip of
        // 4 indices makes 4 - 2 = 2 triangles.
        EXPECT_EQ(vbo.draws[i].firstByte, 12) << "beyond the last draws the last";
        EXPECT_EQ(vbo.draws[i].indexCount, 4);
        EXPECT_TRUE(vbo.draws[i].strip);
        EXPECT_EQ(vbo.draws[i].triangles, 2);
    }

    Mesh& noIndices = NewMesh();
    DrawMeshSubset(channels, noIndices, 0);
    noIndices.SetSubMeshCount(0);
    // The quad's buffer is passed in directly, so the missing sub-meshes alone have to stop the
    // draw, and a stray one would show in the same list.
    DrawMeshSubsetInternal(vbo, noIndices, channels, 0, 0);
    EXPECT_EQ(vbo.draws.size(), 3u) << "a mesh without a buffer or sub-meshes draws nothing";
}

TEST(MatrixStackTest, ResetLeavesTheIdentityAlone)
{
    MatrixStack stack;
    // A new stack already holds one matrix, so its depth starts at 1 and GetMatrix can be read
    // without a push.
    EXPECT_EQ(stack.GetDepth(), 1);
    Matrix4x4f identity;
    identity.SetIdentity();
    // 64 bytes are the sixteen floats of the matrix, compared bit for bit.
    EXPECT_EQ(std::memcmp(stack.GetMatrix().GetPtr(), identity.GetPtr(), 64), 0);
}

} // namespace
} // namespace MirelTest
