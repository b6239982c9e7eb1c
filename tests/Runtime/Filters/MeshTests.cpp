/*
 * Checks the mesh class by itself: vertex channels, indices, bounds, normals, strips, copying and
 * serialization. A listener component hangs in the mesh's user list, and its handlers append
 * message names to gHeard, so tests can see which messages a change sends and in what order.
 * Refused changes are checked by the captured log text and by the mesh staying as it was. Tests
 * set positions before other data, because the other channels must match their count and indices
 * must stay below it.
 */
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MathMatchers.h"
#include "tests/support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace MirelTest
{
namespace
{

using namespace Mirel;

// Every mesh message a listener hears, by name.
std::vector<std::string> gHeard;

// A component that uses the mesh under test. Its handlers are static and write to a global, so
// they record the message without looking at the receiver. The node is built with a pointer to the
// component, which is how the mesh's user list leads back to it.
class MeshListener : public Component
{
    MIREL_DECLARE_OBJECT(MeshListener, Component, 161)
    MeshListener(BaseAllocator* allocator, ObjectCreationMode mode)
        : Component(allocator, mode)
        , node(this)
    {
    }
    static void Modified(Object*, int, MessageData&) { gHeard.push_back("OnDidModifyMesh"); }
    static void Bounds(Object*, int, MessageData&) { gHeard.push_back("OnDidModifyMeshBounds"); }
    static void Deleted(Object*, int, MessageData&) { gHeard.push_back("OnDidModifyMeshDelete"); }
    ListNode<Object> node;
};

// Registration outlasts a single test and reports false when it was done before, so the setup
// below runs once. The identifiers are initialised before handlers are registered for them, and
// InitializeMessageHandlers comes last, when the three handlers are in place.
void RegisterOnce()
{
    if (!RegisterClassesForTest<GameObject, Component, Mesh, MeshListener>())
        return;
    GameObject::InitializeMessageIdentifiers();
    GameObject::RegisterMessageHandler(MeshListener::kClassID, kOnDidModifyMesh, MeshListener::Modified, 0);
    GameObject::RegisterMessageHandler(MeshListener::kClassID, kOnDidModifyMeshBounds, MeshListener::Bounds, 0);
    GameObject::RegisterMessageHandler(MeshListener::kClassID, kOnDidModifyMeshDelete, MeshListener::Deleted, 0);
    GameObject::InitializeMessageHandlers();
}

class MeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterOnce();
        // The list is global and may still hold messages of the test before.
        gHeard.clear();
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
        m_Listener = static_cast<MeshListener*>(Object::Produce(MeshListener::kClassID));
        m_Mesh->AddUser(m_Listener->node);
    }
    void TearDown() override
    {
        // A test that destroys the mesh itself leaves null here. The mesh goes before the
        // listener, because its destruction still sends a message to the users in its list.
        if (m_Mesh)
            DestroySingleObject(m_Mesh);
        DestroySingleObject(m_Listener);
    }

    // A unit quad of four positions and two triangles in sub-mesh 0.
    void MakeQuad()
    {
        const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        ASSERT_TRUE(m_Mesh->SetVertices(positions, 4));
        // The triangles share the edge between vertices 1 and 2. Vertex 3 is in use as well, so a
        // quad refuses to shrink below 4 vertices.
        const uint32_t triangles[] = {0, 2, 1, 1, 2, 3};
        ASSERT_TRUE(m_Mesh->SetTriangles(triangles, 6, 0, false));
        // Messages from building the quad are dropped, so a test hears its own changes alone.
        gHeard.clear();
    }
    // A negative sub-mesh asks for the triangles of the whole mesh. Strips come back converted,
    // three indices to a triangle.
    std::vector<uint32_t> Triangles(int subMesh = -1)
    {
        std::vector<uint32_t> out;
        if (subMesh < 0)
            m_Mesh->GetTriangles(out);
        else
            m_Mesh->GetTriangles(out, subMesh);
        return out;
    }

    Mesh* m_Mesh = nullptr;
    MeshListener* m_Listener = nullptr;
};

