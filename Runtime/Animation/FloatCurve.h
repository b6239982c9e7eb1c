#pragma once

// A clip's curve of a float field: the component class and script, the
// attribute (field path) and the path of the animated object.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>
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
    // The binder's cached hash of path, attribute and class (0: not yet
    // computed); copied with the record, never serialized.
    mutable uint32_t hash = 0;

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
