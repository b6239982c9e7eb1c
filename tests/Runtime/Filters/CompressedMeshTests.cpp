// The compressed form of a mesh: its place in the mesh's serialized form,
// the encoder's quantisation, and the decoder's refusal of vectors that
// disagree with one another.

#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace MirelTest
{
namespace
{

using namespace Mirel;

// Owns the meshes a test creates. Tests hold plain references, which stay usable until TearDown
// destroys the objects, so a test must not destroy a mesh itself.
class CompressedMeshTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterClassesForTest<Mesh>(256); }
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
    }
    Mesh& NewMesh()
    {
        // The vector stores pointers, so a reference returned earlier stays valid when a later
        // call makes the vector grow.
        m_Meshes.push_back(static_cast<Mesh*>(Object::Produce(Mesh::kClassID)));
        return *m_Meshes.back();
    }

    // Eight vertices of a box with every channel and a skin, twelve
    // triangles, two sub-meshes, two bind poses.
    Mesh& MakeFullMesh()
    {
        Mesh& mesh = NewMesh();
        // The first four vertices have negative z and the last four positive z, so the normals
        // built from them need both values of the stored z sign.
        const Vector3f positions[8] = {{-1, -2, -3}, {1, -2, -3}, {-1, 2, -3}, {1, 2, -3},
                                       {-1, -2, 3},  {1, -2, 3},  {-1, 2, 3},  {1, 2, 3.5f}};
        EXPECT_TRUE(mesh.SetVertices(positions, 8));
        std::vector<Vector3f> normals;
        std::vector<Vector4f> tangents;
        std::vector<Vector2f> uv, uv1;
        std::vector<ColorRGBA32> colors;
        std::vector<BoneInfluence> skin(8);
        for (int i = 0; i < 8; ++i)
        {
            normals.push_back(Normalize(positions[i]));
            // Taking (y, -x) makes the tangent perpendicular to the position in the xy plane, and
            // the z part alternates in sign. Vertex 0 gives (-2, 1, -0.5) before it is normalised.
            const Vector3f t = Normalize(Vector3f(positions[i].y, -positions[i].x, i % 2 ? 0.5f : -0.5f));
            // Vertices 0, 3 and 6 get w = -1 and the others +1, so both signs of w have to
            // survive.
            tangents.push_back(Vector4f(t.x, t.y, t.z, i % 3 ? 1.0f : -1.0f));
            uv.push_back(Vector2f(i * 0.125f, 1.0f - i * 0.125f));
            // UV runs from 0 to 1 and UV1 reaches 2, so the two sets packed together cover the
            // range 0 to 2 that the round-trip tolerance relies on.
            uv1.push_back(Vector2f(i * 0.25f, 2.0f));
            colors.push_back(ColorRGBA32(uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 255));
            skin[i].weight[0] = 0.7f;
            skin[i].weight[1] = 0.3f;
            skin[i].boneIndex[0] = i % 2;
            skin[i].boneIndex[1] = 1 - i % 2;
        }
        EXPECT_TRUE(mesh.SetNormals(normals.data(), 8));
        EXPECT_TRUE(mesh.SetTangents(tangents.data(), 8));
        EXPECT_TRUE(mesh.SetUV(uv.data(), 8));
        EXPECT_TRUE(mesh.SetUV1(uv1.data(), 8));
        EXPECT_TRUE(mesh.SetColors(colors.data(), 8));
        EXPECT_TRUE(mesh.SetBoneWeights(skin.data(), 8));
        Matrix4x4f poses[2];
        poses[0].SetTranslate(Vector3f(1, 2, 3));
        poses[1].SetScale(Vector3f(2, 2, 2));
        mesh.SetBindposes(poses, 2);
        // Two sub-meshes are set up before triangles are assigned to index 1. They hold 12 and 24
        // indices, so the packed index vector has 36 items, the count that the damaged-record
        // cases reuse.
        mesh.SetSubMeshCount(2);
        const uint32_t first[] = {0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7};
        const uint32_t second[] = {0, 4, 1, 1, 4, 5, 2, 3, 6, 6, 3, 7, 0, 2, 4, 4, 2, 6, 1, 5, 3, 3, 5, 7};
        EXPECT_TRUE(mesh.SetTriangles(first, 12, 0, false));
        EXPECT_TRUE(mesh.SetTriangles(second, 24, 1, false));
        return mesh;
    }

    std::vector<Mesh*> m_Meshes;
};