TEST_F(MeshTest, ANewMeshHasOneEmptySubMeshAndZeroBounds)
{
    EXPECT_EQ(1, m_Mesh->GetSubMeshCount());
    EXPECT_EQ(SubMesh(), m_Mesh->GetSubMesh(0));
    EXPECT_EQ(AABB::zero, m_Mesh->GetBounds());
    EXPECT_TRUE(m_Mesh->Uses16BitIndices());
    EXPECT_TRUE(m_Mesh->IsVertexDataChanged() && m_Mesh->IsIndexDataChanged());
    EXPECT_TRUE(m_Mesh->SkipsReferenceCollection()) << "like the other assets";
}

TEST_F(MeshTest, VertexCountLimitAndRefusedChangesLeaveTheMeshAlone)
{
    std::vector<Vector3f> many(65535, Vector3f(1, 2, 3));
    LogCapture log;
    // 65535 vertices pass and 65536 do not; the 65000 in the message is not the limit tested here.
    EXPECT_TRUE(m_Mesh->SetVertices(many.data(), 65535));
    many.push_back(Vector3f(0, 0, 0));
    EXPECT_FALSE(m_Mesh->SetVertices(many.data(), 65536));
    EXPECT_EQ(1, log.Count("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_EQ("Runtime/Filters/Mesh/LodMesh", log.Messages().back().file) << "the source mesh reports name";
    EXPECT_EQ(65535, m_Mesh->GetVertexCount());

    // Going down from 65535 vertices to 4 is accepted, since no triangles refer to the dropped
    // ones yet.
    MakeQuad();
    const Vector3f two[] = {{0, 0, 0}, {1, 0, 0}};
    EXPECT_FALSE(m_Mesh->SetVertices(two, 2));
    EXPECT_EQ(1, log.Count("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                           "referenced by the triangles array."));
    EXPECT_EQ(4, m_Mesh->GetVertexCount());
}

TEST_F(MeshTest, GrowingPadsChannelsAndTheFirstPositionsSetTheBounds)
{
    const Vector3f positions[] = {{-1, 0, 0}, {3, 2, 0}};
    ASSERT_TRUE(m_Mesh->SetVertices(positions, 2));
    // x runs from -1 to 3 and y from 0 to 2, which gives centre (1, 1, 0) and extent (2, 1, 0).
    EXPECT_EQ(AABB(Vector3f(1, 1, 0), Vector3f(2, 1, 0)), m_Mesh->GetBounds());
    EXPECT_EQ((std::vector<std::string>{"OnDidModifyMeshBounds", "OnDidModifyMesh"}), gHeard);

    const Vector3f normals[] = {{0, 1, 0}, {0, 0, 1}};
    const ColorRGBA32 colors[] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const Vector2f uv[] = {{0.5f, 0.5f}, {1, 1}};
    ASSERT_TRUE(m_Mesh->SetNormals(normals, 2));
    ASSERT_TRUE(m_Mesh->SetColors(colors, 2));
    ASSERT_TRUE(m_Mesh->SetUV(uv, 2));

    // The third position lies outside the old box, so bounds that followed it would show. Going
    // from 2 to 3 vertices also makes the filled channels grow by one entry, with a different
    // padding for normals, colours and texture coordinates.
    const Vector3f three[] = {{0, 0, 0}, {0, 0, 0}, {9, 9, 9}};
    ASSERT_TRUE(m_Mesh->SetVertices(three, 3));
    EXPECT_EQ(AABB(Vector3f(1, 1, 0), Vector3f(2, 1, 0)), m_Mesh->GetBounds()) << "later positions keep the bounds";
    EXPECT_EQ(Vector3f(0, 0, 1), m_Mesh->GetNormals()[2]) << "normals repeat their last";
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), m_Mesh->GetColors()[2]) << "colours pad with opaque white";
    EXPECT_EQ(Vector2f(0, 0), m_Mesh->GetUV()[2]);
    EXPECT_TRUE(m_Mesh->GetUV1().empty()) << "an empty channel stays empty";

    // Without this, flags left by earlier calls would hide what the next one sets.
    m_Mesh->ClearChangedFlags();
    ASSERT_TRUE(m_Mesh->SetVertices(three, 3));
    EXPECT_TRUE(m_Mesh->IsVertexDataChanged());
    EXPECT_FALSE(m_Mesh->IsIndexDataChanged()) << "the same count leaves the index data";
}

TEST_F(MeshTest, ChannelSettersCheckTheirCounts)
{
    MakeQuad();
    LogCapture log;
    const Vector3f normals[3] = {};
    const Vector4f tangents[3] = {};
    const Vector2f uv[3] = {};
    const ColorRGBA32 colors[3] = {};
    const BoneInfluence weights[3] = {};
    // Pairs a setter call with the start of its message, so that one loop covers setters of
    // different element types.
    struct Case
    {
        std::function<bool()> set;
        const char* message;
    };
    const Case cases[] = {
        {[&] { return m_Mesh->SetNormals(normals, 3); }, "Mesh.normals is out of bounds."},
        {[&] { return m_Mesh->SetTangents(tangents, 3); }, "Mesh.tangents is out of bounds."},
        {[&] { return m_Mesh->SetUV(uv, 3); }, "Mesh.uv is out of bounds."},
        {[&] { return m_Mesh->SetUV1(uv, 3); }, "Mesh.uv1 is out of bounds."},
        {[&] { return m_Mesh->SetColors(colors, 3); }, "Mesh.colors is out of bounds."},
        {[&] { return m_Mesh->SetBoneWeights(weights, 3); }, "Mesh.boneWeights is out of bounds."},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        EXPECT_FALSE(c.set());
        ASSERT_EQ(1u, log.All().size());
        EXPECT_EQ(std::string(c.message) + " The supplied array needs to be the same size as the Mesh.vertices array.",
                  log.All()[0]);
    }
    // The position bit is masked out; the rest must be zero, which shows that no refused array
    // left a channel behind.
    EXPECT_EQ(0u, m_Mesh->GetAvailableChannels() & ~unsigned(kVertexChannelVertex));

    const Vector3f four[4] = {};
    ASSERT_TRUE(m_Mesh->SetNormals(four, 4));
    gHeard.clear();
    // A count of 0 is exempt from the size check and empties the channel.
    EXPECT_TRUE(m_Mesh->SetNormals(nullptr, 0));
    EXPECT_TRUE(m_Mesh->GetNormals().empty());
    EXPECT_TRUE(gHeard.empty()) << "emptying a channel sends nothing";
}

TEST_F(MeshTest, IndicesAreCheckedAndSubMeshesStayPacked)
{
    MakeQuad();
    LogCapture log;
    const uint32_t bad[] = {0, 1, 9};
    const uint32_t two[] = {0, 1};
    EXPECT_FALSE(m_Mesh->SetIndices(nullptr, 3, 0, 0));
    // Sub-mesh 1 does not exist yet. The index count is wrong too, so the message shows that the
    // sub-mesh is checked first.
    EXPECT_FALSE(m_Mesh->SetTriangles(two, 2, 1, false));
    EXPECT_FALSE(m_Mesh->SetTriangles(two, 2, 0, false));
    EXPECT_FALSE(m_Mesh->SetTriangles(bad, 3, 0, false));
    EXPECT_EQ((std::vector<std::string>{
                  "failed setting triangles. triangles is NULL",
                  "Failed setting triangles. Submesh index is out of bounds.",
                  "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                  "Failed setting triangles. Some indices are referencing out of bounds vertices.",
              }),
              log.All());
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 1, 1, 2, 3}), Triangles());

    m_Mesh->SetSubMeshCount(3);
    const uint32_t one[] = {0, 1, 2};
    ASSERT_TRUE(m_Mesh->SetTriangles(one, 3, 1, false));
    ASSERT_TRUE(m_Mesh->SetTriangles(one, 3, 2, false));
    // Six indices of sub-mesh 0 and three of sub-mesh 1 come before, two bytes each: 12 + 6.
    EXPECT_EQ(18u, m_Mesh->GetSubMesh(2).firstByte);
    // Sub-mesh 1 grows from 6 to 18 bytes, so sub-mesh 2 moves from byte 18 to 30 and must still
    // read the same.
    const uint32_t nine[] = {0, 1, 2, 1, 2, 3, 2, 3, 0};
    ASSERT_TRUE(m_Mesh->SetTriangles(nine, 9, 1, false));
    EXPECT_EQ(12u + 18u, m_Mesh->GetSubMesh(2).firstByte) << "a later sub-mesh moves by the change in size";
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), Triangles(2));
    EXPECT_EQ(0u, m_Mesh->GetSubMesh(1).firstVertex);
    EXPECT_EQ(4u, m_Mesh->GetSubMesh(1).vertexCount);

    // Zero sub-meshes are allowed. Index 0 is then out of bounds, and the getter logs that and
    // returns an empty list.
    m_Mesh->SetSubMeshCount(0);
    EXPECT_EQ(0, m_Mesh->GetSubMeshCount());
    log.Clear();
    EXPECT_TRUE(Triangles(0).empty());
    EXPECT_EQ(1, log.Count("Failed getting triangles. Submesh index is out of bounds."));
}

