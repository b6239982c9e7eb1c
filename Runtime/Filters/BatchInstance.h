#pragma once

// One mesh draw held back by the batch renderer: its world matrix, the mesh
// renderer, the sub-mesh and the transform type of its visible node.

#include "Runtime/Math/Matrix4x4f.h"

namespace Mirel
{

class MeshRenderer;

struct BatchInstance
{
    Matrix4x4f worldMatrix;
    MeshRenderer* renderer;
    int subsetIndex;
    int transformType;
};

} // namespace Mirel