// Little-endian pieces of an expected stream.
struct Bytes
{
    std::vector<unsigned char> data;
    Bytes& U32(uint32_t v)
    {
        // Lowest byte first, whatever the host's byte order: 3 becomes 03 00 00 00.
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& F(float f)
    {
        uint32_t v;
        // Copies the bit pattern instead of converting the value, so 0.5f (0x3F000000) is written
        // as 00 00 00 3F.
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    Bytes& U8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& Align()
    {
        // Pads with zeros to the next multiple of four and adds nothing when the size already is
        // one. A name of one letter takes 4 + 1 bytes and is padded to 8.
        while (data.size() % 4)
            data.push_back(0);
        return *this;
    }
};

// Spells out the whole stream of a three-vertex mesh by hand, then checks the same layout through
// the type tree. A change to either one changes what existing files mean to the reader.
TEST_F(CompressedMeshTest, ARawMeshWritesTenEmptyBitVectorsAfterItsNormals)
{
    Mesh& mesh = NewMesh();
    mesh.SetName("t");
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ASSERT_TRUE(mesh.SetVertices(positions, 3));
    const uint16_t triangle[] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetTriangles(triangle, 3, 0, false));

    Bytes expected;
    expected.U32(1).U8('t').Align();                              // m_Name
    expected.U32(1);                                              // m_Use16BitIndices
    // The leading 1 is the array count. The sub-mesh itself is six integers and a box of six
    // floats, 48 bytes, a size the splicing test depends on.
    expected.U32(1).U32(0).U32(3).U32(0).U32(1).U32(0).U32(3);    // one sub-mesh: 0, 3 indices, list, 1 triangle, 0, 3
    // Centre, then half size: x and y run from 0 to 1, which gives 0.5 and 0.5, and z is flat.
    expected.F(0.5f).F(0.5f).F(0).F(0.5f).F(0.5f).F(0);           //   its box
    expected.U8(0).Align();                                       // m_MeshCompression
    // The count is in bytes, not indices: three 16-bit indices make 6 bytes, padded to 8.
    expected.U32(6).U8(0).U8(0).U8(1).U8(0).U8(2).U8(0).Align();  // m_IndexBuffer
    expected.U32(3).F(0).F(0).F(0).F(1).F(0).F(0).F(0).F(1).F(0); // m_Vertices
    // An empty array is just its zero count, four bytes.
    for (int field = 0; field < 6; ++field)                       // m_Skin ... m_Normals
        expected.U32(0);
    expected.Align();
    // An empty float vector takes 4 + 4 + 4 + 4 + 1 bytes and 3 of padding, 20 in all; an int
    // vector has no range or start and takes 12. The ten together are 5 * 20 + 5 * 12 = 160 bytes.
    for (int v = 0; v < 5; ++v) // five float vectors: items, range, start, data, bits
        expected.U32(0).F(0).F(0).U32(0).U8(0).Align();
    for (int v = 0; v < 5; ++v) // five int vectors: items, data, bits
        expected.U32(0).U32(0).U8(0).Align();
    expected.F(0.5f).F(0.5f).F(0).F(0.5f).F(0.5f).F(0); // m_LocalAABB
    expected.U32(0);                                    // m_Colors
    expected.U32(3).U32(0).U32(1).U32(2);               // m_CollisionTriangles
    expected.U32(3).U32(0);                             // m_CollisionVertexCount, m_MeshUsageFlags
    // Compares the full stream, so an extra, missing or misplaced byte anywhere fails the test.
    EXPECT_EQ(WriteObjectBytes(mesh), expected.data);

    TypeTree tree;
    TypeTreeTransfer transfer(tree);
    mesh.VirtualTransferTypeTree(transfer);
    const std::vector<std::string> fields = TypeTreeFields(tree);
    ASSERT_EQ(fields.size(), 18u);
    EXPECT_EQ(fields[11], "m_Normals:vector:16385") << "the align after the normals";
    EXPECT_EQ(fields[12], "m_CompressedMesh:CompressedMesh:1");
    EXPECT_EQ(fields[13], "m_LocalAABB:AABB:1");
    // Child 12 is the compressed record, the same index as in the field list above. Its ten
    // vectors must keep this order, five float vectors before five int vectors, because the stream
    // has no names to find them by.
    const std::vector<std::string> vectors = TypeTreeFields(*std::next(tree.m_Children.begin(), 12));
    EXPECT_EQ(vectors, (std::vector<std::string>{"m_Vertices:PackedBitVector:1", "m_UV:PackedBitVector:1",
                                                 "m_BindPoses:PackedBitVector:1", "m_Normals:PackedBitVector:1",
                                                 "m_Tangents:PackedBitVector:1", "m_Weights:PackedBitVector:1",
                                                 "m_NormalSigns:PackedBitVector:1", "m_TangentSigns:PackedBitVector:1",
                                                 "m_BoneIndices:PackedBitVector:1", "m_Triangles:PackedBitVector:1"}));
}

// Writes a full mesh in compressed form, reads it into an empty mesh and compares the two channel
// by channel. Channels that are stored exactly are compared for equality, quantised ones within
// one step.
TEST_F(CompressedMeshTest, CompressThenDecompressStaysWithinTheQuantisation)
{
    Mesh& mesh = MakeFullMesh();
    // The setting on the mesh decides which form the write takes, so it has to be set before the
    // bytes are produced.
    mesh.SetMeshCompression(1);
    const std::vector<unsigned char> bytes = WriteObjectBytes(mesh);
    Mesh& read = NewMesh();
    ASSERT_TRUE(ReadObjectBytes(read, bytes));
    EXPECT_EQ(read.GetMeshCompression(), 1);
    // Switched back only so that the same mesh can be written raw for the size comparison. The
    // source data used by the checks below does not change.
    mesh.SetMeshCompression(0);
    EXPECT_LT(bytes.size(), WriteObjectBytes(mesh).size()) << "the compressed form is the smaller";

    ASSERT_EQ(read.GetVertexCount(), 8);
    EXPECT_EQ(read.GetIndexBuffer(), mesh.GetIndexBuffer()) << "indices are exact";
    EXPECT_EQ(read.GetSubMesh(1), mesh.GetSubMesh(1));
    EXPECT_EQ(read.GetColors(), mesh.GetColors()) << "colours stay raw";
    EXPECT_EQ(read.GetBindposes().size(), 2u) << "bind poses stay raw";
    EXPECT_EQ(std::memcmp(read.GetBindposes()[1].GetPtr(), mesh.GetBindposes()[1].GetPtr(), 64), 0);
    EXPECT_EQ(read.GetCollisionTriangles(), mesh.GetCollisionTriangles());

    // Positions span 7 units in 20 bits, UV and UV1 together span 2 in 16 + 1
    // bits, normals and tangents 2 in 8 bits (x, y; z comes back from them).
    const float positionStep = 7.0f / float((1 << 20) - 1);
    const float uvStep = 2.0f / float((1 << 17) - 1);
    for (int i = 0; i < 8; ++i)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(read.GetVertices()[i][c], mesh.GetVertices()[i][c], positionStep) << "vertex " << i;
        EXPECT_NEAR(read.GetUV()[i].x, mesh.GetUV()[i].x, uvStep);
        EXPECT_NEAR(read.GetUV()[i].y, mesh.GetUV()[i].y, uvStep);
        EXPECT_NEAR(read.GetUV1()[i].x, mesh.GetUV1()[i].x, uvStep);
        EXPECT_NEAR(read.GetUV1()[i].y, mesh.GetUV1()[i].y, uvStep);
        const Vector3f& n = read.GetNormals()[i];
        // The 8-bit x and y are off by up to a step of 2 / 255, yet the length must come back as
        // 1, because z is derived from the other two.
        EXPECT_NEAR(Magnitude(n), 1.0f, 1e-5f);
        // A dot product above 0.99 allows about 8 degrees. A lost z sign fails clearly: for vertex
        // 0, z * z is 9 / 14, so the product would be 1 - 18 / 14, about -0.29.
        EXPECT_GT(Dot(n, mesh.GetNormals()[i]), 0.99f) << "normal " << i;
        const Vector4f& t = read.GetTangents()[i];
        const Vector4f& original = mesh.GetTangents()[i];
        // Tangents have a small z, but a wrong sign still shows: z * z is 0.25 / 5.25, and 1 - 2 *
        // 0.048 is about 0.905.
        EXPECT_GT(t.x * original.x + t.y * original.y + t.z * original.z, 0.99f) << "tangent " << i;
        // w is only ever +1 or -1 here and is kept as a sign, so it is compared exactly.
        EXPECT_EQ(t.w, original.w);
        const BoneInfluence& b = read.GetBoneWeights()[i];
        // 0.7 * 31 = 21.7 keeps 21; 0.3 * 31 = 9.3 keeps 9, plus the
        // remainder 1: 21 / 31 and 10 / 31.
        EXPECT_FLOAT_EQ(b.weight[0], 21.0f / 31.0f);
        EXPECT_FLOAT_EQ(b.weight[1], 10.0f / 31.0f);
        EXPECT_EQ(b.boneIndex[0], i % 2);
        EXPECT_EQ(b.boneIndex[1], 1 - i % 2);
    }
}

