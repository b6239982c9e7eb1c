#pragma once

// A float in a pass: a literal, or the value of a property when the ID is set.

namespace Mirel
{
namespace ShaderLab
{

struct FloatVal
{
    float val = 0.0f;
    int id = -1; // FastPropertyName; -1 = use val

    FloatVal() = default;
    FloatVal(float value, int propertyID)
        : val(value)
        , id(propertyID)
    {
    }
    bool operator==(const FloatVal& o) const { return val == o.val && id == o.id; }
};

} // namespace ShaderLab
} // namespace Mirel
