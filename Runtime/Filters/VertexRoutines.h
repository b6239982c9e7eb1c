#pragma once

// Tight vertex loops of the CPU-side geometry work: skinning kernels that
// blend bone matrices into vertices, strided transforms that copy vertices
// into the dynamic vertex buffer under a world matrix, and vertex normals.
//
// Matrices are column-major; a point is transformed by the 3x4 part (no
// projection), a direction by the 3x3 part, and transformed normals and
// tangents are not normalised. Each fixed-layout routine gives the same bits
// as the plain loop it stands beside.

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>

namespace Mirel
{

inline void TransformPoint3x4(const float* m, const float* p, float* out)
{
    const float x = p[0], y = p[1], z = p[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
    out[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    out[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}
inline void TransformDirection3x3(const float* m, const float* d, float* out)
{
    const float x = d[0], y = d[1], z = d[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z;
    out[1] = m[1] * x + m[5] * y + m[9] * z;
    out[2] = m[2] * x + m[6] * y + m[10] * z;
}

// --- Skinning kernels -------------------------------------------------------
// The source vertices are tightly packed and the destination has the same
// layout: position (3 floats), normal (3 floats, unless position only), 2 or
// 4 words copied unchanged, tangent (4 floats, xyz as a direction, w copied;
// only in the tangent form). Influence records: 1 bone an int index; 2 bones
// two float weights then two int indices; 4 bones four weights then four
// indices. Only the 3x4 part of a bone matrix is read.
enum SkinChannels
{
    kSkinPositionOnly = 0,
    kSkinPositionNormal = 1,
    kSkinPositionNormalTangent = 2,
};

typedef void (*SkinVerticesFunc)(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                 const void* influences, void* destination);

// The kernel for 1, 2 or 4 bones, a channel form and 2 or 4 copied words.
SkinVerticesFunc GetSkinVerticesKernel(int bonesPerVertex, SkinChannels channels, int copiedWords);
// The bytes of one vertex of that layout.
size_t GetSkinVertexSize(SkinChannels channels, int copiedWords);
// The plain loop over the same layout, for any number of copied words.
void SkinVerticesGeneric(const Matrix4x4f* bones, const void* source, size_t count, const void* influences,
                         void* destination, int bonesPerVertex, SkinChannels channels, int copiedWords);

// --- Strided transforms -----------------------------------------------------
// Every source pointer but positions may be null (channel absent); all
// advance by one stride. The destination is packed in the dynamic vertex
// buffer's order: position, normal, colour, uv0, uv1, tangent.
void TransformVerticesStrided(const void* positions, const void* normals, const void* colors, const void* uv0,
                              const void* uv1, const void* tangents, void* destination, const Matrix4x4f& matrix,
                              size_t count, size_t stride);
void TransformVerticesStridedGeneric(const void* positions, const void* normals, const void* colors, const void* uv0,
                                     const void* uv1, const void* tangents, void* destination, const Matrix4x4f& matrix,
                                     size_t count, size_t stride);

// --- Normals ----------------------------------------------------------------
// (p1 - p0) x (p2 - p0), not normalised.
Vector3f TriangleNormal(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2);
// v / |v|, or v unchanged when |v|^2 is 0.
Vector3f NormalizeOrZero(const Vector3f& v);
// Face normals summed on their vertices (larger triangles weigh more), then
// normalised; a vertex of no triangle keeps a zero normal.
void CalculateVertexNormals(const Vector3f* positions, const uint32_t* triangles, size_t vertexCount,
                            size_t triangleCount, Vector3f* outNormals);

} // namespace Mirel