// Splices a file that carries both raw arrays and a filled compressed record. The reader has to
// step over the raw data to stay in place in the stream, then let the compressed data win.
TEST_F(CompressedMeshTest, RawFieldsOfACompressedMeshAreReadAndIgnored)
{
    // Two meshes of the same shape: one written raw, one compressed.
    auto make = [&](float scale, int compression) -> Mesh&
    {
        Mesh& mesh = NewMesh();
        mesh.SetName("m");
        const Vector3f positions[] = {{0, 0, 0}, {scale, 0, 0}, {0, scale, 0}};
        EXPECT_TRUE(mesh.SetVertices(positions, 3));
        const Vector2f uv[] = {{0, 0}, {1, 0}, {0, 1}};
        EXPECT_TRUE(mesh.SetUV(uv, 3));
        const uint16_t triangle[] = {0, 1, 2};
        EXPECT_TRUE(mesh.SetTriangles(triangle, 3, 0, false));
        mesh.SetMeshCompression(compression);
        return mesh;
    };
    const std::vector<unsigned char> raw = WriteObjectBytes(make(10.0f, 0));
    const std::vector<unsigned char> compressed = WriteObjectBytes(make(1.0f, 1));
    // Both start with the same header (name, index width, one sub-mesh, the
    // compression byte) and end with the same fields after the compressed
    // record (bounds, no colours, three collision indices, two ints); the
    // compressed write has eight empty arrays where the raw one has its
    // data, the raw write ten empty bit vectors.
    const size_t header = 8 + 4 + 4 + 48 + 4, tail = 24 + 4 + 16 + 8, emptyArrays = 32, emptyVectors = 160;
    // The header comes from the compressed write, because its compression byte tells the reader to
    // decode the record.
    std::vector<unsigned char> file(compressed.begin(), compressed.begin() + header);
    // Takes only the raw mesh's filled arrays, leaving out its empty vectors and its tail.
    file.insert(file.end(), raw.begin() + header, raw.end() - tail - emptyVectors);
    // Skips the compressed write's empty arrays, whose place the raw ones have taken, and appends
    // its record and tail. The cuts fall on multiples of four, so the padding remains right.
    file.insert(file.end(), compressed.begin() + header + emptyArrays, compressed.end());

    Mesh& read = NewMesh();
    ASSERT_TRUE(ReadObjectBytes(read, file));
    ASSERT_EQ(read.GetVertexCount(), 3);
    EXPECT_NEAR(read.GetVertices()[1].x, 1.0f, 1e-5f) << "the compressed positions, not the raw ones";
    EXPECT_NEAR(read.GetUV()[2].y, 1.0f, 1e-4f);
    EXPECT_EQ(read.GetIndexBuffer(), (std::vector<uint8_t>{0, 0, 1, 0, 2, 0}));
}

