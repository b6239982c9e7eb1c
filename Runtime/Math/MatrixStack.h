#pragma once

// A fixed-depth stack of matrices (the scripting bindings keep three).

#include "Runtime/Math/Matrix4x4f.h"

namespace Mirel
{

class MatrixStack
{
public:
    static const int kMaxDepth = 16;

    MatrixStack() { Reset(); }
    // Depth 1, the identity on top.
    void Reset()
    {
        m_Depth = 1;
        m_Matrices[0].SetIdentity();
    }
    int GetDepth() const { return m_Depth; }
    const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }

private:
    Matrix4x4f m_Matrices[kMaxDepth];
    int m_Depth;
};

} // namespace Mirel