TEST_F(MeshTest, StripsCountRealTrianglesAndFlipOddOnes)
{
    // The five positions coincide, so a triangle is dropped for a repeated index and not for a
    // lack of area.
    const Vector3f positions[5] = {};
    ASSERT_TRUE(m_Mesh->SetVertices(positions, 5));
    // The windows are 0 1 2, 1 2 2 and 2 2 3; the last two repeat an index, which leaves one
    // triangle.
    const uint16_t strip[] = {0, 1, 2, 2, 3};
    ASSERT_TRUE(m_Mesh->SetTriangles(strip, 5, 0, true));
    EXPECT_EQ(1u, m_Mesh->GetSubMesh(0).triangleCount);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), Triangles());
    const uint16_t quad[] = {0, 1, 2, 3};
    ASSERT_TRUE(m_Mesh->SetTriangles(quad, 4, 0, true));
    // The second window, 1 2 3, is an odd one, so its first two indices swap to keep the winding.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), Triangles());
    std::vector<uint32_t> back;
    m_Mesh->GetTriangleStrip(back, 0);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3}), back);
    EXPECT_TRUE(m_Mesh->GetCollisionTriangles().size() == 6) << "SetTriangles rebuilds the collision list";
    EXPECT_EQ(4, m_Mesh->GetCollisionVertexCount());
}