// Each vertex shares out 31 units of weight. Its list ends once the stored weights reach 31 or
// three are stored, and a fourth weight is whatever is left.
TEST_F(CompressedMeshTest, SkinWeightsAndTextureCoordinateWidths)
{
    struct Case
    {
        std::vector<float> weights;
        std::vector<uint32_t> stored;
        size_t boneIndices;
        std::vector<float> decoded;
    };
    // Halves are 15.5 and keep 15, and the second takes the spare unit to make 16. Quarters are
    // 7.75 and keep 7 three times; the fourth is 31 - 21 = 10, not stored, though its bone index
    // is. Without weight at all, the first bone gets all 31.
    const Case cases[] = {
        {{1, 0, 0, 0}, {31}, 1, {1, 0, 0, 0}},
        {{0.5f, 0.5f, 0, 0}, {15, 16}, 2, {15 / 31.0f, 16 / 31.0f, 0, 0}},
        {{0.25f, 0.25f, 0.25f, 0.25f}, {7, 7, 7}, 4, {7 / 31.0f, 7 / 31.0f, 7 / 31.0f, 10 / 31.0f}},
        {{0, 0, 0, 0}, {31}, 1, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = NewMesh();
        const Vector3f position(0, 0, 0);
        ASSERT_TRUE(mesh.SetVertices(&position, 1));
        BoneInfluence influence;
        for (int k = 0; k < 4; ++k)
        {
            influence.weight[k] = c.weights[k];
            // Indices start at 1, so an index that was dropped and read back as 0 would be
            // noticed.
            influence.boneIndex[k] = k + 1;
        }
        ASSERT_TRUE(mesh.SetBoneWeights(&influence, 1));
        CompressedMesh compressed;
        compressed.Compress(mesh, 1);
        // Unpacking writes through a bare pointer, so the buffer must already have room for every
        // item.
        std::vector<uint32_t> stored(compressed.m_Weights.m_NumItems);
        ASSERT_TRUE(compressed.m_Weights.UnpackInts(stored.data()));
        EXPECT_EQ(stored, c.stored) << "weights " << c.weights[0] << " " << c.weights[1];
        EXPECT_EQ(compressed.m_BoneIndices.m_NumItems, c.boneIndices);
        Mesh& back = NewMesh();
        ASSERT_TRUE(compressed.Decompress(back));
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(back.GetBoneWeights()[0].weight[k], c.decoded[k]) << "slot " << k;
        EXPECT_EQ(back.GetBoneWeights()[0].boneIndex[0], 1);
    }

    // Texture coordinates spanning 1, 2 and 0.5 get 16, 17 and 15 bits.
    const std::pair<float, int> spans[] = {{1.0f, 16}, {2.0f, 17}, {0.5f, 15}};
    for (const auto& [span, bits] : spans)
    {
        Mesh& mesh = NewMesh();
        const Vector3f positions[2] = {};
        ASSERT_TRUE(mesh.SetVertices(positions, 2));
        const Vector2f uv[2] = {{0, 0}, {span, span}};
        ASSERT_TRUE(mesh.SetUV(uv, 2));
        CompressedMesh compressed;
        compressed.Compress(mesh, 2);
        EXPECT_EQ(compressed.m_UV.m_BitSize, bits) << "span " << span;
    }
}

TEST_F(CompressedMeshTest, OnlySecondTextureCoordinatesAreDroppedWithTheMessage)
{
    Mesh& mesh = NewMesh();
    const Vector3f positions[2] = {};
    ASSERT_TRUE(mesh.SetVertices(positions, 2));
    const Vector2f uv[2] = {{0, 0}, {1, 1}};
    ASSERT_TRUE(mesh.SetUV1(uv, 2));
    // Capturing starts after the mesh is built, so the single message counted below comes from
    // Compress.
    LogCapture log;
    CompressedMesh compressed;
    compressed.Compress(mesh, 1);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Mesh compression doesn't work on Meshes wich only have a UV1 channel but no "
                                         "UV0 channel. UVs will be dropped.");
    // The mode is a set of flags, so only the error bit is tested.
    EXPECT_EQ(log.Messages()[0].mode & kLogModeError, kLogModeError);
    EXPECT_EQ(compressed.m_UV.m_NumItems, 0u);
    // Two vertices of three floats each.
    EXPECT_EQ(compressed.m_Vertices.m_NumItems, 6u) << "compression goes on";
}

