#pragma once

// A clip's position or scale curve: Vector3f keys and the path of the
// transform they animate.

#include "Runtime/Animation/AnimationCurve.h"

#include <cstdint>
#include <string>

namespace Mirel
{

struct Vector3Curve
{
    AnimationCurveVec3 curve;
    std::string path;
    // The binder's cached hash of path, attribute and class (0: not yet
    // computed); copied with the record, never serialized.
    mutable uint32_t hash = 0;

    static const char* GetTypeString() { return "Vector3Curve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

} // namespace Mirel
