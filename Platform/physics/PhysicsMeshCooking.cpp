/*
 * Packs triangle meshes and convex hulls into a compact byte stream, and builds Bullet shapes back
 * from such a stream. Cooking checks its input and writes to a stream of its own, so the caller's
 * is replaced only on success. Creation trusts nothing in the stream: tag, counts, points and
 * indices are checked again before Bullet sees them. Numbers are stored in the machine's own byte
 * order, and both sides must agree on the field order. A created mesh belongs to the caller until
 * the matching release function deletes it.
 */
#include "Platform/physics/PhysicsMeshCooking.h"

#include "Platform/physics/BulletConversions.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Mirel
{

// The cooked streams: a tag, then the data the main thread builds the shape
// from. Triangle meshes: vertex count, the points, triangle count, the
// indices. Convex meshes: the hull's vertex count and its vertices.
namespace
{
const uint32_t kTriangleMeshTag = 0x4952544Du; // "MTRI"
const uint32_t kConvexMeshTag = 0x5856434Du;   // "MCVX"
// Far more than a mesh of 65535 vertices needs; keeps a damaged stream from
// asking for absurd allocations.
const uint32_t kMaxCookedCount = 1u << 24;

// The stride counts bytes, so points may sit inside larger vertices: with a stride of 32, point 3
// starts at byte 96.
Vector3f ReadPoint(const PhysicsMeshDesc& desc, int i)
{
    const float* p = reinterpret_cast<const float*>(static_cast<const unsigned char*>(desc.points) +
                                                    size_t(i) * size_t(desc.pointStride));
    return Vector3f(p[0], p[1], p[2]);
}

const uint32_t* TriangleAt(const PhysicsMeshDesc& desc, int i)
{
    return reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(desc.triangles) +
                                             size_t(i) * size_t(desc.triangleStride));
}

// The count is held against the bytes left before anything is allocated: 30 bytes left hold 30 /
// 12 = 2 points, so a count of 3 is refused. Values are read as float and widened when btScalar is
// double.
bool ReadPoints(const PhysicsMemoryStream& in, uint32_t count, std::vector<btScalar>& out)
{
    if (count > kMaxCookedCount || in.GetRemaining() / (3 * sizeof(float)) < count)
        return false;
    out.resize(size_t(count) * 3);
    for (btScalar& value : out)
    {
        float f;
        if (!in.Read(f) || !std::isfinite(f))
            return false;
        value = f;
    }
    return true;
}
} // namespace