// Damages one vector of a valid record at a time and expects Decompress to refuse it with one
// message and an empty mesh. The valid record has 8 vertices: 24 position floats, 16 normal
// floats, 8 normal signs, 16 tangent signs, 16 weights, 16 bone indices and 36 triangle indices.
TEST_F(CompressedMeshTest, InconsistentCountsAreRefusedAndTheMeshIsLeftEmpty)
{
    CompressedMesh good;
    good.Compress(MakeFullMesh(), 1);
    // Packs a fresh vector, so its own count, width and data agree and it conflicts only with the
    // rest of the record.
    auto repack = [](PackedBitVectorInt& v, size_t count, uint32_t value)
    {
        std::vector<uint32_t> values(count, value);
        v = PackedBitVectorInt();
        v.PackInts(values.data(), values.size());
    };
    auto repackFloats = [](PackedBitVectorFloat& v, size_t count)
    {
        std::vector<float> values(count, 0.5f);
        v = PackedBitVectorFloat();
        v.PackFloats(values.data(), values.size(), 8, false);
    };
    // Generic because it is applied to int and float vectors alike. With a width of 0, an empty
    // data array is enough for any count, so a check of the data size alone would let it pass.
    auto zeroWidth = [](auto& v, uint32_t count)
    {
        v.m_NumItems = count;
        v.m_BitSize = 0;
        v.m_Data.clear();
    };
    struct Case
    {
        const char* what;
        std::function<void(CompressedMesh&)> damage;
    };
    // 21 floats are a whole 7 vertices, against 8 elsewhere. Nine weights of 31 each end a vertex,
    // making nine. Weights of 3 never reach 31, so each vertex takes three, and 17 stops inside
    // the sixth. Index 8 is one past the last vertex. 0xFFFFFFFF divides by 3 and 0xFFFFFFF0 by
    // 16, so those counts pass the divisibility rules and must be refused for their size.
    const Case cases[] = {
        {"positions not three per vertex", [&](CompressedMesh& c) { repackFloats(c.m_Vertices, 23); }},
        {"fewer vertices than the other vectors", [&](CompressedMesh& c) { repackFloats(c.m_Vertices, 21); }},
        {"texture coordinates for no vertex count", [&](CompressedMesh& c) { repackFloats(c.m_UV, 17); }},
        {"normal signs short", [&](CompressedMesh& c) { repack(c.m_NormalSigns, 7, 1); }},
        {"normals short", [&](CompressedMesh& c) { repackFloats(c.m_Normals, 14); }},
        {"tangent signs short", [&](CompressedMesh& c) { repack(c.m_TangentSigns, 15, 1); }},
        {"skin of too many vertices", [&](CompressedMesh& c) { repack(c.m_Weights, 9, 31); }},
        {"skin ending inside a vertex", [&](CompressedMesh& c) { repack(c.m_Weights, 17, 3); }},
        {"bone indices short", [&](CompressedMesh& c) { repack(c.m_BoneIndices, 15, 0); }},
        {"an index past the vertices", [&](CompressedMesh& c) { repack(c.m_Triangles, 36, 8); }},
        {"bind poses not 16 floats each", [&](CompressedMesh& c) { repackFloats(c.m_BindPoses, 20); }},
        {"data shorter than its items", [&](CompressedMesh& c) { c.m_Triangles.m_Data.resize(2); }},
        // Values of 0 bits take no data, whatever count they claim.
        {"a vast count of 0-bit indices", [&](CompressedMesh& c) { zeroWidth(c.m_Triangles, 0xFFFFFFFFu); }},
        {"a vast count of 0-bit weights", [&](CompressedMesh& c) { zeroWidth(c.m_Weights, 0xFFFFFFFFu); }},
        {"a vast count of 0-bit bind poses", [&](CompressedMesh& c) { zeroWidth(c.m_BindPoses, 0xFFFFFFF0u); }},
        {"more vertices than a mesh may have", [&](CompressedMesh& c) { zeroWidth(c.m_Vertices, 3 * 65536); }},
    };
    for (const Case& c : cases)
    {
        // Each case damages its own copy, so faults do not add up and the original is still intact
        // for the last check.
        CompressedMesh damaged = good;
        c.damage(damaged);
        Mesh& mesh = NewMesh();
        LogCapture log;
        EXPECT_FALSE(damaged.Decompress(mesh)) << c.what;
        ASSERT_EQ(log.Messages().size(), 1u) << c.what;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // common prefix and leaves the reason after it free.
        EXPECT_EQ(log.Messages()[0].message.rfind("The compressed mesh data is inconsistent and was not loaded: ", 0),
                  0u)
            << log.Messages()[0].message;
        EXPECT_EQ(mesh.GetVertexCount(), 0) << c.what;
        EXPECT_TRUE(mesh.GetIndexBuffer().empty()) << c.what;
        // A refused mesh still has one sub-mesh, with no indices, rather than none.
        EXPECT_EQ(mesh.GetSubMeshCount(), 1) << c.what;
        EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 0u) << c.what;
    }
    // Shows that the refusals above come from the damage and not from the record it was applied
    // to.
    Mesh& mesh = NewMesh();
    EXPECT_TRUE(good.Decompress(mesh)) << "the undamaged record decodes";
}

} // namespace
} // namespace MirelTest
