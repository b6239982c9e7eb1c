#pragma once

// A clip's curve of a float field: the component class and script, the
// attribute (field path) and the path of the animated object.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <string>

namespace Mirel
{

class MonoScript;

struct FloatCurve
{
    AnimationCurve curve;
    std::string attribute;
    std::string path;
    int classID = 0;
    PPtr<MonoScript> script;

    static const char* GetTypeString() { return "FloatCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

} // namespace Mirel
