/*
 * Checks how CombineMeshes joins several meshes into one output mesh: stitched indices, vertex
 * offsets, filled channels, matrices, bones and refused inputs. The fixture builds small meshes,
 * keeps them in one list and destroys them after the test. A test passes entries of mesh, sub-mesh
 * index and matrix, then reads the output back through the mesh getters. The first flag of the
 * call merges the inputs into one sub-mesh; the second is set where the matrices have to take
 * effect.
 */
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MathMatchers.h"

#include <gtest/gtest.h>

#include <vector>

namespace MirelTest
{
namespace
{

using namespace Mirel;

class MeshCombinerTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterClassesForTest<GameObject, Component, Mesh>(); }
    void TearDown() override
    {
        // The list owns what MakeMesh and Output produce, so tests must not destroy those meshes
        // themselves.
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
    }

    // A mesh of count vertices along x with one sub-mesh of the given indices.
    Mesh* MakeMesh(int count, const std::vector<uint32_t>& indices, bool strip)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions;
        // y alternates between 0 and 1, so three vertices in a row span a real triangle: (0, 0),
        // (1, 1), (2, 0).
        for (int i = 0; i < count; ++i)
            positions.push_back(Vector3f(float(i), float(i % 2), 0));
        // Positions go in first because SetTriangles refuses indices beyond the vertex count.
        EXPECT_TRUE(mesh->SetVertices(positions.data(), count));
        EXPECT_TRUE(mesh->SetTriangles(indices.data(), int(indices.size()), 0, strip));
        return mesh;
    }
    Mesh* Output()
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
        m_Meshes.push_back(mesh);
        return mesh;
    }
    static std::vector<uint32_t> Indices(const Mesh& mesh, int subMesh = 0)
    {
        std::vector<uint32_t> out;
        // A strip is read back as stored; converting it to triangles would hide the stitching
        // indices.
        if (mesh.GetSubMesh(subMesh).isTriStrip)
            mesh.GetTriangleStrip(out, subMesh);
        else
            mesh.GetTriangles(out, subMesh);
        return out;
    }

    std::vector<Mesh*> m_Meshes;
};

TEST_F(MeshCombinerTest, StripsJoinKeepingTheirWindingAndOneListMakesAList)
{
    Mesh* five = MakeMesh(5, {0, 1, 2, 3, 4}, true);
    Mesh* four = MakeMesh(4, {0, 1, 2, 3}, true);
    Mesh* output = Output();
    CombineMeshes({{five, 0, Matrix4x4f::identity}, {four, 0, Matrix4x4f::identity}}, *output, true, false);
    ASSERT_EQ(1, output->GetSubMeshCount());
    EXPECT_EQ(1u, output->GetSubMesh(0).isTriStrip);
    // The second strip's indices shift by 5, the vertex count of the first. Joining repeats the
    // last index 4 and the next index 5, and an extra 5 makes the second strip start at position
    // 8. From an even position its triangles keep their winding; from position 7 they would flip.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4, 4, 5, 5, 5, 6, 7, 8}), Indices(*output));
    EXPECT_EQ(5u, output->GetSubMesh(0).triangleCount);
    EXPECT_EQ(9u, output->GetSubMesh(0).vertexCount);

    Mesh* list = MakeMesh(3, {0, 1, 2}, false);
    CombineMeshes({{five, 0, Matrix4x4f::identity}, {list, 0, Matrix4x4f::identity}}, *output, true, false);
    EXPECT_EQ(0u, output->GetSubMesh(0).isTriStrip);
    // One list among the inputs turns the strip into triangles, the odd one flipped: 0 1 2, 2 1 3,
    // 2 3 4. The list's own triangle follows, shifted by 5.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4, 5, 6, 7}), Indices(*output));
    EXPECT_EQ(4u, output->GetSubMesh(0).triangleCount);
}

TEST_F(MeshCombinerTest, UnmergedInputsKeepOneSubMeshEachAndMissingChannelsAreFilled)
{
    Mesh* plain = MakeMesh(3, {0, 1, 2}, false);
    Mesh* withNormals = MakeMesh(3, {0, 2, 1}, false);
    const Vector3f normals[] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    ASSERT_TRUE(withNormals->SetNormals(normals, 3));
    Mesh* output = Output();
    CombineMeshes(
        {{plain, 0, Matrix4x4f::identity}, {nullptr, 0, Matrix4x4f::identity}, {withNormals, 0, Matrix4x4f::identity}},
        *output, false, false);
    ASSERT_EQ(2, output->GetSubMeshCount()) << "an input without a mesh is skipped";
    // The indices 0 2 1 move by the 3 vertices of the plain mesh; the null input adds nothing to
    // the offset.
    EXPECT_EQ((std::vector<uint32_t>{3, 5, 4}), Indices(*output, 1));
    EXPECT_EQ(6u, output->GetSubMesh(1).firstByte);
    EXPECT_EQ(3u, output->GetSubMesh(1).firstVertex);
    // The plain mesh has no normals, so its part of the channel is filled with (0, 1, 0) because
    // another input has some. Vertex 4 is the second one of withNormals.
    EXPECT_EQ(Vector3f(0, 1, 0), output->GetNormals()[0]);
    EXPECT_EQ(Vector3f(1, 0, 0), output->GetNormals()[4]);
    EXPECT_TRUE(output->GetColors().empty()) << "a channel no input has stays empty";
}