TEST_F(MeshTest, OptimizeTurnsListsIntoStripsWhereItCan)
{
    MakeQuad();
    const uint32_t quad[] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(m_Mesh->SetTriangles(quad, 6, 0, false));
    m_Mesh->Optimize();
    std::vector<uint32_t> strip;
    m_Mesh->GetTriangleStrip(strip, 0);
    // Read as a strip, 3 2 1 0 gives 3 2 1 and, flipped, 1 2 0. These are the two triangles put
    // in, with the same winding but other starting corners.
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 1, 0}), strip);

    const Vector3f five[5] = {};
    ASSERT_TRUE(m_Mesh->SetVertices(five, 5));
    const uint32_t fin[] = {0, 1, 2, 1, 0, 3, 0, 1, 4}; // three triangles on one edge
    ASSERT_TRUE(m_Mesh->SetTriangles(fin, 9, 0, false));
    m_Mesh->Optimize();
    // The sub-mesh stays a list, down to the order of its indices.
    EXPECT_EQ(0u, m_Mesh->GetSubMesh(0).isTriStrip);
    EXPECT_EQ((std::vector<uint32_t>(fin, fin + 9)), Triangles());
}

TEST_F(MeshTest, RecalculateNormalsOnKnownMeshes)
{
    // A big and a small triangle share vertex 0: its normal leans to the big one.
    const Vector3f positions[] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 1}, {0, 0, 0.1f}, {7, 7, 7}};
    ASSERT_TRUE(m_Mesh->SetVertices(positions, 6));
    // The edge cross products are (0, 0, 100) and (0, 1, 0). Weighted by size they give vertex 0 a
    // z of nearly 1; averaging the unit normals evenly would give about 0.71 and fail the check
    // below.
    const uint32_t triangles[] = {0, 1, 2, 0, 4, 1};
    ASSERT_TRUE(m_Mesh->SetTriangles(triangles, 6, 0, false));
    m_Mesh->RecalculateNormals();
    const std::vector<Vector3f>& n = m_Mesh->GetNormals();
    ASSERT_EQ(6u, n.size());
    EXPECT_TRUE(Near(Vector3f(0, 0, 1), n[2]));
    EXPECT_GT(n[0].z, 0.99f) << "the big triangle's normal dominates";
    EXPECT_EQ(Vector3f(0, 0, 0), n[5]) << "a vertex of no triangle keeps a zero normal";
}

