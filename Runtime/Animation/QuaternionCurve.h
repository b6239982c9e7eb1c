#pragma once

// A clip's rotation curve: quaternion keys and the path of the transform
// they animate.

#include "Runtime/Animation/AnimationCurve.h"

#include <string>

namespace Mirel
{

struct QuaternionCurve
{
    AnimationCurveQuat curve;
    std::string path;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

} // namespace Mirel