// Bullet's vertex array keeps pointers into the two vectors, and the shape points to the array.
// The vectors must therefore not be resized once the array exists, and the member order matters:
// destruction runs backwards, shape first and vectors last.
class PhysicsTriangleMesh
{
public:
    std::vector<btScalar> points;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

class PhysicsConvexMesh
{
public:
    std::unique_ptr<btConvexHullShape> shape;
};

// Bullet's hull and tree builders assume finite points.
static bool AllPointsFinite(const PhysicsMeshDesc& desc)
{
    for (int i = 0; i < desc.vertexCount; ++i)
    {
        const Vector3f p = ReadPoint(desc, i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    }
    return true;
}

bool CookTriangleMesh(const PhysicsMeshDesc& desc, PhysicsMemoryStream& out)
{
    // The finite check comes last because it reads through the points pointer, which the earlier
    // tests have shown to be non-null.
    if (desc.vertexCount <= 0 || desc.triangleCount <= 0 || !desc.points || !desc.triangles || !AllPointsFinite(desc))
        return false;
    for (int t = 0; t < desc.triangleCount; ++t)
    {
        const uint32_t* triangle = TriangleAt(desc, t);
        // The comparison is unsigned, so with 8 vertices index 8 is refused, and so is a -1 stored
        // as 0xFFFFFFFF.
        for (int k = 0; k < 3; ++k)
            if (triangle[k] >= uint32_t(desc.vertexCount))
                return false;
    }
    PhysicsMemoryStream cooked;
    cooked.Write(kTriangleMeshTag);
    cooked.Write(uint32_t(desc.vertexCount));
    for (int i = 0; i < desc.vertexCount; ++i)
    {
        const Vector3f p = ReadPoint(desc, i);
        cooked.Write(p.x);
        cooked.Write(p.y);
        cooked.Write(p.z);
    }
    cooked.Write(uint32_t(desc.triangleCount));
    // Only the three indices are copied, without the gaps a larger stride leaves, so the reader
    // can expect exactly 12 bytes a triangle.
    for (int t = 0; t < desc.triangleCount; ++t)
        cooked.WriteBytes(TriangleAt(desc, t), 3 * sizeof(uint32_t));
    // Replaces whatever out held rather than appending to it.
    out = cooked;
    return true;
}

bool CookConvexMesh(const PhysicsMeshDesc& desc, PhysicsMemoryStream& out)
{
    if (desc.vertexCount <= 0 || desc.triangleCount <= 0 || !desc.points || !AllPointsFinite(desc))
        return false;
    std::vector<float> points(size_t(desc.vertexCount) * 3);
    for (int i = 0; i < desc.vertexCount; ++i)
    {
        const Vector3f p = ReadPoint(desc, i);
        points[3 * i] = p.x;
        points[3 * i + 1] = p.y;
        points[3 * i + 2] = p.z;
    }
    // The hull is computed from the points alone, and those inside it drop out: the 8 corners of a
    // cube plus its centre cook to 8 vertices. The two zeros ask for no shrinking.
    btConvexHullComputer hull;
    if (hull.compute(points.data(), int(3 * sizeof(float)), desc.vertexCount, 0.0f, 0.0f) < 0.0f ||
        hull.vertices.size() == 0)
        return false;
    PhysicsMemoryStream cooked;
    cooked.Write(kConvexMeshTag);
    cooked.Write(uint32_t(hull.vertices.size()));
    for (int i = 0; i < hull.vertices.size(); ++i)
    {
        // Narrowed to float whatever btScalar is, because ReadPoints reads floats.
        cooked.Write(float(hull.vertices[i].x()));
        cooked.Write(float(hull.vertices[i].y()));
        cooked.Write(float(hull.vertices[i].z()));
    }
    out = cooked;
    return true;
}

PhysicsTriangleMesh* CreateTriangleMesh(const PhysicsMemoryStream& cooked)
{
    // Starting over also clears an earlier failed read, so one stream can build several meshes.
    // The read position lives in the stream, so two threads must not read the same one at once.
    cooked.Rewind();
    uint32_t tag = 0, vertexCount = 0, triangleCount = 0;
    auto mesh = std::make_unique<PhysicsTriangleMesh>();
    // The reads run in the order of writing and stop at the first failure. The remaining size must
    // match exactly: 2 triangles need 24 bytes, and neither fewer nor more will do. A vertex count
    // of 0 passes here but fails at the first index below.
    if (!cooked.Read(tag) || tag != kTriangleMeshTag || !cooked.Read(vertexCount) ||
        !ReadPoints(cooked, vertexCount, mesh->points) || !cooked.Read(triangleCount) || triangleCount == 0 ||
        triangleCount > kMaxCookedCount || cooked.GetRemaining() != size_t(triangleCount) * 3 * sizeof(uint32_t))
        return nullptr;
    mesh->indices.resize(size_t(triangleCount) * 3);
    for (int& index : mesh->indices)
    {
        uint32_t value = 0;
        if (!cooked.Read(value) || value >= vertexCount)
            return nullptr;
        index = int(value);
    }
    mesh->array =
        std::make_unique<btTriangleIndexVertexArray>(int(triangleCount), mesh->indices.data(), int(3 * sizeof(int)),
                                                     int(vertexCount), mesh->points.data(), int(3 * sizeof(btScalar)));
    // The first flag asks for quantized tree nodes, the second for the tree to be built now; the
    // stream carries no tree, so its cost falls on this call.
    mesh->shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true, true);
    return mesh.release();
}

PhysicsConvexMesh* CreateConvexMesh(const PhysicsMemoryStream& cooked)
{
    cooked.Rewind();
    uint32_t tag = 0, count = 0;
    std::vector<btScalar> points;
    if (!cooked.Read(tag) || tag != kConvexMeshTag || !cooked.Read(count) || count == 0 ||
        !ReadPoints(cooked, count, points) || cooked.GetRemaining() != 0)
        return nullptr;
    auto mesh = std::make_unique<PhysicsConvexMesh>();
    // Bullet's hull shape copies the points, so the local vector may go at return, unlike the
    // triangle mesh's.
    mesh->shape = std::make_unique<btConvexHullShape>(points.data(), int(count), int(3 * sizeof(btScalar)));
    return mesh.release();
}

void ReleaseTriangleMesh(PhysicsTriangleMesh* mesh)
{
    // The deletion belongs in this file, where the type is complete and its members' destructors
    // run; null is harmless.
    delete mesh;
}

void ReleaseConvexMesh(PhysicsConvexMesh* mesh)
{
    delete mesh;
}

int GetTriangleCount(const PhysicsTriangleMesh& mesh)
{
    return int(mesh.indices.size() / 3);
}

int GetHullVertexCount(const PhysicsConvexMesh& mesh)
{
    return mesh.shape->getNumPoints();
}

namespace
{
// The identity transform gives the box in the mesh's own space. Bullet adds the shape's collision
// margin, so the box is slightly larger than the bare vertices span.
void ShapeBounds(const btCollisionShape& shape, Vector3f& min, Vector3f& max)
{
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    min = FromBullet(lo);
    max = FromBullet(hi);
}
} // namespace

void GetLocalBounds(const PhysicsTriangleMesh& mesh, Vector3f& min, Vector3f& max)
{
    ShapeBounds(*mesh.shape, min, max);
}

void GetLocalBounds(const PhysicsConvexMesh& mesh, Vector3f& min, Vector3f& max)
{
    ShapeBounds(*mesh.shape, min, max);
}

} // namespace Mirel
