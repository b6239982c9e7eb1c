#pragma once

// Builds one mesh from one sub-mesh each of several meshes, each optionally
// moved by its own matrix: one sub-mesh per input, or everything merged into
// one. Many small objects become one draw this way.

#include "Runtime/Math/Matrix4x4f.h"

#include <vector>

namespace Mirel
{

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr; // inputs without a mesh are skipped
    int subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
};

// Reports an error and leaves the output untouched when an input is the
// output, a sub-mesh index is out of range, or the vertices would not fit
// the output's 16-bit indices.
void CombineMeshes(const std::vector<CombineInstance>& instances, Mesh& output, bool mergeSubMeshes, bool useMatrices);

} // namespace Mirel
