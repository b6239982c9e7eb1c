#pragma once

// A colour or vector in a pass: four FloatVal components, or the value of a
// vector property as a whole when the whole-vector ID is set.

#include "External/shaderlab/Library/FloatVal.h"

namespace Mirel
{
namespace ShaderLab
{

struct VectorVal
{
    FloatVal val[4];
    int id = -1; // FastPropertyName of the whole vector; -1 = use the components

    VectorVal() = default;
    VectorVal(float x, float y, float z, float w)
    {
        val[0].val = x;
        val[1].val = y;
        val[2].val = z;
        val[3].val = w;
    }
    bool operator==(const VectorVal& o) const
    {
        return id == o.id && val[0] == o.val[0] && val[1] == o.val[1] && val[2] == o.val[2] && val[3] == o.val[3];
    }
};

} // namespace ShaderLab
} // namespace Mirel
