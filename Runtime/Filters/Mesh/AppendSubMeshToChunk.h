#pragma once

// One sub-mesh appended to a dynamic vertex buffer chunk under a world
// matrix: what dynamic batching does for each small mesh of a run.

#include "Runtime/Math/Matrix4x4f.h"

#include <cstdint>

namespace Mirel
{

class Mesh;
struct SubMesh;

// Writes the sub-mesh's vertices (positions transformed by the matrix,
// normals and tangents by its 3x3 part, the rest copied) in the chunk's
// interleaved layout of the channels in sourceMask, and its indices offset
// to vertexBase; a strip after others is joined by two degenerate
// triangles, and one of odd length repeats its last index. vertexOut and
// indexOut advance past what was written, vertexBase by the vertex count
// and indexCount by the indices written. Nothing is written when the mesh
// has no vertex buffer or the sub-mesh lies outside its indices.
void AppendSubMeshToChunk(uint8_t*& vertexOut, uint16_t*& indexOut, int& vertexBase, int& indexCount,
                          const Matrix4x4f& matrix, Mesh& mesh, const SubMesh& subMesh, unsigned sourceMask,
                          int chunkStride);

} // namespace Mirel