TEST_F(MeshTest, ClearKeepsBindPosesAndBoundsAndDestructionIsHeard)
{
    MakeQuad();
    const Matrix4x4f pose = Matrix4x4f::identity;
    m_Mesh->SetBindposes(&pose, 1);
    // Taken before Clear, which drops the vertices and triangles but leaves this box and the bind
    // pose in place.
    const AABB bounds = m_Mesh->GetBounds();
    m_Mesh->Clear();
    EXPECT_EQ(0, m_Mesh->GetVertexCount());
    EXPECT_EQ(1, m_Mesh->GetSubMeshCount());
    EXPECT_EQ(1u, m_Mesh->GetBindposes().size());
    EXPECT_EQ(bounds, m_Mesh->GetBounds());

    gHeard.clear();
    DestroySingleObject(m_Mesh);
    // Keeps TearDown from destroying the mesh a second time.
    m_Mesh = nullptr;
    EXPECT_EQ((std::vector<std::string>{"OnDidModifyMeshDelete"}), gHeard);
}

TEST_F(MeshTest, CopyTransformedKeepsUnitNormals)
{
    MakeQuad();
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
    ASSERT_TRUE(m_Mesh->SetNormals(normals, 4));
    Mesh* copy = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
    Matrix4x4f scale = Matrix4x4f::identity;
    scale.Scale(Vector3f(2, 3, 4));
    // The call goes to the destination and names the source. Vertex 3 moves from (1, 1, 0) to (2,
    // 3, 0), while the index buffer stays equal to the source's.
    copy->CopyTransformed(*m_Mesh, scale);
    EXPECT_TRUE(Near(Vector3f(2, 3, 0), copy->GetVertices()[3]));
    EXPECT_TRUE(Near(Vector3f(0, 0, 1), copy->GetNormals()[0]));
    // With x scaled by 2, this normal would lose its unit length if it were not normalised again.
    EXPECT_TRUE(Near(Vector3f(1, 0, 0), copy->GetNormals()[3]));
    EXPECT_EQ(m_Mesh->GetIndexBuffer(), copy->GetIndexBuffer());
    // The fixture does not know the copy, so the test destroys it.
    DestroySingleObject(copy);
}

TEST_F(MeshTest, RawSerializationRoundTripsByteForByte)
{
    MakeQuad();
    m_Mesh->SetName("quad");
    const Vector2f uv[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const ColorRGBA32 colors[] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    ASSERT_TRUE(m_Mesh->SetUV(uv, 4));
    ASSERT_TRUE(m_Mesh->SetColors(colors, 4));
    const std::vector<unsigned char> bytes = WriteObjectBytes(*m_Mesh);

    Mesh* read = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
    ASSERT_TRUE(ReadObjectBytes(*read, bytes));
    EXPECT_EQ(std::string("quad"), read->GetName());
    EXPECT_EQ(m_Mesh->GetIndexBuffer(), read->GetIndexBuffer());
    EXPECT_EQ(m_Mesh->GetSubMesh(0), read->GetSubMesh(0));
    EXPECT_EQ(m_Mesh->GetVertices(), read->GetVertices());
    EXPECT_EQ(m_Mesh->GetColors(), read->GetColors());
    EXPECT_EQ(m_Mesh->GetBounds(), read->GetBounds());
    // Writing the read mesh again compares the whole stream, including stored data that has no
    // check of its own above.
    EXPECT_EQ(bytes, WriteObjectBytes(*read));
    DestroySingleObject(read);
}

} // namespace
} // namespace MirelTest
