#pragma once

// Collision meshes of the kit: triangle meshes (static geometry) and convex
// meshes (the hull of a point set). They come in two steps so that the slow
// part can run while a file loads: cooking turns a description into a
// memory stream and touches nothing shared, so it may run on any thread;
// creating a mesh from a cooked stream and releasing it happen on the main
// thread. The meshes hold their Bullet shapes privately.

#include "Platform/physics/PhysicsMemoryStream.h"
#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

// What cooking reads: vertexCount points (three floats each, pointStride
// bytes apart) and triangleCount triangles of three 32-bit vertex indices
// (triangleStride bytes apart).
struct PhysicsMeshDesc
{
    int vertexCount = 0;
    const void* points = nullptr;
    int pointStride = 12;
    int triangleCount = 0;
    const void* triangles = nullptr;
    int triangleStride = 12;
    // Convex cooking: compute the hull of the points (the triangles are then
    // not read).
    bool computeConvex = false;
};

// False, with out left as it was, when the description has fewer than one
// triangle or no vertex, or a triangle names a vertex that is not there.
bool CookTriangleMesh(const PhysicsMeshDesc& desc, PhysicsMemoryStream& out);
// False when there is no vertex or no triangle, or the hull cannot be
// computed.
bool CookConvexMesh(const PhysicsMeshDesc& desc, PhysicsMemoryStream& out);

class PhysicsTriangleMesh;
class PhysicsConvexMesh;

// Main thread. Null when the stream does not hold cooked data of that kind.
PhysicsTriangleMesh* CreateTriangleMesh(const PhysicsMemoryStream& cooked);
PhysicsConvexMesh* CreateConvexMesh(const PhysicsMemoryStream& cooked);
// Null allowed.
void ReleaseTriangleMesh(PhysicsTriangleMesh* mesh);
void ReleaseConvexMesh(PhysicsConvexMesh* mesh);

// What the Bullet shapes hold, for the code that places them.
int GetTriangleCount(const PhysicsTriangleMesh& mesh);
int GetHullVertexCount(const PhysicsConvexMesh& mesh);
// The shape's axis-aligned box in its own space.
void GetLocalBounds(const PhysicsTriangleMesh& mesh, Vector3f& min, Vector3f& max);
void GetLocalBounds(const PhysicsConvexMesh& mesh, Vector3f& min, Vector3f& max);

} // namespace Mirel
