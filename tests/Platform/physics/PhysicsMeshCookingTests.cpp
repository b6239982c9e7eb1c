// Cooking collision meshes into streams and making the kit's meshes from
// them: refused descriptions, and streams that were damaged or are of the
// other kind.

#include "Platform/physics/PhysicsMeshCooking.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

using namespace Mirel;

namespace
{

// A tetrahedron: four points, four triangles.
struct Tetrahedron
{
    // One right angle sits at the origin and the edges are 1 long, so the mesh's bounds run from 0
    // to 1 on each axis.
    float points[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    uint32_t triangles[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    // The description holds pointers to this object's arrays, not copies, so the tetrahedron must
    // outlive each description taken from it.
    PhysicsMeshDesc Desc() const
    {
        PhysicsMeshDesc desc;
        desc.vertexCount = 4;
        desc.points = points;
        desc.triangleCount = 4;
        desc.triangles = triangles;
        return desc;
    }
};

TEST(PhysicsMeshCookingTest, CookedStreamsMakeBulletShapes)
{
    Tetrahedron tetrahedron;
    PhysicsMemoryStream triangles, convex;
    ASSERT_TRUE(CookTriangleMesh(tetrahedron.Desc(), triangles));
    PhysicsMeshDesc convexDesc = tetrahedron.Desc();
    convexDesc.computeConvex = true;
    ASSERT_TRUE(CookConvexMesh(convexDesc, convex));

    PhysicsTriangleMesh* mesh = CreateTriangleMesh(triangles);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(GetTriangleCount(*mesh), 4);
    Vector3f min, max;
    GetLocalBounds(*mesh, min, max);
    EXPECT_NEAR(min.x, 0.0f, 1e-3f);
    EXPECT_NEAR(max.z, 1.0f, 1e-3f);
    PhysicsConvexMesh* hull = CreateConvexMesh(convex);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(GetHullVertexCount(*hull), 4);
    EXPECT_EQ(CreateConvexMesh(triangles), nullptr) << "a stream of the other kind";
    EXPECT_EQ(CreateTriangleMesh(convex), nullptr);
    ReleaseTriangleMesh(mesh);
    ReleaseConvexMesh(hull);
    // Releasing null must do nothing; the damaged-stream test leans on this when no mesh was made.
    ReleaseTriangleMesh(nullptr);
    ReleaseConvexMesh(nullptr);
}

TEST(PhysicsMeshCookingTest, RefusedDescriptionsLeaveTheStreamAlone)
{
    Tetrahedron tetrahedron;
    PhysicsMeshDesc noVertices = tetrahedron.Desc();
    // Each description has a single fault, so a refusal can be put down to that fault alone.
    noVertices.vertexCount = 0;
    PhysicsMeshDesc noTriangles = tetrahedron.Desc();
    noTriangles.triangleCount = 0;
    PhysicsMeshDesc pastTheVertices = tetrahedron.Desc();
    pastTheVertices.vertexCount = 3; // triangles name vertex 3
    for (const PhysicsMeshDesc& desc : {noVertices, noTriangles, pastTheVertices})
    {
        PhysicsMemoryStream stream;
        EXPECT_FALSE(CookTriangleMesh(desc, stream));
        EXPECT_TRUE(stream.IsEmpty());
    }
    // Points that are not finite (Bullet's hull computation crashes on them).
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        Tetrahedron damaged;
        // One bad coordinate out of twelve is enough for both cooks to refuse the points, and the
        // stream they share must stay empty after both.
        damaged.points[2][1] = bad;
        PhysicsMemoryStream stream;
        EXPECT_FALSE(CookTriangleMesh(damaged.Desc(), stream)) << bad;
        EXPECT_FALSE(CookConvexMesh(damaged.Desc(), stream)) << bad;
        EXPECT_TRUE(stream.IsEmpty());
    }
    PhysicsMemoryStream stream;
    EXPECT_FALSE(CookConvexMesh(noVertices, stream));
    // This description was made without setting computeConvex, unlike the one that cooks above,
    // and a hull is refused for it as well.
    EXPECT_FALSE(CookConvexMesh(noTriangles, stream));
    EXPECT_TRUE(stream.IsEmpty());
}

TEST(PhysicsMeshCookingTest, DamagedStreamsMakeNoMesh)
{
    Tetrahedron tetrahedron;
    PhysicsMemoryStream good;
    ASSERT_TRUE(CookTriangleMesh(tetrahedron.Desc(), good));
    const std::vector<unsigned char>& bytes = good.GetBytes();
    // Tag, count 4, 48 bytes of points, count 4, 48 bytes of indices.
    ASSERT_EQ(bytes.size(), 4u + 4u + 48u + 4u + 48u);
    // Writes the bytes to a new stream and tells whether a mesh came of it. The bytes are taken by
    // value, so a caller's vector is left as it was, and the mesh is released here whether or not
    // it was made.
    auto remade = [](std::vector<unsigned char> damaged)
    {
        PhysicsMemoryStream stream;
        stream.WriteBytes(damaged.data(), damaged.size());
        PhysicsTriangleMesh* mesh = CreateTriangleMesh(stream);
        ReleaseTriangleMesh(mesh);
        return mesh != nullptr;
    };
    EXPECT_TRUE(remade(bytes));
    std::vector<unsigned char> truncated(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(remade(truncated)) << "one byte short";
    std::vector<unsigned char> hugeCount = bytes;
    // Byte 7 is the last of the four count bytes at 4 to 7. As the high byte it turns a count of 4
    // into 0x7f000004, over two thousand million vertices in a stream of 108 bytes.
    hugeCount[7] = 0x7f;
    EXPECT_FALSE(remade(hugeCount)) << "a vertex count far past the data";
    std::vector<unsigned char> badIndex = bytes;
    // The last index starts at byte 104 and is 3; it becomes 9, where the four vertices allow 0 to
    // 3.
    badIndex[bytes.size() - 4] = 9;
    EXPECT_FALSE(remade(badIndex)) << "an index past the vertices";
    std::vector<unsigned char> badTag = bytes;
    // Flipping one bit of the tag must be enough, since the rest of the stream is still well
    // formed.
    badTag[0] ^= 1;
    EXPECT_FALSE(remade(badTag));
    EXPECT_FALSE(remade({}));
}

} // namespace