TEST_F(MeshCombinerTest, ScaledMatricesMovePositionsButKeepNormalLengths)
{
    Mesh* mesh = MakeMesh(3, {0, 1, 2}, false);
    // Along the axes an uneven scale changes a normal's length but not its direction, so the
    // results must equal these inputs.
    const Vector3f normals[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    ASSERT_TRUE(mesh->SetNormals(normals, 3));
    Matrix4x4f matrix = Matrix4x4f::identity;
    // The scale applies to a point before the translation: vertex 2 at (2, 0, 0) becomes (4, 0, 0)
    // and then (4, 0, 5).
    matrix.Translate(Vector3f(0, 0, 5)).Scale(Vector3f(2, 3, 4));
    Mesh* output = Output();
    CombineMeshes({{mesh, 0, matrix}}, *output, true, true);
    EXPECT_TRUE(Near(Vector3f(4, 0, 5), output->GetVertices()[2]));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(normals[i], output->GetNormals()[i]));
}

TEST_F(MeshCombinerTest, BonesOfLaterInputsShiftByTheBindPosesBefore)
{
    Mesh* a = MakeMesh(3, {0, 1, 2}, false);
    Mesh* b = MakeMesh(3, {0, 1, 2}, false);
    std::vector<BoneInfluence> weights(3);
    weights[0].weight[0] = 1;
    weights[0].boneIndex[0] = 1;
    ASSERT_TRUE(a->SetBoneWeights(weights.data(), 3));
    ASSERT_TRUE(b->SetBoneWeights(weights.data(), 3));
    std::vector<Matrix4x4f> three(3, Matrix4x4f::identity), two(2, Matrix4x4f::identity);
    a->SetBindposes(three.data(), 3);
    b->SetBindposes(two.data(), 2);
    Mesh* output = Output();
    // A table of the output's earlier skin, as long as the combined one.
    const Vector3f six[6] = {};
    ASSERT_TRUE(output->SetVertices(six, 6));
    const std::vector<BoneInfluence> earlier(6);
    ASSERT_TRUE(output->SetBoneWeights(earlier.data(), 6));
    // The table has to exist before the combine. Its length would still fit afterwards, so a stale
    // one could be told by its contents alone.
    ASSERT_NE(output->GetSkinCache(kMeshSkinOneBone), nullptr);
    CombineMeshes({{a, 0, Matrix4x4f::identity}, {b, 0, Matrix4x4f::identity}}, *output, true, false);
    EXPECT_EQ(4, static_cast<const int*>(output->GetSkinCache(kMeshSkinOneBone))[3])
        << "the skin tables follow the combined skin";
    EXPECT_EQ(5u, output->GetBindposes().size());
    EXPECT_EQ(1, output->GetBoneWeights()[0].boneIndex[0]);
    // Vertex 3 is the first of b: its bone 1 moves past the 3 bind poses of a and becomes 4.
    EXPECT_EQ(4, output->GetBoneWeights()[3].boneIndex[0]);
    EXPECT_EQ(3, output->GetBoneWeights()[4].boneIndex[0]) << "indices of unweighted bones shift as well";
}

TEST_F(MeshCombinerTest, RefusalsLeaveTheOutputUntouched)
{
    Mesh* strip = MakeMesh(3, {0, 1, 2}, true);
    Mesh* list = MakeMesh(3, {0, 1, 2}, false);
    Mesh* output = MakeMesh(4, {0, 1, 2, 1, 3, 2}, false);
    const std::vector<uint32_t> before = Indices(*output);
    std::vector<Vector3f> many(40000, Vector3f(0, 0, 0));
    Mesh* big = Output();
    ASSERT_TRUE(big->SetVertices(many.data(), 40000));

    struct Case
    {
        std::vector<CombineInstance> instances;
        const char* message;
        int line; // 0: any line of the combiner
    };
    // A bad sub-mesh index is reported differently for the first input and for a later one, so
    // both have a case.
    const Case cases[] = {
        {{{output, 0, Matrix4x4f::identity}}, "Output mesh can't be the same as one of the input meshes!", 37},
        {{{strip, 1, Matrix4x4f::identity}}, "Submesh index out of range: 1!", 66},
        {{{list, 0, Matrix4x4f::identity}, {strip, 1, Matrix4x4f::identity}}, "Submesh index out of range!", 102},
        {{{big, 0, Matrix4x4f::identity}, {big, 0, Matrix4x4f::identity}},
         "Combined mesh has 80000 vertices; meshes with 16-bit indices may not have more than 65536.",
         0},
    };
    for (const Case& c : cases)
    {
        // A fresh capture per case keeps the messages of earlier cases out of the comparison.
        LogCapture log;
        CombineMeshes(c.instances, *output, true, false);
        EXPECT_EQ(std::vector<std::string>{c.message}, log.All());
        const std::vector<CapturedLogMessage> messages = log.Messages();
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ("Runtime/Filters/Mesh/MeshCombiner", messages[0].file) << c.message;
        if (c.line != 0)
        {
            EXPECT_EQ(c.line, messages[0].line) << c.message;
        }
        EXPECT_EQ(4, output->GetVertexCount());
        EXPECT_EQ(before, Indices(*output));
    }
}

} // namespace
} // namespace MirelTest
